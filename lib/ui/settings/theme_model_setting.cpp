/*
 * Lets the user choose between following the system, light and dark. The switch and both manual
 * rows write to one value, the config's themeMode, and hold no mode of their own. When
 * stateChanged arrives, _update() sets the switch and the check marks from that value, so they
 * cannot show two modes at once. Texts are handled apart from this, in _retranslate().
 */
#include "ui/settings/theme_model_setting.h"

#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "ui/components/app_bar.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/list_tile.h"
#include "ui/theme/divider.h"
#include "ui/theme/theme_applier.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace app {
namespace {

// Returns a group with an empty vertical layout; callers add their rows through group->layout().
// The Base role makes the fill follow the palette, so the group is white only where the theme's
// base is.
QWidget* whiteGroup(QWidget* parent)
{
    auto* group = new QWidget(parent);
    group->setAutoFillBackground(true);
    group->setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return group;
}

}  // namespace

ThemeModelSetting::ThemeModelSetting(client::AppServices& services, QWidget* parent)
    : QWidget(parent), _config(services.config())
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _bar = new client::AppBar({}, this);
    layout->addWidget(_bar);

    QWidget* followGroup = whiteGroup(this);
    _followRow = new client::ListTile({}, followGroup);
    // font() gives a font that cannot be changed in place, so a copy is made bold and set back.
    QFont bold = _followRow->titleLabel()->font();
    bold.setBold(true);
    _followRow->titleLabel()->setFont(bold);
    _followRow->subtitleLabel()->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 12px;"));
    _follow = new QCheckBox(_followRow);
    _follow->setObjectName(QStringLiteral("followSystemSwitch"));
    _followRow->setTrailing(_follow);
    followGroup->layout()->addWidget(_followRow);
    layout->addWidget(followGroup);

    _caption = new QLabel(this);
    _caption->setObjectName(QStringLiteral("manualSettingCaption"));
    _caption->setTextFormat(Qt::PlainText);
    _caption->setContentsMargins(16, 16, 16, 8);
    layout->addWidget(_caption);

    QWidget* manualGroup = whiteGroup(this);
    _light = new client::ListTile({}, manualGroup);
    // Both manual rows need a QLabel here, because _update() casts their trailing widgets to one.
    _light->setTrailing(new QLabel(_light));
    _dark = new client::ListTile({}, manualGroup);
    _dark->setTrailing(new QLabel(_dark));
    manualGroup->layout()->addWidget(_light);
    manualGroup->layout()->addWidget(new Divider(manualGroup));
    manualGroup->layout()->addWidget(_dark);
    layout->addWidget(manualGroup);
    layout->addStretch(1);

    // clicked() comes from the user only, never from _update() setting the switch.
    connect(_follow, &QCheckBox::clicked, this,
            [this](bool on) { _config.changeThemeMode(on ? ThemeMode::system : ThemeMode::light); });
    // click() acts like a tap on the switch itself: it toggles the box and emits clicked(), so the
    // handler above changes the mode. setChecked() would move the switch without reaching the
    // config.
    connect(_followRow, &client::ListTile::clicked, _follow, &QCheckBox::click);
    // Choosing a manual mode while following the system also turns the switch off, since _update()
    // then finds a mode other than system.
    connect(_light, &client::ListTile::clicked, this, [this] { _config.changeThemeMode(ThemeMode::light); });
    connect(_dark, &client::ListTile::clicked, this, [this] { _config.changeThemeMode(ThemeMode::dark); });
    connect(&_config, &AppConfigBloc::stateChanged, this, [this](const AppConfig&) { _update(); });
    _retranslate();
    // Shows the current mode at once, as the signal reports only later changes. It needs the
    // switch and both trailing labels in place.
    _update();
}

bool ThemeModelSetting::lightChecked() const
{
    // False while following the system, even if the theme in force then looks light; the same
    // holds for darkChecked().
    return _config.state().themeMode == ThemeMode::light;
}

bool ThemeModelSetting::darkChecked() const
{
    return _config.state().themeMode == ThemeMode::dark;
}

void ThemeModelSetting::changeEvent(QEvent* event)
{
    // The texts depend on the language alone and the check mark's colour on the palette, so each
    // event refreshes just its own part.
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    if (event->type() == QEvent::PaletteChange)
        _update();
    QWidget::changeEvent(event);
}

void ThemeModelSetting::_retranslate()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    // The page title and the dark row share this one text.
    _bar->setTitle(t.darkMode());
    _followRow->setTitle(t.followSystem());
    _followRow->setSubtitle(t.followSystemHint());
    _caption->setText(t.manualSetting());
    _light->setTitle(t.lightMode());
    _dark->setTitle(t.darkMode());
}

void ThemeModelSetting::_update()
{
    // For system the switch is on and both marks are empty; for dark the switch is off and only
    // the dark row is checked.
    _follow->setChecked(_config.state().themeMode == ThemeMode::system);
    const QPixmap check = client::glyphPixmap(client::Glyph::check, 20, activeTheme().primary);
    // An empty pixmap removes the mark from the row that is not in force.
    static_cast<QLabel*>(_light->trailing())->setPixmap(lightChecked() ? check : QPixmap());
    static_cast<QLabel*>(_dark->trailing())->setPixmap(darkChecked() ? check : QPixmap());
}

}  // namespace app
