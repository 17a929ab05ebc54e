/*
 * Shows one picture that arrives asynchronously and paints whichever state the widget is in.
 * setLink() settles the state at once for no link or a cached picture; otherwise it starts a load
 * whose callbacks fill _progress and _image later. Both callbacks carry the _generation they were
 * started with and return without touching the widget once that number is out of date. _setState()
 * repaints and signals, so _image must be stored before it is called.
 */
#include "ui/pages/project/floor_plan_picture.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/project/floor_plan_image.h"
#include "ui/components/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace client {

FloorPlanPicture::FloorPlanPicture(FloorPlanImageLoader& loader, Fill fill, QWidget* parent)
    : QWidget(parent), _loader(loader), _fill(fill)
{
}

void FloorPlanPicture::setEmptyTexts(QString title, QString hint)
{
    _emptyTitle = std::move(title);
    _emptyHint = std::move(hint);
    update();
}

void FloorPlanPicture::setLink(const std::optional<QString>& publicLink)
{
    // The same link again is ignored while it loads or is shown; after a failure it goes through,
    // so setting it once more is a retry.
    if (publicLink == _link && _state != State::failed)
        return;
    _link = publicLink;
    const quint64 generation = ++_generation;
    _image = QImage();
    _progress.reset();
    if (!publicLink) {
        _setState(State::empty);
        return;
    }
    if (const auto cached = _loader.cached(publicLink)) {
        _image = *cached;
        _setState(State::shown);
        return;
    }
    _setState(State::loading);
    // The loader holds the progress callback independently of this widget, so the callback tests
    // the pointer before it reads _generation.
    QPointer<FloorPlanPicture> self(this);
    auto progress = [self, generation](qint64 received, qint64 total) {
        if (!self || self->_generation != generation)
            return;
        // A total of zero or less counts as unknown and clears the fraction, which also keeps the
        // division valid. 512 of 2048 bytes gives 0.25.
        self->_progress = total > 0 ? std::optional<double>(double(received) / double(total)) : std::nullopt;
        self->update();
    };
    launch(this, _loader.load(publicLink, std::move(progress)), QStringLiteral("floor plan picture"),
           [this, generation](const std::optional<QImage>& image) {
               if (generation != _generation)
                   return;
               _image = image.value_or(QImage());
               _setState(image ? State::shown : State::failed);
           });
}

void FloorPlanPicture::_setState(State state)
{
    _state = state;
    update();
    Q_EMIT stateChanged(state);
}

void FloorPlanPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    painter.setClipPath(clip);
    painter.fillRect(box, palette().color(QPalette::AlternateBase));
    const QColor muted = palette().color(QPalette::PlaceholderText);

    if (_state == State::shown && !_image.isNull()) {
        QSizeF size = _image.size();
        // A 400x200 picture in a 100x100 box becomes 200x100 with cover, its sides cut by the clip
        // path, and 100x50 with fit.
        size.scale(box.size(), _fill == Fill::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(box.center());
        painter.drawImage(target, _image);
        return;
    }
    if (_state == State::loading) {
        const QRectF ring(box.center().x() - 16, box.center().y() - 16, 32, 32);
        painter.setPen(QPen(muted, 3));
        painter.drawEllipse(ring);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree: this one starts at twelve o'clock and the
        // minus sign runs it clockwise. A fraction of 0.5 gives -2880, half the ring.
        painter.drawArc(ring, 90 * 16, -int(360 * 16 * _progress.value_or(0.25)));
        return;
    }
    const bool failed = _state == State::failed;
    const QString title = failed ? l10n::AppL10n::of().imageLoadFailed() : _emptyTitle;
    const QPixmap glyph = glyphPixmap(failed ? Glyph::error : Glyph::image, 36, muted, devicePixelRatioF());
    // Glyph and title take 62 pixels, with the hint 84, so starting 30 or 40 above the centre
    // roughly centres the block.
    const qreal top = box.center().y() - (_emptyHint.isEmpty() || failed ? 30 : 40);
    painter.drawPixmap(QPointF(box.center().x() - 18, top), glyph);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRectF(box.left() + 8, top + 42, box.width() - 16, 20), Qt::AlignCenter, title);
    if (!failed && !_emptyHint.isEmpty()) {
        painter.setPen(muted);
        painter.drawText(QRectF(box.left() + 8, top + 64, box.width() - 16, 20), Qt::AlignCenter, _emptyHint);
    }
}

}  // namespace client
