/*
 * Keeps the tab cells in step with the login flag, the location and the language: a change in any
 * of them ends in _rebuild(), which throws the cells away and makes new ones. A tap travels from
 * the cell through _onTapped() to the router, and the highlight moves only when the router reports
 * the new location. Work that must wait for the layout, or that would navigate during a rebuild,
 * is queued on the event loop. The head refreshes its own text, apart from the cells.
 */
#include "ui/shell/desk_navigation_rail.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/login_state.h"
#include "ui/shell/brand_icon.h"
#include "ui/shell/locale_change_menu.h"
#include "ui/shell/pavonis_menu_cell.h"
#include "ui/shell/router.h"
#include "ui/shell/window_buttons.h"
#include "ui/theme/divider.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace shell {

MenuBarLeading::MenuBarLeading(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 8);
    layout->setSpacing(8);
    layout->addWidget(new BrandIcon(60, this), 0, Qt::AlignHCenter);
    _brand = new QLabel(this);
    _brand->setObjectName(QStringLiteral("brandName"));
    _brand->setAlignment(Qt::AlignCenter);
    _brand->setWordWrap(true);
    _brand->setStyleSheet(QStringLiteral("color: white; font-weight: 600;"));
    layout->addWidget(_brand);
    layout->addWidget(new app::Divider(this));
    _brand->setText(l10n::AppL10n::of().brandName());
}

// The brand name is stored in the label as plain text, so a language change has to fetch it again.
void MenuBarLeading::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _brand->setText(l10n::AppL10n::of().brandName());
    QWidget::changeEvent(event);
}

MenuBarTail::MenuBarTail(app::AppConfigBloc& config, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(8);
    layout->addWidget(new app::Divider(this));
    auto* menu = new LocaleChangeMenu(config, this);
    // A style sheet also applies to child widgets, so this colours all the labels inside the
    // control.
    menu->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
    layout->addWidget(menu, 0, Qt::AlignHCenter);
}

DeskNavigationRail::DeskNavigationRail(Router& router, client::LoginState& login, app::AppConfigBloc& config,
                                       QWidget* parent)
    : QWidget(parent), _router(router), _login(login)
{
    setObjectName(QStringLiteral("navigationRail"));
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Head and cells scroll when the window is too low for them; the cells keep
    // their height and the language control stays at the foot.
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("railScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The column is stretched to fill the viewport but never squeezed below its minimum height;
    // past that point the area scrolls.
    _scroll->setWidgetResizable(true);
    _scroll->setStyleSheet(QStringLiteral(
        "QScrollArea#railScroll { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,70); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(new MenuBarLeading(column));
    auto* cellHost = new QWidget(column);
    _cells = new QVBoxLayout(cellHost);
    _cells->setContentsMargins(0, 12, 0, 12);
    _cells->setSpacing(10);
    columnLayout->addWidget(cellHost);
    // Takes the spare height, so the head and the cells stay together at the top.
    columnLayout->addStretch(1);
    // The column is made without a parent; the scroll area takes ownership of it here, once its
    // layout is in place.
    _scroll->setWidget(column);
    // setWidget() gives the column a background of its own; the rail's shows through.
    column->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(_scroll, 1);
    layout->addWidget(new MenuBarTail(config, this));
    makeWindowDragArea(this);
    // The column covers much of the rail, so it is made a drag area as well.
    makeWindowDragArea(column);

    // Connected and first run at the end because _rebuild() uses both _cells and _scroll.
    connect(&_login, &client::LoginState::valueChanged, this, &DeskNavigationRail::_rebuild);
    connect(&_router, &Router::locationChanged, this, &DeskNavigationRail::_rebuild);
    _rebuild();
}

// Lists the cells in tab order. Cells waiting for deletion have already left the layout and are
// not included. The pointers are good only until the next rebuild, so callers should not keep
// them.
std::vector<PavonisMenuCell*> DeskNavigationRail::cells() const
{
    std::vector<PavonisMenuCell*> out;
    for (int i = 0; i < _cells->count(); ++i) {
        if (auto* cell = qobject_cast<PavonisMenuCell*>(_cells->itemAt(i)->widget()))
            out.push_back(cell);
    }
    return out;
}

void DeskNavigationRail::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _rebuild();
    QWidget::changeEvent(event);
}

void DeskNavigationRail::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0x1F, 0x23, 0x2B));
}

// Replaces all cells instead of updating them. This can run while a tapped cell's own signal is
// still being handled, which is another reason why the old cells are not deleted on the spot.
void DeskNavigationRail::_rebuild()
{
    while (QLayoutItem* item = _cells->takeAt(0)) {
        // Hidden now: a deferred delete waits for the outer event loop, and a cell
        // left showing would be drawn over the new ones until then.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting the item does not delete its widget,
        // so each is disposed of separately.
        delete item;
    }
    // Only the first segment counts: "/data_center/x" marks the data center cell. A location under
    // no shown tab, such as "/settings", leaves every cell inactive and nothing is scrolled.
    const QString active = activePath(_router.location());
    // A guarded pointer, because the cell may have been deleted by the time the queued call below
    // runs.
    QPointer<PavonisMenuCell> activeCell;
    for (const AppTab tab : deskTabs(_login.value())) {
        auto* cell = new PavonisMenuCell(tab, appTabLabel(tab), appTabPath(tab) == active, kWidth,
                                         _cells->parentWidget());
        connect(cell, &PavonisMenuCell::tapped, this, &DeskNavigationRail::_onTapped);
        _cells->addWidget(cell, 0, Qt::AlignLeft);
        if (cell->active())
            activeCell = cell;
    }
    if (activeCell) {
        // Once laid out: the active cell is scrolled into view in a low window.
        QMetaObject::invokeMethod(
            this,
            [this, activeCell] {
                if (activeCell)
                    _scroll->ensureWidgetVisible(activeCell, 0, 0);
            },
            Qt::QueuedConnection);
    }
    // deskTabs(false) has no project list, so a user who logs out there would stay on a page
    // without a cell. Going to "/account" changes the location, and the rebuild that follows marks
    // that tab.
    if (!_login.value() && active == u"/project_list") {
        // After this turn, so no navigation happens while the rail rebuilds.
        QMetaObject::invokeMethod(
            this, [this] { _router.go(QStringLiteral("/account")); }, Qt::QueuedConnection);
    }
}

// Compares first segments, so a tap on the active tab does nothing even from a page below it: at
// "/account/x" the account tab keeps the user there.
void DeskNavigationRail::_onTapped(AppTab tab)
{
    if (appTabPath(tab) == activePath(_router.location()))
        return;
    _router.go(appTabPath(tab));
}

}  // namespace shell
