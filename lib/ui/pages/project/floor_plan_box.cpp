/*
 * Paints a floor plan with its markers, labels and hint, and turns mouse input into signals about
 * points and markers. Painting, hit testing and dragging all convert through geometry(), so a
 * marker is caught where it is drawn. The box does not move markers itself: a drag emits
 * markerDragged(), and the marker moves on screen once the owner passes the new position to
 * setMarkers(). The scaled picture and the marker and label sprites are kept between paints and
 * rebuilt when their size, font or pixel ratio changes.
 */
#include "ui/pages/project/floor_plan_box.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "services/project/floor_plan_image.h"
#include "ui/components/glyph_icon.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace client {
namespace {

constexpr int kLabelPixels = 11;
constexpr int kGlyphSide = 14;
// Room around a marker's disc for the outline, half of which lies outside it.
constexpr double kSpritePad = 1;

}  // namespace

FloorPlanBox::FloorPlanBox(FloorPlanImageLoader& loader, QWidget* parent) : QWidget(parent), _loader(loader)
{
    // int() cuts the fraction, so the added one keeps the height above the band: a band of 40.5
    // would give 41.
    setMinimumHeight(int(FloorPlanGeometry::kMarkerBand) + 1);
}

void FloorPlanBox::setPlan(const std::optional<QString>& publicLink, std::optional<QSize> imageSize)
{
    // Taken over even when the link is unchanged, because geometry() depends on it.
    _imageSize = imageSize;
    update();
    // The same link is not loaded twice, but one that failed is tried again.
    if (publicLink == _link && _state != State::failed)
        return;
    _link = publicLink;
    // Raised before the early returns as well, so a late reply cannot replace an empty or cached
    // plan. If link A loads as 1 and link B follows as 2, the reply for A finds 1 != 2 and is
    // dropped.
    const quint64 generation = ++_generation;
    _image = QImage();
    // _scaledPicture() compares only sizes, so without this the old picture would be drawn for a
    // new one of equal size.
    _scaled = QPixmap();
    if (!publicLink) {
        _setState(State::empty);
        return;
    }
    if (const auto cached = _loader.cached(publicLink)) {
        _image = *cached;
        _scaled = QPixmap();
        _setState(State::shown);
        return;
    }
    _setState(State::loading);
    launch(this, _loader.load(publicLink), QStringLiteral("floor plan box"),
           [this, generation](const std::optional<QImage>& image) {
               if (generation != _generation)
                   return;
               _image = image.value_or(QImage());
               _scaled = QPixmap();
               _setState(image ? State::shown : State::failed);
           });
}

void FloorPlanBox::setMarkers(QList<FloorPlanBoxMarker> markers)
{
    _markers = std::move(markers);
    // A running drag takes over the position the owner has set, so the next move continues from
    // there. If the marker is gone, the drag stays but mouseMoveEvent() ignores it.
    if (_drag) {
        const auto marker = std::find_if(_markers.begin(), _markers.end(),
                                         [this](const FloorPlanBoxMarker& m) { return m.id == _drag->id; });
        if (marker != _markers.end())
            _drag->percent = marker->percent;
    }
    update();
}

void FloorPlanBox::setHint(QString hint)
{
    _hint = std::move(hint);
    update();
}

void FloorPlanBox::setBand(double band)
{
    _band = band;
    update();
}

// Built anew from the present size on each call, so a resize needs no extra update.
FloorPlanGeometry FloorPlanBox::geometry() const
{
    return FloorPlanGeometry(QSizeF(size()), _imageSize, _band);
}

void FloorPlanBox::_setState(State state)
{
    _state = state;
    update();
    Q_EMIT stateChanged(state);
}

// Tests the marker's bounding rectangle, so the corners outside the drawn disc count as hits too.
// Returns -1 when nothing is hit.
int FloorPlanBox::_markerAt(QPointF point) const
{
    const FloorPlanGeometry shape = geometry();
    // The topmost (last drawn) first.
    for (qsizetype i = _markers.size() - 1; i >= 0; --i) {
        if (shape.markerRect(_markers[i].percent).contains(point))
            return int(i);
    }
    return -1;
}

void FloorPlanBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF point = event->position();
    // Sent for a left press on or off a marker, and before the hit test, so markers changed by a
    // slot are already taken into account.
    Q_EMIT pressed(point);
    const int at = _markerAt(point);
    // Also started for a marker that cannot be dragged, because the release needs it to report a
    // tap.
    if (at >= 0)
        _drag = Drag{_markers[at].id, point, _markers[at].percent};
    event->accept();
}

void FloorPlanBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!_drag)
        return;
    // Found by id, not by index, since setMarkers() may have replaced the list during the drag. A
    // marker that is not draggable leaves moved unset, so its release still counts as a tap.
    const auto marker = std::find_if(_markers.begin(), _markers.end(),
                                     [this](const FloorPlanBoxMarker& m) { return m.id == _drag->id; });
    if (marker == _markers.end() || !marker->draggable)
        return;
    const FloorPlanGeometry shape = geometry();
    // Stores the new position and yields the old one in one step. From (10, 10) to (13, 9) the
    // delta is (3, -1), and (13, 9) is the start of the next move.
    const QPointF delta = event->position() - std::exchange(_drag->last, event->position());
    const auto moved = shape.dragBy(_drag->percent, delta);
    if (!moved) {
        errorLog(QStringLiteral("移动坐标点失败，displayedWidth:%1,displayedHeight:%2")
                     .arg(shape.picture().width())
                     .arg(shape.picture().height()));
        return;
    }
    if (*moved == _drag->percent)
        return;
    _drag->moved = true;
    // Set before the signal, so a position that a slot passes to setMarkers() wins over this one.
    _drag->percent = *moved;
    Q_EMIT markerDragged(_drag->id, *moved);
}

void FloorPlanBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_drag)
        return;
    // The drag is cleared before the signals go out, so a slot does not find it still running.
    const Drag drag = *std::exchange(_drag, std::nullopt);
    if (drag.moved)
        Q_EMIT markerReleased(drag.id, drag.percent);
    else
        Q_EMIT markerTapped(drag.id);
}

// Paints from back to front: background, picture or state text, marker discs, labels, hint. The
// clip set first keeps everything within the rounded corners.
void FloorPlanBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    painter.setClipPath(clip);
    painter.fillRect(box, QColor(0xf2, 0xf3, 0xf5));
    const QColor muted = palette().color(QPalette::PlaceholderText);
    const FloorPlanGeometry shape = geometry();

    const bool pictureShown = _state == State::shown && !_image.isNull();
    if (pictureShown) {
        const QRectF area = shape.picture();
        const QPixmap& picture = _scaledPicture(area.size().toSize());
        if (!picture.isNull())
            painter.drawPixmap(area, picture, QRectF(QPointF(0, 0), picture.deviceIndependentSize()));
    } else if (_state == State::loading) {
        const QRectF ring(box.center().x() - 14, box.center().y() - 14, 28, 28);
        paintBusyRing(painter, ring, palette().color(QPalette::Highlight), 3, 0);
    } else {
        const auto& t = l10n::AppL10n::of();
        painter.setPen(muted);
        painter.drawText(box, Qt::AlignCenter, _state == State::failed ? t.imageLoadFailed() : t.noFloorPlan());
    }

    QFont labelFont = painter.font();
    labelFont.setPixelSize(kLabelPixels);
    // Has to run before the first sprite is fetched, because the sprite keys contain neither the
    // font nor the pixel ratio.
    _keepSpritesFor(labelFont);
    for (const FloorPlanBoxMarker& marker : _markers) {
        // The sprite is larger than the disc by the pad on each side, so a disc at (50, 30) has
        // its sprite drawn at (49, 29).
        const QPointF at = shape.markerRect(marker.percent).topLeft() - QPointF(kSpritePad, kSpritePad);
        painter.drawPixmap(at, _markerSprite(marker));
    }
    // Labels get a pass of their own after the discs, so a neighbouring marker does not cover
    // them.
    _paintLabels(painter, shape);
    if (pictureShown && !_hint.isEmpty()) {
        painter.setFont(labelFont);
        const QFontMetricsF metrics(labelFont);
        const QSizeF size(metrics.horizontalAdvance(_hint) + 16, metrics.height() + 8);
        const QRectF pill(QPointF((box.width() - size.width()) / 2, 8), size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 20));
        painter.drawRoundedRect(pill, 4, 4);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, _hint);
    }
}

void FloorPlanBox::_paintLabels(QPainter& painter, const FloorPlanGeometry& shape)
{
    for (const FloorPlanBoxMarker& marker : _markers) {
        if (marker.label.isEmpty())
            continue;
        const QRectF disc = shape.markerRect(marker.percent);
        const LabelSprite& sprite = _labelSprite(marker.label);
        painter.drawPixmap(QPointF(disc.center().x() - sprite.pill.width() / 2, disc.bottom()), sprite.pixmap);
    }
}

// The pixel ratio can change when the window moves to another screen; sprites drawn for the old
// one would look blurred or too fine.
void FloorPlanBox::_keepSpritesFor(const QFont& font)
{
    const qreal ratio = devicePixelRatioF();
    if (ratio == _spriteRatio && font == _spriteFont)
        return;
    _spriteRatio = ratio;
    _spriteFont = font;
    _markerSprites.clear();
    _labelSprites.clear();
}

const QPixmap& FloorPlanBox::_markerSprite(const FloorPlanBoxMarker& marker)
{
    // The shift frees the lowest bit for the device flag, and the cast to 64 bits keeps the top
    // colour bit. Opaque blue, 0xff0000ff, on a device gives 0x1fe0001ff.
    const quint64 key = (quint64(marker.color.rgba()) << 1) | (marker.device ? 1 : 0);
    auto it = _markerSprites.find(key);
    if (it != _markerSprites.end())
        return *it;
    constexpr double side = FloorPlanGeometry::kMarkerSize;
    QPixmap sprite(QSize(int(side + 2 * kSpritePad), int(side + 2 * kSpritePad)) * _spriteRatio);
    sprite.setDevicePixelRatio(_spriteRatio);
    sprite.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the cache.
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(marker.color);
        const QRectF disc(kSpritePad, kSpritePad, side, side);
        p.drawEllipse(disc);
        const QPixmap glyph = glyphPixmap(marker.device ? Glyph::devices : Glyph::location, kGlyphSide, Qt::white,
                                          _spriteRatio);
        p.drawPixmap(disc.center() - QPointF(kGlyphSide / 2.0, kGlyphSide / 2.0), glyph);
    }
    return *_markerSprites.insert(key, sprite);
}

// Returns a reference into the cache. A later call may clear or grow the cache, so the sprite has
// to be used before the next label is asked for. With 3 markers the cache is emptied when a new
// label finds more than 22 entries.
const FloorPlanBox::LabelSprite& FloorPlanBox::_labelSprite(const QString& label)
{
    auto it = _labelSprites.find(label);
    if (it != _labelSprites.end())
        return *it;
    // Labels that went with earlier markers are let go now and then.
    if (_labelSprites.size() > 2 * _markers.size() + 16)
        _labelSprites.clear();
    const QFontMetricsF metrics(_spriteFont);
    LabelSprite sprite;
    sprite.pill = QSizeF(metrics.horizontalAdvance(label) + 8, metrics.height() + 2);
    // Rounded up so that the edge of the pill is not cut off: a width of 41.3 gets 42.
    const QSize cover(int(std::ceil(sprite.pill.width())), int(std::ceil(sprite.pill.height())));
    sprite.pixmap = QPixmap(cover * _spriteRatio);
    sprite.pixmap.setDevicePixelRatio(_spriteRatio);
    sprite.pixmap.fill(Qt::transparent);
    {
        QPainter p(&sprite.pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(_spriteFont);
        const QRectF pill(QPointF(0, 0), sprite.pill);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 138));
        p.drawRoundedRect(pill, 3, 3);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, label);
    }
    return *_labelSprites.insert(label, std::move(sprite));
}

const QPixmap& FloorPlanBox::_scaledPicture(QSize size)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size * ratio;
    // Scales only when the size in device pixels differs. An area of 300 by 200 at ratio 2 needs
    // 600 by 400 pixels. An empty size leaves the last result as it is.
    if (!pixels.isEmpty() && (_scaled.isNull() || _scaled.size() != pixels)) {
        // Scaled from the full image and not from the last result, so repeated resizing does not
        // add up losses.
        _scaled = QPixmap::fromImage(
            _image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        _scaled.setDevicePixelRatio(ratio);
    }
    return _scaled;
}

}  // namespace client
