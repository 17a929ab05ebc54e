/*
 * Turns gestures on a camera picture into pan, zoom and edits of region frames, and keeps those
 * frames in step with the observed targets, calibration mode, camera and cruise choice. Box,
 * picture size, scale and offset give one display rectangle, through which a touch becomes picture
 * coordinates, the space the regions live in. start records the anchors of a gesture, update works
 * from them, and end clears them and reports the result. A sync rebuilds the frame list from the
 * calibration rectangle, the selected camera's targets or the cruise filter. Requests to the
 * outside are returned as effects, which the caller has to carry out.
 */
#include "view_models/roi_canvas_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace client {
namespace {

// high wins when the limits cross: a minimum of 20 in a picture 12 wide gives 12.
double clampTo(double value, double low, double high)
{
    // std::clamp is undefined when high < low (a picture narrower than the minimum).
    return std::min(std::max(value, low), high);
}

// The rectangle moved so that its top-left is `origin`; untouched when it is there
// already, so a drag that ends where it began gives back the very same edges.
DisplayRect movedTo(const DisplayRect& rect, QPointF origin)
{
    if (origin.x() == rect.left && origin.y() == rect.top)
        return rect;
    return DisplayRect{origin.x(), origin.y(), origin.x() + rect.width(), origin.y() + rect.height()};
}

// The largest size of the picture's aspect ratio that fits the box, times scale. A 1600×900
// picture in an 800×600 box is wider in ratio (1.78 against 1.33), so the width binds and it shows
// as 800×450. Heights are divided by, so neither size may be empty.
QSizeF displayedSize(const QSizeF& box, const QSizeF& picture, double scale)
{
    const double a = picture.width() / picture.height();
    if (a > box.width() / box.height()) {
        const double w = scale * box.width();
        return {w, w / a};
    }
    const double h = scale * box.height();
    return {a * h, h};
}

}  // namespace

// Centres the picture, then shifts it by the offset: 800×450 in an 800×600 box has its top at 75,
// and at 85 with an offset of 10 down.
DisplayRect RoiCanvasModel::calculateImageDisplayRect(const QSizeF& box, const QSizeF& picture, double scale,
                                                      QPointF offset)
{
    const QSizeF shown = displayedSize(box, picture, scale);
    const double left = (box.width() - shown.width()) / 2 + offset.x();
    const double top = (box.height() - shown.height()) / 2 + offset.y();
    return DisplayRect{left, top, left + shown.width(), top + shown.height()};
}

// The inverse of mapTouchToImage. With a 1600×900 picture shown as 800×450 from (0, 75), both
// factors are 0.5 and the picture point (400, 200) lands on (200, 175).
DisplayRect RoiCanvasModel::mapImageRectToDisplay(const DisplayRect& r, const DisplayRect& display,
                                                  const std::optional<QSizeF>& picture)
{
    if (!picture)
        return DisplayRect{};
    const double sx = display.width() / picture->width();
    const double sy = display.height() / picture->height();
    return DisplayRect{display.left + r.left * sx, display.top + r.top * sy, display.left + r.right * sx,
                       display.top + r.bottom * sy};
}

// Without a usable picture the whole area is given back. For a 1600×900 picture an 800×600 area
// becomes 800×450.
QSizeF RoiCanvasModel::fitToAspect(const QSizeF& area, const std::optional<QSizeF>& picture)
{
    if (!picture || picture->isEmpty())
        return area;
    const double a = picture->width() / picture->height();
    if (area.width() / area.height() > a)
        return {area.height() * a, area.height()};
    return {area.width(), area.width() / a};
}

QSizeF RoiCanvasModel::singleViewBox(const QSizeF& preferred, const QSizeF& available,
                                     const std::optional<QSizeF>& picture)
{
    // Limiting each side on its own can change the ratio, so the fit to the picture comes after
    // it.
    const QSizeF box(std::min(preferred.width(), available.width()), std::min(preferred.height(), available.height()));
    return fitToAspect(box, picture);
}

// One camera gives 1 column, two to four give 2, five or more give 3. The lower limit keeps
// tiledRows from dividing by zero when there are no cameras.
int RoiCanvasModel::tiledColumns(qsizetype cameras)
{
    const auto columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cameras))));
    return std::clamp(columns, 1, 3);
}

int RoiCanvasModel::tiledRows(qsizetype cameras)
{
    const int columns = tiledColumns(cameras);
    // Integer division rounded up: 7 cameras in 3 columns give 9 / 3 = 3 rows, 10 give 4, and none
    // give 0.
    return static_cast<int>((cameras + columns - 1) / columns);
}

// Leaving out the right and bottom edges keeps a mapped touch below the picture's width and
// height, and means an empty rectangle contains no point.
bool RoiCanvasModel::containsHalfOpen(const DisplayRect& r, QPointF p)
{
    return r.left <= p.x() && p.x() < r.right && r.top <= p.y() && p.y() < r.bottom;
}

void RoiCanvasModel::setPictureSize(qint64 cameraId, const QSizeF& size)
{
    if (_family == RoiFamily::m7)
        cameraId = _selectedCameraId;  // one picture, whatever camera sent it
    // Empty sizes are removed rather than stored, so code that finds a picture can divide by its
    // width and height.
    if (size.isEmpty())
        _pictures.erase(cameraId);
    else
        _pictures[cameraId] = size;
    if (cameraId == _selectedCameraId)
        _updateImageDisplayRect();
}

std::optional<QSizeF> RoiCanvasModel::pictureSize(qint64 cameraId) const
{
    const auto found = _pictures.find(cameraId);
    if (found == _pictures.end())
        return std::nullopt;
    return found->second;
}

void RoiCanvasModel::setBox(const QSizeF& box)
{
    _box = box;
    _updateImageDisplayRect();
}

void RoiCanvasModel::_updateImageDisplayRect()
{
    const auto picture = pictureSize(_selectedCameraId);
    // The previous rectangle stays in place here, so users of it have to look up the picture as
    // well, as mapTouchToImage does.
    if (!picture || _box.isEmpty())
        return;
    _imageDisplayRect = calculateImageDisplayRect(_box, *picture, _scale, _imageOffset);
}

// None without a picture or outside its display rectangle. The containment test also rules out a
// zero width or height before the division.
std::optional<QPointF> RoiCanvasModel::mapTouchToImage(QPointF p) const
{
    const auto picture = pictureSize(_selectedCameraId);
    const DisplayRect& d = _imageDisplayRect;
    if (!picture || !containsHalfOpen(d, p))
        return std::nullopt;
    return QPointF((p.x() - d.left) / d.width() * picture->width(), (p.y() - d.top) / d.height() * picture->height());
}

// The grip is a square outside the bottom right corner, measured in picture units: for a corner at
// (100, 80) and a handle size of 10 it covers x 100 to 110 and y 80 to 90.
bool RoiCanvasModel::hitTestCorner(QPointF q, const DisplayRect& r) const
{
    return r.right <= q.x() && q.x() <= r.right + _limits.handleSize && r.bottom <= q.y() &&
           q.y() <= r.bottom + _limits.handleSize;
}

DisplayRect RoiCanvasModel::clampRectToImageBounds(const DisplayRect& r) const
{
    const auto picture = pictureSize(_selectedCameraId);
    if (!picture)
        return r;
    // The size is settled before the position, because the furthest allowed left and top depend on
    // it. In a picture 100 wide, a frame at 90 with width 30 keeps its width and moves to 70.
    const double w = clampTo(r.width(), _limits.minWidth, picture->width());
    const double h = clampTo(r.height(), _limits.minHeight, picture->height());
    const double left = clampTo(r.left, 0, picture->width() - w);
    const double top = clampTo(r.top, 0, picture->height() - h);
    // A rectangle already inside keeps its own right and bottom edges: left + width
    // can differ from right by a rounding step, and the instrument-space region
    // built from it then loses a pixel.
    if (left == r.left && top == r.top && w == r.width() && h == r.height())
        return r;
    return DisplayRect{left, top, left + w, top + h};
}

// Only the right and bottom edges follow the finger. With left 10, a minimum width of 20 and right
// 50, a drag of −35 would give 15 and is held at 30. Near the picture's edge the result can be
// narrower than the minimum; the clamp in update then widens it by moving left back.
DisplayRect RoiCanvasModel::resizeRectByCameraId(const DisplayRect& r, QPointF previous, QPointF current,
                                                 qint64 cameraId) const
{
    const auto picture = pictureSize(cameraId);
    if (!picture)
        return r;
    DisplayRect out = r;
    out.right = clampTo(r.right + (current.x() - previous.x()), r.left + _limits.minWidth, picture->width());
    out.bottom = clampTo(r.bottom + (current.y() - previous.y()), r.top + _limits.minHeight, picture->height());
    return out;
}

// The order of the tests is the precedence: two fingers, hidden frames, the selected frame's grip,
// its body, then the other frames. The selected frame can therefore be dragged even where another
// one overlaps it.
CanvasEffects RoiCanvasModel::start(const CanvasGesture& g)
{
    const QPointF p = g.focalPoint;
    if (g.pointerCount >= 2) {
        // A two-finger update computes from these three values, so they have to be taken before
        // the first pinch step.
        _baseScale = _scale;
        _baseOffset = _imageOffset;
        _baseFocalPoint = p;
        return {};
    }
    if (!_showROIs) {
        _dragStart = p;
        return {};
    }
    const auto q = mapTouchToImage(p);
    // A press outside the picture keeps the selection, unlike one on an empty part of the picture,
    // which clears it below.
    if (!q)
        return {};
    if (_selectedRect) {
        // The grip lies outside the frame's body, so without this test a press on it would select
        // a frame beneath or clear the selection.
        _resizing = hitTestCorner(*q, *_selectedRect);
        if (_resizing) {
            _dragStart = q;
            return {};
        }
        if (containsHalfOpen(*_selectedRect, *q)) {
            _dragStart = q;
            _rectOrigin = QPointF(_selectedRect->left, _selectedRect->top);
            return {};
        }
    }
    // Searched from the back, so where frames overlap the later entry is taken.
    for (auto entry = _rois->rbegin(); entry != _rois->rend(); ++entry) {
        if (containsHalfOpen(entry->rect, *q)) {
            _selectedRect = entry->rect;
            _selectedId = entry->id;
            _dragStart = q;
            _rectOrigin = QPointF(entry->rect.left, entry->rect.top);
            return {canvas_effect::SelectTarget{entry->id}};
        }
    }
    _selectedRect.reset();
    _selectedId.reset();
    return {canvas_effect::SelectTarget{std::nullopt}};
}

CanvasEffects RoiCanvasModel::update(const CanvasGesture& g)
{
    const QPointF p = g.focalPoint;
    if (g.pointerCount >= 2) {
        if (!pictureSize(_selectedCameraId))
            return {};
        const double high = _family == RoiFamily::base ? kMaxScale : std::numeric_limits<double>::max();
        // Scale and offset are worked out from the baselines and not from the last step, so a
        // dropped step leaves no error behind. With base offset 0, a focal point resting at x 100
        // and a scale going from 1 to 2, the offset becomes 0 + 0 − 100 × (2 − 1) = −100.
        const double s = clampTo(_baseScale * g.scale, 1, high);
        // Without an upper limit a pinch can still overflow the display; such a step is dropped.
        const QPointF offset =
            _baseOffset + (p - _baseFocalPoint) - (_baseFocalPoint - _baseOffset) * (s / _baseScale - 1);
        // Without a box there is no display rectangle to compute, so offset and scale fill the
        // four places just for the finite test.
        const DisplayRect shown = _box.isEmpty() ? DisplayRect{offset.x(), offset.y(), s, s}
                                                 : calculateImageDisplayRect(_box, *pictureSize(_selectedCameraId), s, offset);
        if (!std::isfinite(shown.left) || !std::isfinite(shown.top) || !std::isfinite(shown.right) ||
            !std::isfinite(shown.bottom))
            return {};
        _imageOffset = offset;
        _scale = s;
        _updateImageDisplayRect();
        return {};
    }
    if (!_showROIs) {
        updateImageOffset(g.focalPointDelta);
        return {};
    }
    const auto q = mapTouchToImage(p);
    // A step outside the picture is skipped without ending the drag, which goes on when the finger
    // returns.
    if (!q)
        return {};
    if (_selectedRect && _resizing && _dragStart) {
        _selectedRect = clampRectToImageBounds(resizeRectByCameraId(*_selectedRect, *_dragStart, *q, _selectedCameraId));
        // The resize adds each step to the current edges, so the anchor has to advance too, or
        // earlier travel would be counted again.
        _dragStart = q;
        _writeSelectedEntry();
    } else if (_selectedRect && _dragStart && _rectOrigin) {
        // A move is measured from the fixed origin and press point: left 10, pressed at 50 and now
        // at 80 gives 40, whatever steps came between. A frame stopped at the border thus stays in
        // line with the finger on the way back.
        _selectedRect = clampRectToImageBounds(movedTo(*_selectedRect, *_rectOrigin + (*q - *_dragStart)));
        _writeSelectedEntry();
    } else {
        updateImageOffset(g.focalPointDelta);
    }
    return {};
}

// Changes the current list in place and leaves _targets alone, so a rebuild before the holder
// reports the new region puts the frame back at the old one. _selectedRect must be set.
void RoiCanvasModel::_writeSelectedEntry()
{
    for (auto& entry : *_rois) {
        if (entry.id == _selectedId)
            entry.rect = *_selectedRect;
    }
}

CanvasEffects RoiCanvasModel::end(int pointerCount)
{
    _baseScale = 1;
    _baseOffset = _baseFocalPoint = QPointF();
    CanvasEffects out;
    // A one-finger end reports even when nothing moved, so a plain press on a frame also sends its
    // unchanged rectangle.
    if (_showROIs && pointerCount < 2) {
        out.emplace_back(canvas_effect::RoisChanged{});
        if (_isCalibrationMode && _selectedRect)
            out.emplace_back(canvas_effect::MoveCalibration{*_selectedRect});
        else if (!_isCalibrationMode && _selectedId && _selectedRect)
            out.push_back(_targetMoved(*_selectedId, *_selectedRect));
    }
    // All three live only between a start and its end, whatever the end reports, so
    // a resize cut short by a second finger cannot turn the next press into one.
    _dragStart.reset();
    _rectOrigin.reset();
    _resizing = false;
    return out;
}

void RoiCanvasModel::updateImageOffset(QPointF delta)
{
    const auto picture = pictureSize(_selectedCameraId);
    if (!picture || _box.isEmpty())
        return;
    const QPointF o = _imageOffset + delta;
    const QSizeF shown = displayedSize(_box, *picture, _scale);
    // The offset may reach half of what sticks out of the box: 1600 shown in 800 allows −400 to
    // 400. A side that fits the box gets 0 and stays centred.
    const double mx = std::max(0.0, (shown.width() - _box.width()) / 2);
    const double my = std::max(0.0, (shown.height() - _box.height()) / 2);
    _imageOffset = QPointF(clampTo(o.x(), -mx, mx), clampTo(o.y(), -my, my));
    _updateImageDisplayRect();
}

void RoiCanvasModel::normalSize()
{
    if (!pictureSize(_selectedCameraId))
        return;
    _scale = 1;
    _imageOffset = QPointF();
    _updateImageDisplayRect();
}

CanvasEffects RoiCanvasModel::observeTargets(QList<CanvasTarget> targets, std::optional<QString> selectedId)
{
    // Compared before the stored selection is overwritten, since only a new selection may bring
    // its camera along.
    const bool newSelection = selectedId != _targetSelection;
    _targets = std::move(targets);
    _targetSelection = std::move(selectedId);
    // The targets are kept but the calibration frame stays; the sync on leaving calibration shows
    // them.
    if (_isCalibrationMode)
        return {};
    return _syncWithTargetBloc(newSelection);
}

// Only records the values; the frames follow at the next sync, as from calibrationFlagChanged or
// resync.
void RoiCanvasModel::observeDevice(bool calibrationMode, const DisplayRect& calibrationRect)
{
    _deviceCalibrationMode = calibrationMode;
    _calibrationRect = calibrationRect;
}

CanvasEffects RoiCanvasModel::calibrationFlagChanged()
{
    const bool was = _isCalibrationMode;
    _checkCalibrationMode();
    // While calibrating, every call syncs, so a changed calibration rectangle shows up. Otherwise
    // only leaving the mode does.
    if (_isCalibrationMode || was != _isCalibrationMode)
        return _syncWithCurrentMode(false);
    return {};
}

CanvasEffects RoiCanvasModel::resync()
{
    _checkCalibrationMode();
    return _syncWithCurrentMode(true);
}

CanvasEffects RoiCanvasModel::_syncWithCurrentMode(bool followSelection)
{
    if (_isCalibrationMode) {
        _syncWithWyDeviceBloc();
        return {};
    }
    return _syncWithTargetBloc(followSelection);
}

void RoiCanvasModel::_syncWithWyDeviceBloc()
{
    _rois = std::make_shared<RegionList>(
        RegionList{RegionEntry{_calibrationRect, QStringLiteral("Calibration"), QString::fromLatin1(kCalibrationFrameId)}});
    // The only frame is selected at once, so it can be dragged or resized without a press to
    // select it first.
    _selectedRect = _calibrationRect;
    _selectedId = QString::fromLatin1(kCalibrationFrameId);
}

// A selection made elsewhere brings its camera along, but only when it is new (or at
// start): a camera the user switched to is not undone by a selection left on the old one.
CanvasEffects RoiCanvasModel::_syncWithTargetBloc(bool followSelection)
{
    if (_family != RoiFamily::base)
        return _syncWithCruise();
    const CanvasTarget* selected = nullptr;
    if (_targetSelection) {
        for (const auto& target : _targets) {
            if (target.id == *_targetSelection) {
                selected = &target;
                break;
            }
        }
    }
    if (selected && selected->cameraId != _selectedCameraId && followSelection) {
        const CanvasTarget chosen = *selected;  // switchCamera rebuilds from _targets
        // switchCamera syncs again with followSelection false and the camera already matching, so
        // this does not recurse further.
        CanvasEffects out = switchCamera(chosen.cameraId);
        _selectedId = chosen.id;
        _selectedRect = chosen.rect;
        return out;
    }
    auto next = std::make_shared<RegionList>();
    for (const auto& target : _targets) {
        if (target.cameraId == _selectedCameraId)
            next->push_back(RegionEntry{target.rect, target.id, target.id});
    }
    _rois = std::move(next);
    if (selected && selected->cameraId == _selectedCameraId) {
        _selectedId = selected->id;
        _selectedRect = selected->rect;
    }
    // A selection whose frame is not shown (deleted, or on another camera) would go on
    // taking presses and sending its invisible rectangle.
    _keepSelectionShown();
    return {};
}

// Looks the selection up in _rois, so it has to run after the new list is in place.
void RoiCanvasModel::_keepSelectionShown()
{
    if (_selectedId && std::none_of(_rois->begin(), _rois->end(), [&](const RegionEntry& e) { return e.id == *_selectedId; })) {
        _selectedId.reset();
        _selectedRect.reset();
    }
}

CanvasEffects RoiCanvasModel::switchCamera(qint64 cameraId)
{
    if (cameraId == _selectedCameraId || _family == RoiFamily::m7)
        return {};
    // Has to come before the id changes, or the selection would be remembered under the new
    // camera. tileSelectedRect reads it.
    _selectedIdByCamera[_selectedCameraId] = _selectedId;
    _selectedCameraId = cameraId;
    _updateImageDisplayRect();
    // Effects of the sync go after these, so if it switches the camera once more, the last
    // CameraSelected names the one shown.
    CanvasEffects out{canvas_effect::CameraSelected{cameraId}, canvas_effect::PicturesRequested{}};
    const CanvasEffects synced = _syncWithCurrentMode(false);
    out.insert(out.end(), synced.begin(), synced.end());
    return out;
}

// Unlike switchCamera, this resets zoom and offset, does not remember the old selection and adds
// no CameraSelected of its own.
CanvasEffects RoiCanvasModel::cameraAnnounced(qint64 cameraId)
{
    if (cameraId == _selectedCameraId)
        return {};
    _selectedCameraId = cameraId;
    _scale = 1;
    _imageOffset = QPointF();
    _updateImageDisplayRect();
    return _syncWithCurrentMode(false);
}

CanvasEffects RoiCanvasModel::cameraIdsChanged(const QList<qint64>& cameraIds)
{
    // A camera still in the list stays selected, and an empty list changes nothing.
    if (_family != RoiFamily::base || cameraIds.isEmpty() || cameraIds.contains(_selectedCameraId))
        return {};
    _selectedCameraId = cameraIds.first();
    _updateImageDisplayRect();
    // The frames follow the camera now shown, or the old camera's frames would be
    // edited over the new camera's picture.
    CanvasEffects out{canvas_effect::PicturesRequested{}};
    const CanvasEffects synced = _syncWithCurrentMode(false);
    out.insert(out.end(), synced.begin(), synced.end());
    return out;
}

// Frames and selection still belong to the old camera until a sync such as resync runs.
void RoiCanvasModel::setSelectedCameraId(qint64 cameraId)
{
    _selectedCameraId = cameraId;
    _updateImageDisplayRect();
}

void RoiCanvasModel::toggleViewMode()
{
    if (_viewMode == ViewMode::single) {
        _viewMode = ViewMode::tiled;
        return;
    }
    // Only the way back to the single view resets zoom and offset; entering the tiled view keeps
    // them.
    _viewMode = ViewMode::single;
    _scale = 1;
    _imageOffset = QPointF();
    _updateImageDisplayRect();
}

RegionList RoiCanvasModel::tileFrames(qint64 cameraId) const
{
    if (!_showROIs)
        return {};
    // The calibration frame has no target to look up and is given to every tile.
    if (_isCalibrationMode)
        return *_rois;
    RegionList out;
    for (const auto& entry : *_rois) {
        // The camera is found through the target with the entry's id; an entry without a target
        // counts as camera 0.
        qint64 camera = 0;
        for (const auto& target : _targets) {
            if (target.id == entry.id) {
                camera = target.cameraId;
                break;
            }
        }
        if (camera == cameraId)
            out.push_back(entry);
    }
    return out;
}

// Uses the selection remembered when switchCamera last left this camera; none if there was none or
// its frame is not on this tile.
std::optional<DisplayRect> RoiCanvasModel::tileSelectedRect(qint64 cameraId) const
{
    const auto remembered = _selectedIdByCamera.find(cameraId);
    if (remembered == _selectedIdByCamera.end() || !remembered->second)
        return std::nullopt;
    for (const auto& entry : tileFrames(cameraId)) {
        if (entry.id == *remembered->second)
            return entry.rect;
    }
    return std::nullopt;
}

// --- the motorised families ---

CanvasEffects RoiCanvasModel::setCruise(CruiseChoice cruise)
{
    if (cruise == _cruise)
        return {};
    // Stored before the checks, so a choice made during calibration takes effect at the next
    // cruise sync.
    _cruise = cruise;
    if (_isCalibrationMode || _family == RoiFamily::base)
        return {};
    return _syncWithCruise();
}

// The pointer goes into _targets and is valid only until observeTargets replaces that list.
const CanvasTarget* RoiCanvasModel::_target(const QString& id) const
{
    for (const auto& target : _targets) {
        if (target.id == id)
            return &target;
    }
    return nullptr;
}

// A target without a path shows only while no path is chosen.
bool RoiCanvasModel::_passesPathFilter(const CanvasTarget& t) const
{
    if (!_cruise.path)
        return true;
    if (t.cruisingPath != _cruise.path)
        return false;
    const auto& seenAt = t.transitionRelation;
    // With point 3 chosen, a target at point 2 passes if its transitionRelation holds 3. With only
    // a path chosen, all targets on that path pass.
    return !_cruise.point || t.cruisingPoint == _cruise.point ||
           std::find(seenAt.begin(), seenAt.end(), *_cruise.point) != seenAt.end();
}

std::optional<RegionEntry> RoiCanvasModel::cruiseEntry(const CanvasTarget& t) const
{
    if (_family == RoiFamily::base)
        return std::nullopt;
    if (_family == RoiFamily::m7 && (!_cruise.path || !_cruise.point))
        return std::nullopt;
    if (_family == RoiFamily::m9 && t.cameraId != _selectedCameraId)
        return std::nullopt;
    if (!_passesPathFilter(t))
        return std::nullopt;
    if (!_cruise.point || t.cruisingPoint == _cruise.point)
        return RegionEntry{t.rect, t.id, t.id};
    // A target based at another point shows its transfer rectangle, or the default if it has none.
    // The mark goes into the label only; the id stays plain, so selection and moves still find the
    // target.
    return RegionEntry{t.transferRect.value_or(kDefaultTransferRect), kTransferMark + t.id, t.id};
}

CanvasEffects RoiCanvasModel::_syncWithCruise()
{
    const CanvasTarget* selected = _targetSelection ? _target(*_targetSelection) : nullptr;
    // A selection the path filter hides counts as none, so it cannot pull the camera over.
    if (selected && !_passesPathFilter(*selected))
        selected = nullptr;
    // The selected target pins its camera; the switch's own rebuild then selects it.
    if (_family == RoiFamily::m9 && selected && selected->cameraId != _selectedCameraId)
        return switchCamera(selected->cameraId);

    auto next = std::make_shared<RegionList>();
    for (const auto& target : _targets) {
        if (auto entry = cruiseEntry(target))
            next->push_back(std::move(*entry));
    }
    _rois = std::move(next);
    if (_family == RoiFamily::m7 && (!_cruise.path || !_cruise.point)) {
        _selectedId.reset();
        _selectedRect.reset();
        return {};
    }
    if (selected) {
        for (const auto& entry : *_rois) {
            if (entry.id == selected->id) {
                _selectedId = entry.id;
                // Taken from the entry and not the target, since the entry may hold the transfer
                // rectangle.
                _selectedRect = entry.rect;
            }
        }
    }
    _keepSelectionShown();
    return {};
}

// A frame shown at another point is the target's transfer region; an unknown id goes
// to the holder as a move, which reloads and reports it.
CanvasEffect RoiCanvasModel::_targetMoved(const QString& id, const DisplayRect& rect) const
{
    // Without a chosen point cruiseEntry shows the target's own region, so the move applies to
    // that.
    if (_family == RoiFamily::base || !_cruise.point)
        return canvas_effect::MoveTarget{id, rect};
    const CanvasTarget* target = _target(id);
    if (!target || target->cruisingPoint == _cruise.point)
        return canvas_effect::MoveTarget{id, rect};
    return canvas_effect::MoveTransfer{id, rect};
}

}  // namespace client
