/*
 * Lists the languages as rows and keeps a check mark on the configured one. A tap only asks the
 * config to switch; the mark moves when stateChanged leads to _update(), so it follows changes
 * made elsewhere too. The page around the list adds a title, which it sets again on a language
 * change.
 */
#include "ui/settings/language_setting_page.h"

#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/list_tile.h"
#include "ui/theme/divider.h"
#include "ui/theme/theme_applier.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

LanguageSetting::LanguageSetting(AppConfigBloc& config, QWidget* parent) : QWidget(parent), _config(config)
{
    setObjectName(QStringLiteral("languageSetting"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const l10n::Language language : l10n::kLanguages) {
        // A divider goes before each row but the first, so four rows get three dividers.
        if (!_rows.empty())
            layout->addWidget(new Divider(this));
        auto* row = new client::ListTile(l10n::languageLabel(language), this);
        // _update() casts the trailing widget back to QLabel without a check, so it must stay a
        // label.
        row->setTrailing(new QLabel(row));
        connect(row, &client::ListTile::clicked, this, [this, language] { _config.switchLanguage(language); });
        layout->addWidget(row);
        _rows.push_back(row);
    }
    _update();
    connect(&_config, &AppConfigBloc::stateChanged, this, [this](const AppConfig&) { _update(); });
}

bool LanguageSetting::isChecked(std::size_t row) const
{
    // The range test comes first, so a row past the end gives false instead of reading beyond
    // kLanguages. Rows are added in the order of kLanguages, which lets one index serve both.
    return row < _rows.size() && l10n::kLanguages[row] == _config.state().language;
}

void LanguageSetting::changeEvent(QEvent* event)
{
    // The check pixmap has the primary colour drawn into it, so a new palette needs a new pixmap.
    if (event->type() == QEvent::PaletteChange)
        _update();
    QWidget::changeEvent(event);
}

void LanguageSetting::_update()
{
    const QPixmap check = client::glyphPixmap(client::Glyph::check, 20, activeTheme().primary);
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        auto* mark = static_cast<QLabel*>(_rows[i]->trailing());
        // An empty pixmap clears the mark of a row that is no longer configured.
        mark->setPixmap(isChecked(i) ? check : QPixmap());
    }
}

LanguageSettingPage::LanguageSettingPage(AppConfigBloc& config, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("languageSettingPage"));
    setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector keeps the background and corners off child widgets. A
    // QWidget subclass paints such a background only with WA_StyledBackground set.
    setStyleSheet(QStringLiteral("QWidget#languageSettingPage { background: palette(base); "
                                 "border-top-left-radius: 12px; border-top-right-radius: 12px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 16);
    layout->setSpacing(0);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("languageSettingTitle"));
    _title->setTextFormat(Qt::PlainText);
    _title->setAlignment(Qt::AlignCenter);
    _title->setMinimumHeight(48);
    QFont bold = _title->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    _title->setFont(bold);
    layout->addWidget(_title);
    layout->addWidget(new Divider(this));
    _list = new LanguageSetting(config, this);
    layout->addWidget(_list);
    _title->setText(l10n::AppL10n::of().settingLanguage());
}

QString LanguageSettingPage::title() const
{
    return _title->text();
}

void LanguageSettingPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _title->setText(l10n::AppL10n::of().settingLanguage());
    QWidget::changeEvent(event);
}

}  // namespace app
