#pragma once

// The gesture and coordinate rules of the region canvas, without any drawing: which
// frame a press selects, how a drag moves or resizes it, how a pinch zooms and a drag
// pans the picture, and how the frames follow the two state holders. Every operation
// returns what the canvas must tell others (CanvasEffects) in the order it is due;
// the canvas turns those into holder events and picture requests.
//
// Three spaces: picture space (pixels of the decoded picture, where every frame
// lives), display space (logical pixels of the single view's box, where pointers
// and the display rectangle live) and instrument space (ROI, not used here).
// UI thread only.

#include "model/display_rect.h"
#include "view_models/roi_image_view_model.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace client {

enum class ViewMode { single, tiled };

// The canvas follows its picture source's family (RoiFamily). The base canvas has
// cameras, a tiled view and frames per camera; the motorised families show the targets
// of one cruise path and point, those of other points at their transfer region:
//   m7  one picture whatever camera it came from; no camera switching.
//   m9  cameras as the base, single view only; a shown selected target pins its camera.
// Both zoom without an upper limit.

inline constexpr const char* kCalibrationFrameId = "calibration";

// One frame on the canvas. List order is drawing order, the reverse of hit order.
struct RegionEntry final {
    DisplayRect rect;  // picture space
    std::optional<QString> label;
    QString id;  // a target id, or kCalibrationFrameId
    bool operator==(const RegionEntry&) const = default;
};
using RegionList = std::vector<RegionEntry>;

// What the canvas reads of one target of the target holder.
struct CanvasTarget final {
    QString id;
    qint64 cameraId = 0;
    DisplayRect rect;  // picture space, from the stored ROI
    std::optional<qint64> cruisingPath;
    std::optional<qint64> cruisingPoint;
    std::vector<qint64> transitionRelation;   // the other points that see it
    std::optional<DisplayRect> transferRect;  // picture space, from the stored transfer region
    bool operator==(const CanvasTarget&) const = default;
};

// One report of the gesture recogniser. The focal point is in the box's coordinates;
// the delta is its movement since the previous report; the scale is relative to the
// gesture's start.
struct CanvasGesture final {
    QPointF focalPoint;
    QPointF focalPointDelta;
    double scale = 1;
    int pointerCount = 1;
};

namespace canvas_effect {
struct SelectTarget {  // to the target holder; none clears the selection
    std::optional<QString> id;
    bool operator==(const SelectTarget&) const = default;
};
struct MoveTarget {  // the end of an edit of a target's frame
    QString id;
    DisplayRect rect;
    bool operator==(const MoveTarget&) const = default;
};
struct MoveTransfer {  // the end of an edit of a target's frame at another cruise point
    QString id;
    DisplayRect rect;
    bool operator==(const MoveTransfer&) const = default;
};
struct MoveCalibration {  // the end of an edit of the calibration frame
    DisplayRect rect;
    bool operator==(const MoveCalibration&) const = default;
};
struct RoisChanged {  // the host's callback, with rois()
    bool operator==(const RoisChanged&) const = default;
};
struct CameraSelected {  // the picture source records the camera in the instrument state
    qint64 cameraId = 0;
    bool operator==(const CameraSelected&) const = default;
};
struct PicturesRequested {  // the picture source asks for the latest pictures of all cameras
    bool operator==(const PicturesRequested&) const = default;
};
}  // namespace canvas_effect

using CanvasEffect = std::variant<canvas_effect::SelectTarget, canvas_effect::MoveTarget,
                                  canvas_effect::MoveTransfer, canvas_effect::MoveCalibration, canvas_effect::RoisChanged,
                                  canvas_effect::CameraSelected, canvas_effect::PicturesRequested>;
using CanvasEffects = std::vector<CanvasEffect>;

// The cruise path and point a motorised family's canvas shows.
struct CruiseChoice final {
    std::optional<qint64> path;
    std::optional<qint64> point;
    bool operator==(const CruiseChoice&) const = default;
};

struct RoiCanvasLimits {
    double minWidth = 10;    // smallest frame, picture pixels
    double minHeight = 10;
    double handleSize = 30;  // resize zone beyond the lower-right corner, picture pixels
};

class RoiCanvasModel final {
public:
    using Limits = RoiCanvasLimits;
    static constexpr double kMaxScale = 8;  // base family only
    // Where a frame of another cruise point without a transfer region is shown.
    static constexpr DisplayRect kDefaultTransferRect{245, 165, 395, 315};
    static constexpr QChar kTransferMark = u'\'';

    explicit RoiCanvasModel(Limits limits = {}, RoiFamily family = RoiFamily::base, CruiseChoice cruise = {})
        : _limits(limits), _family(family), _cruise(cruise)
    {
    }

    [[nodiscard]] RoiFamily family() const { return _family; }
    [[nodiscard]] CruiseChoice cruise() const { return _cruise; }
    // The host chose another path or point (motorised families): the frames follow
    // unless calibrating.
    CanvasEffects setCruise(CruiseChoice cruise);
    // The frame a target has at the chosen point, and its label; none when it is not
    // shown there (motorised families).
    [[nodiscard]] std::optional<RegionEntry> cruiseEntry(const CanvasTarget& target) const;

    // --- geometry without state ---
    // Where a picture of `picture` size is drawn in `box`: filling it along one axis at
    // scale 1, centred, then moved by `offset`.
    [[nodiscard]] static DisplayRect calculateImageDisplayRect(const QSizeF& box, const QSizeF& picture,
                                                               double scale = 1, QPointF offset = {});
    // A picture-space rectangle in display space; the empty rectangle without a picture.
    [[nodiscard]] static DisplayRect mapImageRectToDisplay(const DisplayRect& rect, const DisplayRect& display,
                                                           const std::optional<QSizeF>& picture);
    // `area` shrunk to the picture's aspect; unchanged without a picture.
    [[nodiscard]] static QSizeF fitToAspect(const QSizeF& area, const std::optional<QSizeF>& picture);
    // The single view's box: the preferred size within the available one, fitted.
    [[nodiscard]] static QSizeF singleViewBox(const QSizeF& preferred, const QSizeF& available,
                                              const std::optional<QSizeF>& picture);
    [[nodiscard]] static int tiledColumns(qsizetype cameras);
    [[nodiscard]] static int tiledRows(qsizetype cameras);
    // left ≤ x < right and top ≤ y < bottom.
    [[nodiscard]] static bool containsHalfOpen(const DisplayRect& rect, QPointF point);

    // --- pictures and layout ---
    void setPictureSize(qint64 cameraId, const QSizeF& size);
    [[nodiscard]] std::optional<QSizeF> pictureSize(qint64 cameraId) const;
    // The single view's box; recomputes the display rectangle.
    void setBox(const QSizeF& box);
    [[nodiscard]] QSizeF box() const { return _box; }
    [[nodiscard]] DisplayRect imageDisplayRect() const { return _imageDisplayRect; }

    // Display point → picture point; none without a picture or outside the display
    // rectangle (half-open).
    [[nodiscard]] std::optional<QPointF> mapTouchToImage(QPointF point) const;
    // True when the picture point lies in the resize zone beyond rect's lower-right
    // corner (all four bounds inclusive).
    [[nodiscard]] bool hitTestCorner(QPointF point, const DisplayRect& rect) const;
    [[nodiscard]] DisplayRect clampRectToImageBounds(const DisplayRect& rect) const;
    [[nodiscard]] DisplayRect resizeRectByCameraId(const DisplayRect& rect, QPointF previous, QPointF current,
                                                   qint64 cameraId) const;

    // --- gestures (single view) ---
    CanvasEffects start(const CanvasGesture& gesture);
    CanvasEffects update(const CanvasGesture& gesture);
    CanvasEffects end(int pointerCount);
    // Pan by `delta` within the bounds the zoom allows; only with a picture.
    void updateImageOffset(QPointF delta);
    // Zoom back to 1; only with a picture.
    void normalSize();

    // --- the state holders ---
    // Every target-holder state whose list or selection differs from the previous one.
    CanvasEffects observeTargets(QList<CanvasTarget> targets, std::optional<QString> selectedId);
    // Every instrument state; nothing is rebuilt here.
    void observeDevice(bool calibrationMode, const DisplayRect& calibrationRect);
    // The instrument state's calibration flag differs from the previous state's.
    CanvasEffects calibrationFlagChanged();
    // At start and whenever the canvas's inherited dependencies change.
    CanvasEffects resync();

    // --- cameras and switches ---
    CanvasEffects switchCamera(qint64 cameraId);
    // The picture source announced a camera chosen elsewhere: zoom and pan reset.
    CanvasEffects cameraAnnounced(qint64 cameraId);
    // The host's camera list changed.
    CanvasEffects cameraIdsChanged(const QList<qint64>& cameraIds);
    void setSelectedCameraId(qint64 cameraId);  // at start, from the picture source
    void toggleViewMode();
    void setViewMode(ViewMode mode) { _viewMode = mode; }
    void toggleROIVisibility() { _showROIs = !_showROIs; }

    // --- what the views read ---
    // The same list object while a drag changes one entry in place; a new one when
    // the frames are rebuilt.
    [[nodiscard]] std::shared_ptr<const RegionList> rois() const { return _rois; }
    [[nodiscard]] std::optional<DisplayRect> selectedRect() const { return _selectedRect; }
    [[nodiscard]] std::optional<QString> selectedId() const { return _selectedId; }
    [[nodiscard]] qint64 selectedCameraId() const { return _selectedCameraId; }
    [[nodiscard]] double scale() const { return _scale; }
    [[nodiscard]] QPointF imageOffset() const { return _imageOffset; }
    [[nodiscard]] bool showROIs() const { return _showROIs; }
    [[nodiscard]] bool isCalibrationMode() const { return _isCalibrationMode; }
    [[nodiscard]] ViewMode viewMode() const { return _viewMode; }
    [[nodiscard]] bool gestureActive() const { return _dragStart.has_value(); }
    // The frames a tile of `cameraId` shows, and its selected frame.
    [[nodiscard]] RegionList tileFrames(qint64 cameraId) const;
    [[nodiscard]] std::optional<DisplayRect> tileSelectedRect(qint64 cameraId) const;

private:
    void _updateImageDisplayRect();
    CanvasEffects _syncWithCurrentMode(bool followSelection);
    CanvasEffects _syncWithTargetBloc(bool followSelection);
    CanvasEffects _syncWithCruise();
    [[nodiscard]] bool _passesPathFilter(const CanvasTarget& target) const;
    [[nodiscard]] const CanvasTarget* _target(const QString& id) const;
    [[nodiscard]] CanvasEffect _targetMoved(const QString& id, const DisplayRect& rect) const;
    void _keepSelectionShown();
    void _syncWithWyDeviceBloc();
    void _checkCalibrationMode() { _isCalibrationMode = _deviceCalibrationMode; }
    void _writeSelectedEntry();

    Limits _limits;
    RoiFamily _family;
    CruiseChoice _cruise;
    std::map<qint64, QSizeF> _pictures;
    QSizeF _box;
    DisplayRect _imageDisplayRect;

    std::shared_ptr<RegionList> _rois = std::make_shared<RegionList>();
    std::optional<DisplayRect> _selectedRect;
    std::optional<QString> _selectedId;
    std::optional<QPointF> _dragStart;
    std::optional<QPointF> _rectOrigin;
    bool _resizing = false;

    bool _showROIs = true;
    bool _isCalibrationMode = false;
    ViewMode _viewMode = ViewMode::single;
    qint64 _selectedCameraId = 0;
    double _scale = 1;
    QPointF _imageOffset;
    std::map<qint64, std::optional<QString>> _selectedIdByCamera;
    double _baseScale = 1;
    QPointF _baseOffset;
    QPointF _baseFocalPoint;

    QList<CanvasTarget> _targets;
    std::optional<QString> _targetSelection;
    bool _deviceCalibrationMode = false;
    DisplayRect _calibrationRect{270, 190, 370, 290};
};

}  // namespace client
