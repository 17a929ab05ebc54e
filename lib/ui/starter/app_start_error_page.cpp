#include "ui/starter/app_start_error_page.h"

#include "ui/shell/title_bar.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace shell {
namespace {

const char* const kSourceRepository = "https://github.com/quorvane/quorvane-desktop";
const char* const kContactMail = "support@quorvane.com";

}  // namespace

QString AppStartErrorPage::textOf(const QVariant& error)
{
    if (!error.isValid() || error.isNull())
        return QStringLiteral("null");
    return error.toString();
}

AppStartErrorPage::AppStartErrorPage(const QVariant& error, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->addWidget(new TitleBar(QStringLiteral("App 启动异常"), false, this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 24, 24, 0);
    body->addStretch(1);
    auto* heading = new QLabel(QStringLiteral("应用启动异常:"), this);
    heading->setAlignment(Qt::AlignCenter);
    body->addWidget(heading);
    _error = new QLabel(textOf(error), this);
    _error->setObjectName(QStringLiteral("startError"));
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->setAlignment(Qt::AlignCenter);
    _error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _error->setStyleSheet(QStringLiteral("color: #E53935;"));
    body->addWidget(_error);
    body->addStretch(1);
    layout->addLayout(body, 1);

    auto* source = new QPushButton(QStringLiteral("源代码仓库: %1").arg(QString::fromLatin1(kSourceRepository)), this);
    source->setFlat(true);
    source->setCursor(Qt::PointingHandCursor);
    connect(source, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kSourceRepository))); });
    layout->addWidget(source, 0, Qt::AlignHCenter);
    auto* mail = new QLabel(QStringLiteral("联系邮箱: %1").arg(QString::fromLatin1(kContactMail)), this);
    mail->setAlignment(Qt::AlignCenter);
    layout->addWidget(mail);
}

QString AppStartErrorPage::errorText() const
{
    return _error->text();
}

}  // namespace shell
