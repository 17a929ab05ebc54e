/*
 * Shows log cards and keeps at most one of them open as a persistent editor, so its text can be
 * selected. Hovering moves the editor from row to row through openSelectable(), and leaving the
 * viewport or changing its width closes it. Presses and releases on a card's copy button are taken
 * before the base class sees them and end in copyClicked().
 */
#include "ui/pages/app_log/log_list_view.h"

#include "ui/pages/app_log/log_card_delegate.h"

#include <QEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>

namespace client {
namespace {

// The card's own button, handled here: the item view would hand a click on a row with
// an open editor to the editor and never to the delegate.
bool onCopyButton(const LogListView& view, const QModelIndex& index, const QPoint& point)
{
    return index.isValid()
           && LogCardDelegate::copyButtonRect(view.visualRect(index), view.fontMetrics()).contains(point);
}

}  // namespace

LogListView::LogListView(QWidget* parent) : QListView(parent), _cards(new LogCardDelegate(this))
{
    setItemDelegate(_cards);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    // Without tracking, entered() would come only while a mouse button is held, and hovering would
    // open nothing.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    connect(this, &QAbstractItemView::entered, this, &LogListView::openSelectable);
}

void LogListView::openSelectable(const QModelIndex& index)
{
    if (index == _open)
        return;
    closeSelectable();
    if (!index.isValid())
        return;
    _open = index;
    openPersistentEditor(index);
}

void LogListView::closeSelectable()
{
    // The persistent index turns invalid when its row is removed or the model is reset, and then
    // there is no editor left to close here.
    if (_open.isValid() && isPersistentEditorOpen(_open))
        closePersistentEditor(_open);
    _open = QPersistentModelIndex();
}

void LogListView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && onCopyButton(*this, index, event->position().toPoint())) {
        // Only remembered here; the click counts on release.
        _copyPressed = index;
        event->accept();
        return;
    }
    _copyPressed = QPersistentModelIndex();
    QListView::mousePressEvent(event);
}

void LogListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A release after a press on a copy button is consumed even when the pointer has slid off it,
    // which cancels the click. `same` is worked out before the reset, as an emptied `_copyPressed`
    // would no longer match.
    if (event->button() == Qt::LeftButton && _copyPressed.isValid()) {
        const bool same = index == _copyPressed && onCopyButton(*this, index, event->position().toPoint());
        _copyPressed = QPersistentModelIndex();
        if (same)
            Q_EMIT copyClicked(index);
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void LogListView::resizeEvent(QResizeEvent* event)
{
    const int width = viewport()->width();
    // Card heights depend on the width, so a change in height alone skips the new layout. The
    // delegate must have the width before doItemsLayout() asks it for sizes.
    if (width != _cards->rowWidth()) {
        _cards->setRowWidth(width);
        closeSelectable();
        doItemsLayout();
    }
    QListView::resizeEvent(event);
}

bool LogListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        closeSelectable();
    return QListView::viewportEvent(event);
}

}  // namespace client
