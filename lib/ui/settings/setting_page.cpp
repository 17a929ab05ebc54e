/*
 * Lays out the settings page and connects its rows to their actions. The language tile looks after
 * itself, while the version row goes through the router and the registration number through the
 * URL launcher. The remaining texts and icons are set in _retranslate(), which runs at the end of
 * the constructor and again on a language or palette change.
 */
#include "ui/settings/setting_page.h"

#include "base/async.h"
#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "services/url_launcher.h"
#include "ui/about/maker_details.h"
#include "ui/components/app_bar.h"
#include "ui/components/feedback_view.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/list_tile.h"
#include "ui/settings/language_switch_tile.h"
#include "ui/shell/router.h"
#include "ui/shell/window_buttons.h"
#include "ui/theme/divider.h"
#include "ui/theme/theme_applier.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

SettingPage::SettingPage(client::AppServices& services, QWidget* parent) : QWidget(parent), _services(services)
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bar and the version row start without a title; _retranslate() fills them in.
    _bar = new client::AppBar({}, this);
    layout->addWidget(_bar);

    auto* list = new QWidget(this);
    list->setObjectName(QStringLiteral("settingList"));
    list->setAutoFillBackground(true);
    // Filling with the palette's Base role lets the list's background follow the theme without a
    // style sheet.
    list->setBackgroundRole(QPalette::Base);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    _language = new LanguageSwitchTile(services.config(), list);
    rows->addWidget(_language);
    rows->addWidget(new Divider(list));
    _version = new client::ListTile({}, list);
    _version->setTrailing(new QLabel(_version));
    rows->addWidget(_version);
    layout->addWidget(list);
    // The stretch takes up the spare height and so pushes the registration number to the foot of
    // the page.
    layout->addStretch(1);

    _registrationText = new QLabel(this);
    _registrationText->setObjectName(QStringLiteral("registrationNumber"));
    _registrationText->setTextFormat(Qt::PlainText);
    _registrationText->setAlignment(Qt::AlignCenter);
    QFont small = _registrationText->font();
    small.setPixelSize(12);
    _registrationText->setFont(small);
    _registration = new client::FeedbackView(_registrationText, kFeedbackFactor, kFeedbackMs, services.clock(),
                                             [this] { client::launchUrl(_services.urlLauncher(), siteRegistryUrl()); },
                                             {}, this);
    // With an alignment the layout gives the view its preferred width instead of the whole row, so
    // the tap area stays around the text.
    layout->addWidget(_registration, 0, Qt::AlignHCenter);
    layout->addSpacing(24);

    shell::makeWindowDragArea(this);
    connect(_version, &client::ListTile::clicked, this, &SettingPage::_openVersionPage);
    // Must come last: it writes to the bar, the version row with its trailing label, and the
    // registration label, all of which have to exist.
    _retranslate();
}

void SettingPage::_openVersionPage()
{
    // Without a router for this page the tap does nothing.
    if (shell::Router* router = shell::Router::of(this))
        client::launch(router->push(QStringLiteral("/settings/version")), QStringLiteral("open the version page"));
}

void SettingPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        _retranslate();
    QWidget::changeEvent(event);
}

void SettingPage::_retranslate()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _bar->setTitle(t.settings());
    _version->setTitle(t.versionInfo());
    const QColor primary = activeTheme().primary;
    _version->setLeading(client::glyphPixmap(client::Glyph::info, 22, primary));
    // The cast relies on the constructor having set a QLabel as the trailing widget.
    static_cast<QLabel*>(_version->trailing())->setPixmap(client::glyphPixmap(client::Glyph::chevronRight, 18, primary));
    _registrationText->setText(t.siteRegistrationNumber());
}

}  // namespace app
