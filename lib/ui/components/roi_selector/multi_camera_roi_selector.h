#pragma once

// The region canvas of instruments with fixed cameras: a single view of the selected
// camera, where a press selects a target's frame, a drag moves it, a drag from just
// beyond its lower-right corner resizes it, a pinch (Ctrl+wheel, trackpad zoom)
// zooms and a drag beside the frames pans; and a tiled view of every camera, where a
// tap picks a camera and a double tap opens it in the single view. A control bar
// lies over the bottom edge. In factory calibration mode the canvas edits the
// calibration rectangle instead of the targets.
//
// Every finished edit goes to the open instrument's target holder (or, calibrating,
// its instrument holder), which stores it and sends it to the instrument. The holders
// belong to the instrument's home screen and outlive the canvas; the picture source
// is made by the canvas when it is built and disposed of when it goes. UI thread.

#include "model/target.h"
#include "state/same_object.h"
#include "ui/components/roi_selector/canvas_picture.h"
#include "ui/components/roi_selector/roi_picture_source.h"
#include "view_models/roi_canvas_model.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>

class QScrollArea;
class QToolButton;

namespace client {

class AppServices;
class RoiCameraTile;
class RoiCanvasView;
class RoiControlBar;
class TargetBloc;
class WyDeviceBloc;
struct TargetState;
struct WyDeviceState;

class MultiCameraROISelector final : public QWidget {
    Q_OBJECT
public:
    struct Config {
        double width = 640;   // preferred canvas size, display pixels
        double height = 480;
        std::function<void(const RegionList&)> onROIsChanged;  // at the end of each editing gesture
        double minWidth = 10;
        double minHeight = 10;
        double handleSize = 30;
        QList<qint64> cameraIds{0};  // in display order; one for the M7 family
        RoiFamily family = RoiFamily::base;
        CruiseChoice cruise;  // motorised families
    };

    MultiCameraROISelector(Config config, TargetBloc& targetBloc, WyDeviceBloc& wyDeviceBloc, AppServices& services,
                           const RoiPictureSourceFactory& pictures, QWidget* parent = nullptr);
    ~MultiCameraROISelector() override;

    // The host rebuilt with another list of cameras.
    void setCameraIds(const QList<qint64>& cameraIds);
    [[nodiscard]] const QList<qint64>& cameraIds() const { return _config.cameraIds; }
    // The host rebuilt with another cruise path or point (motorised families).
    void setCruise(CruiseChoice cruise);
    // The host's layout offers another size.
    void setPreferredSize(double width, double height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _apply(const CanvasEffects& effects);
    void _onTargets(const TargetState& state);
    void _onDevice(const WyDeviceState& state);
    void _onPicture(const CanvasPictureRef& picture);
    void _onCameraAnnounced(qint64 cameraId);
    void _moveTransfer(const QString& targetId, const DisplayRect& rect);
    void _dependenciesChanged();
    void _switchCamera(qint64 cameraId);
    void _toggleViewMode();
    void _toggleTimestampVisibility();
    void _pickAndSwitchImage();
    void _saveCanvas();
    static QCoro::Task<> _storeCapture(QPointer<MultiCameraROISelector> self, AppServices& services, QImage capture,
                                       QString deviceId);
    void _normalSize();

    // Lays out and repaints from the model; cheap while the tiled view is hidden.
    void _refresh();
    void _buildSingleCameraView();
    void _buildTiledCameraView();
    void _buildControlPanel();
    void _layoutTiles();
    [[nodiscard]] CanvasPictureRef _picture(qint64 cameraId) const;

    Config _config;
    TargetBloc& _targetBloc;
    WyDeviceBloc& _wyDeviceBloc;
    AppServices& _services;
    RoiCanvasModel _model;
    std::unique_ptr<RoiPictureSource> _modelView;
    std::map<qint64, CanvasPictureRef> _images;
    bool _showTimestamp = true;

    // The last holder states the canvas compared against.
    QList<SameObject<Target>> _targets;
    std::optional<QString> _targetSelection;
    bool _calibrationFlag = false;
    qint64 _deviceCamera = 0;  // the M9 tags show it
    // While the canvas itself hands a camera to the picture source, whose echo is not news.
    bool _selectingCamera = false;

    QWidget* _stage;
    RoiCanvasView* _single;
    QScrollArea* _tiled;
    QWidget* _grid;
    std::map<qint64, RoiCameraTile*> _tiles;
    RoiControlBar* _bar;
    QToolButton* _zoomReset;
};

}  // namespace client
