/*
 * Builds a static page around one error value, with the error centred between two stretches and
 * the source and contact lines below. Captions are bound to the current language through the l10n
 * helpers, while the error text is set once and is not translated.
 */
#include "ui/starter/app_start_error_page.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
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

// A number such as 5 shows as "5". A valid value of a type that QVariant cannot convert to a
// string gives an empty text, not "null".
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
    auto* title = new TitleBar(QString(), false, this);
    l10n::liveText(title, &TitleBar::setTitle, &l10n::AppL10n::startErrorTitle);
    layout->addWidget(title);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 24, 24, 0);
    body->addStretch(1);
    auto* heading = new QLabel(this);
    l10n::liveText(heading, &QLabel::setText, &l10n::AppL10n::startErrorHeading);
    heading->setAlignment(Qt::AlignCenter);
    body->addWidget(heading);
    _error = new QLabel(textOf(error), this);
    _error->setObjectName(QStringLiteral("startError"));
    // Error texts may contain angle brackets or tags; as plain text they appear literally instead
    // of being read as markup.
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->setAlignment(Qt::AlignCenter);
    // Lets the user select the message with the mouse and copy it.
    _error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _error->setStyleSheet(QStringLiteral("color: #E53935;"));
    body->addWidget(_error);
    body->addStretch(1);
    layout->addLayout(body, 1);

    auto* source = new QPushButton(this);
    l10n::followLanguage(source, [source] {
        source->setText(l10n::AppL10n::of().startErrorSource(QString::fromLatin1(kSourceRepository)));
    });
    source->setFlat(true);
    source->setCursor(Qt::PointingHandCursor);
    // The caption and the click use the same constant, so the address shown is the one opened.
    connect(source, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kSourceRepository))); });
    layout->addWidget(source, 0, Qt::AlignHCenter);
    // Only a label: it has no click handler, unlike the source button above.
    auto* mail = new QLabel(this);
    l10n::followLanguage(mail, [mail] { mail->setText(l10n::AppL10n::of().startErrorMail(QString::fromLatin1(kContactMail))); });
    mail->setAlignment(Qt::AlignCenter);
    layout->addWidget(mail);
}

QString AppStartErrorPage::errorText() const
{
    return _error->text();
}

}  // namespace shell
