/*
 * Paints the picture itself and positions the bar, the avatar and the optional trailing view by
 * hand, without a layout. One method computes all the child positions from the width and the size
 * hints, so it has to run after construction, after a new trailing view and after each resize.
 */
#include "ui/about/about_header.h"

#include "ui/about/about_pictures.h"
#include "ui/components/app_bar.h"
#include "ui/theme/theme_applier.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace app {
namespace {

constexpr int kAvatarLeft = 20;

}  // namespace

AboutHeader::AboutHeader(int pictureHeight, QWidget* avatar, QWidget* parent)
    : QWidget(parent), _pictureHeight(pictureHeight), _bar(new client::AppBar({}, this)), _avatar(avatar)
{
    setObjectName(QStringLiteral("aboutHeader"));
    _bar->setObjectName(QStringLiteral("aboutBar"));
    _bar->setStyleSheet(QStringLiteral("QWidget#aboutBar { background: transparent; }"));
    _bar->setIconColor(activeTheme().primary);
    avatar->setParent(this);
    // Room for the lower half of the avatar plus 4 pixels: a picture of 150 and an avatar 100 high
    // give 204.
    setFixedHeight(pictureHeight + avatar->sizeHint().height() / 2 + 4);
    _place();
}

// `trailing` must be a new, non-null view, since the previous one is deleted first. Reparenting
// hides a visible widget, hence the show().
void AboutHeader::setTrailing(QWidget* trailing)
{
    delete _trailing;
    _trailing = trailing;
    trailing->setParent(this);
    trailing->show();
    _place();
}

void AboutHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    paintHeaderPicture(p, QRectF(0, 0, width(), _pictureHeight));
}

void AboutHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _place();
}

void AboutHeader::changeEvent(QEvent* event)
{
    // The back arrow keeps the application's primary colour.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        _bar->setIconColor(activeTheme().primary);
    QWidget::changeEvent(event);
}

void AboutHeader::_place()
{
    _bar->setGeometry(0, 0, width(), client::AppBar::kHeight);
    const QSize avatar = _avatar->sizeHint();
    _avatar->setGeometry(kAvatarLeft, _pictureHeight - avatar.height() / 2, avatar.width(), avatar.height());
    _avatar->raise();
    if (_trailing) {
        const QSize size = _trailing->sizeHint();
        // The view fills at least the strip under the picture: with 54 pixels there, a hint of 40
        // gives 54.
        const int below = std::max(size.height(), height() - _pictureHeight);
        _trailing->setGeometry(width() - size.width() - 16, _pictureHeight, size.width(), below);
    }
}

}  // namespace app
