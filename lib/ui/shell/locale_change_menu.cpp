/*
 * Shows the configured language and lets the user pick another from a pop-up menu. A choice goes
 * to the configuration alone; the label follows when stateChanged comes back, so it also follows
 * changes made elsewhere. The press is only accepted, and the release of the left button opens the
 * menu.
 */
#include "ui/shell/locale_change_menu.h"

#include "base/config/app_config_bloc.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace shell {

LocaleChangeMenu::LocaleChangeMenu(app::AppConfigBloc& config, QWidget* parent) : QWidget(parent), _config(config)
{
    setObjectName(QStringLiteral("localeChangeMenu"));
    setFixedSize(120, 26);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(4);
    auto* translate = new QLabel(QStringLiteral("文A"), this);
    translate->setObjectName(QStringLiteral("localeIcon"));
    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("localeLabel"));
    _label->setTextFormat(Qt::PlainText);
    auto* arrow = new QLabel(QStringLiteral("▾"), this);
    layout->addWidget(translate);
    layout->addWidget(_label, 1);
    layout->addWidget(arrow);
    _update();
    connect(&_config, &app::AppConfigBloc::stateChanged, this, [this](const app::AppConfig& c) {
        // The tooltip holds the full name and so tells which language is shown; the label's text
        // may be shortened and could not be compared. Other configuration changes leave the label
        // alone.
        if (_label->toolTip() != l10n::languageLabel(c.language))
            _update();
    });
}

QString LocaleChangeMenu::currentLabel() const
{
    return l10n::languageLabel(_config.state().language);
}

void LocaleChangeMenu::_update()
{
    const QString label = currentLabel();
    _label->setToolTip(label);
    // A fixed width is used because the first call comes from the constructor, before the label is
    // laid out. Of the 120 pixels, margins and gaps take 20, so 70 for the name leaves 30 for the
    // icon and the arrow.
    _label->setText(QFontMetrics(_label->font()).elidedText(label, Qt::ElideRight, kLabelWidth));
}

void LocaleChangeMenu::mousePressEvent(QMouseEvent* event)
{
    // Taken here, so the rail around does not start a window drag and the release comes back.
    event->accept();
}

void LocaleChangeMenu::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        openMenu();
}

void LocaleChangeMenu::openMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("localeMenu"));
    // Closing the menu deletes it, which sets the guarded _menu back to null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFixedWidth(width());
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 44px; padding: 0 12px; }"));
    const l10n::Language current = _config.state().language;
    for (const l10n::Language language : l10n::kLanguages) {
        QAction* action = menu->addAction(l10n::languageLabel(language));
        action->setCheckable(true);
        // The mark is set once for each menu; it cannot go stale because the next tap builds a new
        // one.
        action->setChecked(language == current);
        connect(action, &QAction::triggered, this, [this, language] { _config.switchLanguage(language); });
    }
    _menu = menu;
    // Applies the style sheet before the size is asked for; otherwise the hint could miss the tall
    // rows and the menu would be placed for the wrong height.
    menu->ensurePolished();
    menu->popup(menuPosition(menu->sizeHint()));
}

// Everything is compared in global coordinates, which popup() expects. For example, with the
// control from y = 764 to 790, the window ending at 800 and a menu 180 high, 790 + 180 = 970 does
// not fit, so the menu opens at 764 - 180 = 584 and ends at the control's top edge. A menu that
// ends exactly at the window's bottom still opens below.
QPoint LocaleChangeMenu::menuPosition(const QSize& menuSize) const
{
    // Below the control when the window has room for it there, else upward over the rail.
    const QPoint below = mapToGlobal(QPoint(0, height()));
    const QWidget* w = window();
    const int windowBottom = w->mapToGlobal(QPoint(0, w->height())).y();
    if (below.y() + menuSize.height() <= windowBottom)
        return below;
    return mapToGlobal(QPoint(0, -menuSize.height()));
}

}  // namespace shell
