#include "ui/pages/account/me_page_item.h"

#include "base/async.h"
#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "ui/settings/language_switch_tile.h"
#include "ui/shell/router.h"
#include "ui/theme/divider.h"
#include "ui/theme/theme_applier.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kGap = 20;

MePageItem::Entry gap()
{
    return MePageItem::Entry{MePageItem::Entry::Kind::gap, {}, {}, Glyph::article, false};
}

MePageItem::Entry item(Glyph glyph, QString title, const char* path, bool divider)
{
    return MePageItem::Entry{MePageItem::Entry::Kind::item, std::move(title), QString::fromLatin1(path), glyph,
                             divider};
}

}  // namespace

MePageItem::MePageItem(bool loggedIn, app::AppConfigBloc& config, QWidget* parent)
    : QWidget(parent), _loggedIn(loggedIn), _config(config), _list(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("mePageItem"));
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(0);
    connect(&_config, &app::AppConfigBloc::stateChanged, this, [this](const app::AppConfig& state) {
        if (state.debugMode.value_or(false) != _builtDebugMode)
            _buildChild();
    });
    _buildChild();
}

QList<MePageItem::Entry> MePageItem::entriesFor(bool loggedIn, bool debugMode)
{
    const auto& texts = l10n::AppL10n::of();
    QList<Entry> entries{gap(), Entry{Entry::Kind::language, {}, {}, Glyph::article, true}};
    if (loggedIn)
        entries << item(Glyph::assignment, texts.workOrders(), "/workorder", true);
    entries << item(Glyph::book, texts.userManual(), "/manual", false) << gap();
    if (debugMode)
        entries << item(Glyph::article, texts.viewLogs(), "/app_log", true);
    entries << item(Glyph::info, texts.aboutApp(), "/about_app", true)
            << item(Glyph::contact, texts.contactUs(), "/about_me", false) << gap()
            << item(Glyph::article, texts.termsOfService(), "/term_of_service", true)
            << item(Glyph::article, texts.privacyPolicy(), "/privacy_policy", false);
    return entries;
}

QStringList MePageItem::itemTitles() const
{
    QStringList titles;
    for (const Entry& entry : _entries) {
        if (entry.kind == Entry::Kind::item)
            titles << entry.title;
    }
    return titles;
}

void MePageItem::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _buildChild();
    QWidget::changeEvent(event);
}

void MePageItem::_buildChild()
{
    while (QLayoutItem* old = _list->takeAt(0)) {
        if (QWidget* w = old->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete old;
    }
    _builtDebugMode = _config.state().debugMode.value_or(false);
    _entries = entriesFor(_loggedIn, _builtDebugMode);
    for (const Entry& entry : std::as_const(_entries)) {
        switch (entry.kind) {
        case Entry::Kind::gap:
            _list->addSpacing(kGap);
            break;
        case Entry::Kind::language: {
            auto* tile = new app::LanguageSwitchTile(_config, this);
            tile->setObjectName(QStringLiteral("languageTile"));
            _list->addWidget(tile);
            break;
        }
        case Entry::Kind::item:
            _list->addWidget(_buildItem(entry));
            break;
        }
        if (entry.divider)
            _list->addWidget(new app::Divider(this));
    }
    _list->addStretch(1);
}

QWidget* MePageItem::_buildItem(const Entry& entry)
{
    const QColor primary = app::activeTheme().primary;
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("menuRow"));
    button->setProperty("path", entry.path);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(48);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(16, 0, 16, 0);
    auto* icon = new QLabel(button);
    icon->setPixmap(glyphPixmap(entry.glyph, 24, primary));
    row->addWidget(icon);
    auto* title = new QLabel(entry.title, button);
    title->setObjectName(QStringLiteral("menuRowTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 16px;"));
    row->addWidget(title, 1);
    auto* chevron = new QLabel(button);
    chevron->setPixmap(glyphPixmap(Glyph::chevronRight, 20, primary));
    row->addWidget(chevron);
    for (QLabel* label : {icon, title, chevron})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QString path = entry.path;
    connect(button, &QPushButton::clicked, this, [this, path] { _open(path); });
    return button;
}

void MePageItem::_open(const QString& path)
{
    if (path.isEmpty())
        return;
    if (shell::Router* router = shell::Router::of(this))
        launch(router->push(path), QStringLiteral("open ") + path);
}

}  // namespace client
