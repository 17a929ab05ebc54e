/*
 * Shows the configured language in a tile and opens the language page on a tap. The tile changes
 * nothing itself: the opened page works on the same config, whose stateChanged brings the new
 * language back to _update().
 */
#include "ui/settings/language_switch_tile.h"

#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/settings/language_setting_page.h"
#include "ui/theme/theme_applier.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

LanguageSwitchTile::LanguageSwitchTile(AppConfigBloc& config, QWidget* parent)
    : QWidget(parent), _config(config), _tile(new client::ListTile({}, this))
{
    setObjectName(QStringLiteral("languageSwitchTile"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_tile);
    _tile->setTrailing(new QLabel(_tile));
    // Comes after setTrailing(), because _update() writes to the trailing label.
    _update();
    connect(_tile, &client::ListTile::clicked, this, &LanguageSwitchTile::openLanguagePage);
    connect(&_config, &AppConfigBloc::stateChanged, this, [this](const AppConfig&) { _update(); });
}

void LanguageSwitchTile::openLanguagePage()
{
    client::showBottomSheet(this, new LanguageSettingPage(_config));
}

void LanguageSwitchTile::changeEvent(QEvent* event)
{
    // The title depends on the language and both icons on the primary colour; one refresh covers
    // either change.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        _update();
    QWidget::changeEvent(event);
}

void LanguageSwitchTile::_update()
{
    const l10n::Language language = _config.state().language;
    _tile->setTitle(l10n::AppL10n::of().settingLanguage());
    // Both strings go into one arg() call, so a percent sign in the label is not taken for the
    // second placeholder.
    _tile->setSubtitle(QStringLiteral("%1: %2").arg(l10n::languageLabel(language),
                                                     l10n::languageLocale(language).name()));
    const QColor primary = activeTheme().primary;
    _tile->setLeading(client::glyphPixmap(client::Glyph::language, 22, primary));
    static_cast<QLabel*>(_tile->trailing())->setPixmap(client::glyphPixmap(client::Glyph::chevronRight, 18, primary));
}

}  // namespace app
