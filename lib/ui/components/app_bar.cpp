/*
 * Lays a back button, a centred title and an optional trailing widget over one another in a single
 * grid row of three columns. A click on the arrow is announced first and then pops the router
 * found from the bar, if there is one. The arrow is a painted icon, so _paintBack draws it anew
 * when its colour or the theme changes.
 */
#include "ui/components/app_bar.h"

#include "ui/components/glyph_icon.h"
#include "ui/shell/router.h"
#include "ui/theme/theme_applier.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace client {
AppBar::AppBar(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    _back = new QToolButton(this);
    _back->setObjectName(QStringLiteral("appBarBack"));
    _back->setAutoRaise(true);
    _back->setIconSize(QSize(20, 20));
    _back->setCursor(Qt::PointingHandCursor);
    _back->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    _title = new QLabel(title, this);
    _title->setObjectName(QStringLiteral("appBarTitle"));
    _title->setTextFormat(Qt::PlainText);
    _title->setAlignment(Qt::AlignCenter);
    // The title spans the bar, so it stays centred whatever sits at the sides.
    layout->addWidget(_title, 0, 0, 1, 3);
    layout->addWidget(_back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // Made before the title, the arrow would sit under it and never get a click.
    _back->raise();
    // The middle column takes the spare width, which keeps the arrow at the left edge and a
    // trailing widget at the right.
    layout->setColumnStretch(1, 1);
    _paintBack();
    connect(_back, &QToolButton::clicked, this, [this] {
        // Listeners hear of the click while the page is still in the router; a bar outside any
        // router only emits.
        Q_EMIT backClicked();
        if (shell::Router* router = shell::Router::of(this))
            router->pop();
    });
}

QString AppBar::title() const
{
    return _title->text();
}

void AppBar::setTitle(const QString& title)
{
    _title->setText(title);
}

void AppBar::setTrailing(QWidget* action)
{
    // The cast holds because the constructor installs a QGridLayout on the bar.
    auto* grid = static_cast<QGridLayout*>(layout());
    action->setParent(this);
    grid->addWidget(action, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    // The title also covers column 2, so the action must lie above it to receive clicks.
    action->raise();
}

void AppBar::setIconColor(const QColor& color)
{
    _iconColor = color;
    _paintBack();
}

void AppBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        _paintBack();
    QWidget::changeEvent(event);
}

void AppBar::_paintBack()
{
    // An invalid _iconColor, the initial state, reads the active theme on each repaint, so the
    // arrow follows theme changes.
    _back->setIcon(glyphIcon(Glyph::back, 20, _iconColor.isValid() ? _iconColor : app::activeTheme().appBarIcon));
}

}  // namespace client
