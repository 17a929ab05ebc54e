/*
 * Builds a clickable row from a leading label, a title over a subtitle, and a trailing widget that
 * can be swapped. The labels hold the texts themselves, and the optional ones are hidden while
 * empty so the layout gives them no room. A click needs a left press followed by a left release
 * inside the row, with _pressed carrying the state between the two events.
 */
#include "ui/components/list_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace client {

ListTile::ListTile(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("listTile"));
    setMinimumHeight(kMinHeight);
    setCursor(Qt::PointingHandCursor);
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(16, 6, 16, 6);
    _row->setSpacing(14);
    _leading = new QLabel(this);
    _leading->setObjectName(QStringLiteral("listTileLeading"));
    _leading->hide();
    _row->addWidget(_leading, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = new QLabel(title, this);
    _title->setObjectName(QStringLiteral("listTileTitle"));
    _title->setTextFormat(Qt::PlainText);
    _subtitle = new QLabel(this);
    _subtitle->setObjectName(QStringLiteral("listTileSubtitle"));
    _subtitle->setTextFormat(Qt::PlainText);
    // A long subtitle wraps and makes the row taller, which the minimum height allows.
    _subtitle->setWordWrap(true);
    _subtitle->hide();
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    _row->addLayout(texts, 1);
}

QString ListTile::title() const
{
    return _title->text();
}

void ListTile::setTitle(const QString& title)
{
    _title->setText(title);
}

QString ListTile::subtitle() const
{
    return _subtitle->text();
}

void ListTile::setSubtitle(const QString& subtitle)
{
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!subtitle.isEmpty());
}

void ListTile::setLeading(const QPixmap& icon)
{
    _leading->setPixmap(icon);
    _leading->setVisible(!icon.isNull());
}

void ListTile::setTrailing(QWidget* trailing)
{
    // The old widget is deleted at once, which also takes it out of the layout, so pointers got
    // earlier from trailing() are no longer valid. Adding the new one makes it a child of the
    // tile.
    delete _trailing;
    _trailing = trailing;
    if (trailing)
        _row->addWidget(trailing, 0, Qt::AlignVCenter);
}

void ListTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // The base class ignores the event, so other buttons can reach the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    event->accept();
}

void ListTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Sliding off the row before letting go cancels the tap. Releasing another button in the
    // meantime also ends it, as _pressed is cleared on any release.
    const bool tapped = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    event->accept();
    // The signal goes out last, when _pressed is already reset, so a slot that opens a dialog
    // finds the tile at rest.
    if (tapped)
        Q_EMIT clicked();
}

}  // namespace client
