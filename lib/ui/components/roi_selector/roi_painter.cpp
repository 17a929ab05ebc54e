/*
 * Paints one picture layer by layer: background, the visible part of the picture, the time, then
 * each region's frame, handle and label. Regions are stored in image coordinates and mapped
 * through the display rectangle on each paint, so zooming or panning only needs a new display
 * rectangle. The values are fixed at construction, which lets shouldRepaint() compare two painters
 * to decide whether a new paint is due.
 */
#include "ui/components/roi_selector/roi_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace client {
namespace {

constexpr double kStroke = 2;
constexpr double kHandle = 7;
constexpr double kTimestampInset = 6;

QFont textFont()
{
    QFont font;
    font.setPixelSize(10);
    font.setBold(true);
    return font;
}

QRectF toQRect(const DisplayRect& r)
{
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

}  // namespace

// A null region list becomes an empty one, so that paint() can dereference _rois without a check.
ROIPainter::ROIPainter(CanvasPictureRef image, const DisplayRect& displayRect, std::shared_ptr<const RegionList> rois,
                       bool showROIs, bool showTimestamp, std::optional<QDateTime> imageTime,
                       std::optional<DisplayRect> selectedRect)
    : _image(std::move(image)),
      _displayRect(displayRect),
      _rois(rois ? std::move(rois) : std::make_shared<const RegionList>()),
      _selectedRect(selectedRect),
      _showROIs(showROIs),
      _showTimestamp(showTimestamp),
      _imageTime(std::move(imageTime))
{
}

// Ten characters pass unchanged; "ABCDEFGHIJKL" becomes "ABCDEFGHIJ...", so a cut label is drawn
// 13 characters long.
QString ROIPainter::shortLabel(const QString& label)
{
    return label.size() > kLabelChars ? label.left(kLabelChars) + QStringLiteral("...") : label;
}

// The region list is compared by pointer, which costs the same for any number of regions. A new
// list with equal contents therefore counts as a change.
bool ROIPainter::shouldRepaint(const ROIPainter& old) const
{
    return !(old._image == _image && old._displayRect == _displayRect && old._rois == _rois &&
             old._selectedRect == _selectedRect && old._showROIs == _showROIs &&
             old._showTimestamp == _showTimestamp && old._imageTime == _imageTime);
}

// White bold text over a soft black shadow offset by (1, 1); the shadow's blur is
// approximated by a ring of faint copies, which costs far less than a blur pass.
void ROIPainter::_paintText(QPainter& canvas, const QString& text, QPointF topLeft) const
{
    const QFontMetricsF metrics(canvas.font());
    // drawText() places text by its baseline, so the ascent turns the wanted top edge into one.
    const QPointF baseline = topLeft + QPointF(0, metrics.ascent());
    // The first entry is the shadow's core, drawn stronger; the other four are its neighbours one
    // pixel away.
    static const QPointF kRing[] = {{1, 1}, {0, 1}, {2, 1}, {1, 0}, {1, 2}};
    canvas.setPen(QColor(0, 0, 0, 150));
    canvas.drawText(baseline + kRing[0], text);
    canvas.setPen(QColor(0, 0, 0, 45));
    for (int i = 1; i < 5; ++i)
        canvas.drawText(baseline + kRing[i], text);
    canvas.setPen(Qt::white);
    canvas.drawText(baseline, text);
}

void ROIPainter::paint(QPainter& canvas, const QSize& size) const
{
    // Clip, font, pen and brush are the caller's again after restore(), which both ways out must
    // reach.
    canvas.save();
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    canvas.setClipRect(bounds);
    canvas.fillRect(bounds, kBackground);
    const QRectF display = toQRect(_displayRect);
    const QFont font = textFont();
    canvas.setFont(font);
    const QFontMetricsF metrics(font);

    // Stays empty without a usable picture, and the region mapping below is told so.
    std::optional<QSizeF> pictureSize;
    if (_image && !_image->image().isNull()) {
        pictureSize = QSizeF(_image->size());
        // Only the visible part is scaled: at a high zoom that is a few source pixels.
        const QRectF target = display.intersected(bounds);
        // The target is empty when the picture is panned out of view; the size checks keep the
        // divisions below from a zero divisor.
        if (!target.isEmpty() && display.width() > 0 && display.height() > 0) {
            const double sx = pictureSize->width() / display.width();
            const double sy = pictureSize->height() / display.height();
            // Example: a picture 2000 wide shown 1000 wide from x = -200 in a 500 wide view has sx
            // = 2, so the source starts at 400 and is 1000 wide.
            const QRectF source((target.left() - display.left()) * sx, (target.top() - display.top()) * sy,
                                target.width() * sx, target.height() * sy);
            canvas.drawPixmap(target, _image->pixmap(), source);
        }
        if (_showTimestamp && _imageTime) {
            const QString text = _imageTime->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const double width = metrics.horizontalAdvance(text);
            // Right-aligned to the picture's edge rather than the view's, so the time moves with
            // the picture.
            _paintText(canvas, text,
                       QPointF(display.right() - width - kTimestampInset, display.top() + kTimestampInset));
        }
    }
    if (!_showROIs) {
        canvas.restore();
        return;
    }

    const QColor handle(kSelected.red(), kSelected.green(), kSelected.blue(), 128);
    for (const RegionEntry& entry : *_rois) {
        const QRectF frame = toQRect(RoiCanvasModel::mapImageRectToDisplay(entry.rect, _displayRect, pictureSize));
        // Compared by value in image coordinates, so regions with identical rectangles are all
        // drawn as selected.
        const bool selected = _selectedRect && *_selectedRect == entry.rect;
        canvas.setPen(QPen(selected ? kSelected : kFrame, kStroke));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(frame);
        if (selected) {
            const QPointF c = frame.bottomRight();
            // The two fills form an L around the outside of the corner. For a corner at (100, 100)
            // they cover x 93 to 107 by y 100 to 107, and x 100 to 107 by y 93 to 100. They only
            // touch: an overlap would show darker, as the colour is half transparent.
            canvas.fillRect(QRectF(QPointF(c.x() - kHandle, c.y()), QPointF(c.x() + kHandle, c.y() + kHandle)), handle);
            canvas.fillRect(QRectF(QPointF(c.x(), c.y() - kHandle), QPointF(c.x() + kHandle, c.y())), handle);
        }

        const QString label = shortLabel(entry.label.value_or(QString()));
        const double width = metrics.horizontalAdvance(label);
        const double height = metrics.height();
        // The label goes above the frame, or below it when it would cross the picture's top: with
        // a frame top of 10 and a text height of 12, y is -4.
        double y = frame.top() - height - 2;
        if (y < display.top())
            y = frame.bottom() + 2;
        double x = frame.left();
        if (x + width > display.right())
            x = frame.right() - width;
        // Checked last, so a label wider than the space keeps its beginning visible.
        if (x < display.left())
            x = display.left();
        canvas.fillRect(QRectF(x - 2, y - 2, width + 4, height + 4), QColor(0, 0, 0, 128));
        _paintText(canvas, label, QPointF(x, y));
    }
    canvas.restore();
}

}  // namespace client
