/*
 * Lays out the version page from top to bottom: bar, round icon, product name, version label,
 * divider and, pushed down by a stretch, the foot line. The constructor leaves the two translated
 * labels empty and lets _restyle fill them and colour the page. Language and palette changes run
 * the same _restyle again, while the version label handles its own language change.
 */
#include "ui/about/version_info.h"

#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "ui/about/about_pictures.h"
#include "ui/about/version_shower.h"
#include "ui/components/app_bar.h"
#include "ui/components/circle_image.h"
#include "ui/theme/divider.h"
#include "ui/theme/theme_applier.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

VersionInfo::VersionInfo(client::AppServices& services, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("versionInfoPage"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _bar = new client::AppBar({}, this);
    _bar->setObjectName(QStringLiteral("versionBar"));
    // A valid colour here overrides the theme's icon colour, so the arrow stays gray through later
    // palette changes.
    _bar->setIconColor(Qt::gray);
    layout->addWidget(_bar);

    layout->addSpacing(24);
    // The picture is 80 pixels a side and the disc 80 across, but the widget is larger by the
    // shadow margin on each side: 80 + 2 * 6 = 92.
    layout->addWidget(new client::CircleImage(appIconPicture(80), 80, std::nullopt, this), 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    _name = new QLabel(this);
    _name->setObjectName(QStringLiteral("productName"));
    _name->setTextFormat(Qt::PlainText);
    QFont bold = _name->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    _name->setFont(bold);
    layout->addWidget(_name, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    _version = new VersionShower(services.clock(), this);
    layout->addWidget(_version, 0, Qt::AlignHCenter);
    layout->addSpacing(16);

    // The list holds only a slightly indented divider.
    auto* list = new QWidget(this);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(16, 0, 0, 0);
    rows->addWidget(new Divider(list));
    layout->addWidget(list);

    layout->addStretch(1);
    _poweredBy = new QLabel(this);
    _poweredBy->setObjectName(QStringLiteral("poweredBy"));
    _poweredBy->setTextFormat(Qt::PlainText);
    _poweredBy->setStyleSheet(QStringLiteral("color: gray; font-size: 11px;"));
    layout->addWidget(_poweredBy, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    // Comes last because it writes to _name and _poweredBy, which must exist by then.
    _restyle();
}

void VersionInfo::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        _restyle();
    QWidget::changeEvent(event);
}

void VersionInfo::_restyle()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _name->setText(t.productName());
    _poweredBy->setText(t.poweredBy());
    // HexArgb keeps the alpha of a translucent tile colour, which the default name format would
    // drop.
    const QString background = activeTheme().listTileBackground.name(QColor::HexArgb);
    // Set as a sheet of the page, so it wins over the application's bar colour.
    const QString sheet = QStringLiteral("QWidget#versionInfoPage, QWidget#versionBar { background: %1; }").arg(background);
    // Setting a sheet restyles the page and its children and can raise further change events, so
    // an unchanged sheet is not set again.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

}  // namespace app
