/*
 * Shows camera pictures with their region frames, either one camera large or the configured
 * cameras as tiles, with a control bar and a zoom reset button on top. Gestures, bar signals and
 * the states of the two blocs are handed to _model, which answers many of them with a list of
 * effects. _apply carries those out on the blocs, the picture source and the callback, and
 * _refresh then lays out and paints from the model, the configuration and the stored pictures.
 * Handlers keep that order: model first, effects next, refresh last.
 */
#include "ui/components/roi_selector/multi_camera_roi_selector.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "model/roi.h"
#include "services/app_services.h"
#include "services/picture_file_writer.h"
#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/roi_selector/roi_camera_tile.h"
#include "ui/components/roi_selector/roi_canvas_saver.h"
#include "ui/components/roi_selector/roi_canvas_view.h"
#include "ui/components/roi_selector/roi_control_bar.h"
#include "ui/components/roi_selector/roi_gesture_adapter.h"
#include "ui/components/toast.h"

#include <QEvent>
#include <QScrollArea>
#include <QToolButton>

#include <cmath>

namespace client {
namespace {

constexpr int kZoomResetSide = 30;

QList<CanvasTarget> canvasTargets(const TargetState& state)
{
    QList<CanvasTarget> out;
    out.reserve(state.targets.size());
    for (const auto& target : state.targets)
    {
        CanvasTarget shown{target->targetId, target->cameraId, target->rect(), target->cruisingPath,
                           target->cruisingPoint, target->transitionRelation.value_or(std::vector<qint64>{})};
        if (target->traRoi)
            shown.transferRect = roi2rect(*target->traRoi);
        out.append(std::move(shown));
    }
    return out;
}

}  // namespace

MultiCameraROISelector::MultiCameraROISelector(Config config, TargetBloc& targetBloc, WyDeviceBloc& wyDeviceBloc,
                                               AppServices& services, const RoiPictureSourceFactory& pictures,
                                               QWidget* parent)
    : QWidget(parent),
      _config(std::move(config)),
      _targetBloc(targetBloc),
      _wyDeviceBloc(wyDeviceBloc),
      _services(services),
      _model(RoiCanvasModel::Limits{_config.minWidth, _config.minHeight, _config.handleSize}, _config.family,
             _config.cruise)
{
    // The widgets come first: _refresh uses them without a null test, and a picture can call it as
    // soon as the source is connected below.
    _stage = new QWidget(this);
    _buildSingleCameraView();
    _buildTiledCameraView();  // stays hidden in the motorised families
    _buildControlPanel();

    _modelView = pictures();
    // Taken before the signals are connected, so the first camera is set directly and not through
    // _onCameraAnnounced.
    _model.setSelectedCameraId(_modelView->currentCameraId());
    connect(_modelView.get(), &RoiPictureSource::cameraChanged, this, &MultiCameraROISelector::_onCameraAnnounced);
    connect(_modelView.get(), &RoiPictureSource::pictureArrived, this, &MultiCameraROISelector::_onPicture);
    // Runs after the connections, so that a picture delivered during either call still reaches
    // _onPicture.
    _modelView->loadBackupImage();
    _modelView->initialize();

    const WyDeviceState& device = _wyDeviceBloc.state();
    // An instrument that stamps the time into its pictures gets no second stamp.
    _showTimestamp = !(device.deviceAttribute && device.deviceAttribute->showTs);
    // These copies of the last seen state are what _onDevice and _onTargets compare with, so they
    // must match what the model is given here.
    _calibrationFlag = device.isFactoryCalibrationMode;
    _deviceCamera = device.selectedCameraId;
    _model.observeDevice(device.isFactoryCalibrationMode, device.calibrationRect);
    _targets = _targetBloc.state().targets;
    _targetSelection = _targetBloc.state().selectedTargetId;
    _apply(_model.observeTargets(canvasTargets(_targetBloc.state()), _targetSelection));
    connect(&_targetBloc, &TargetBloc::stateChanged, this, &MultiCameraROISelector::_onTargets);
    connect(&_wyDeviceBloc, &WyDeviceBloc::stateChanged, this, &MultiCameraROISelector::_onDevice);
    _dependenciesChanged();
}

MultiCameraROISelector::~MultiCameraROISelector()
{
    // QObject drops connections only in its own destructor, after _model and the other members
    // here are gone. Cutting them first keeps a late signal, or one sent by dispose, from reaching
    // a half-destroyed widget.
    disconnect(&_targetBloc, nullptr, this, nullptr);
    disconnect(&_wyDeviceBloc, nullptr, this, nullptr);
    disconnect(_modelView.get(), nullptr, this, nullptr);
    _modelView->dispose();
}

void MultiCameraROISelector::_buildSingleCameraView()
{
    _single = new RoiCanvasView(_stage);
    _single->setObjectName(QStringLiteral("roiSingleView"));
    auto* gestures = new RoiGestureAdapter(_single);
    connect(gestures, &RoiGestureAdapter::started, this, [this](const CanvasGesture& g) {
        _apply(_model.start(g));
        _refresh();
    });
    connect(gestures, &RoiGestureAdapter::updated, this, [this](const CanvasGesture& g) {
        _apply(_model.update(g));
        _refresh();
    });
    connect(gestures, &RoiGestureAdapter::ended, this, [this](int pointers) {
        _apply(_model.end(pointers));
        _refresh();
    });
}

void MultiCameraROISelector::_buildTiledCameraView()
{
    _tiled = new QScrollArea(_stage);
    _tiled->setObjectName(QStringLiteral("roiTiledView"));
    _tiled->setFrameShape(QFrame::NoFrame);
    _tiled->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _tiled->setStyleSheet(QStringLiteral("#roiTiledGrid { background: rgba(0, 0, 0, 31); }"));
    // The grid paints the 12 % black itself. With a translucent-background flag it
    // painted nothing, and the room under a letterboxed picture showed whatever had
    // been there before (black on a fresh window).
    _grid = new QWidget;
    _grid->setObjectName(QStringLiteral("roiTiledGrid"));
    _grid->setAttribute(Qt::WA_StyledBackground);
    // The scroll area takes ownership of the grid, which was made without a parent. It is not set
    // to resize its widget, so _layoutTiles gives the grid its size.
    _tiled->setWidget(_grid);
    _tiled->hide();
}

void MultiCameraROISelector::_buildControlPanel()
{
    _bar = new RoiControlBar(_stage);
    connect(_bar, &RoiControlBar::viewModeToggled, this, &MultiCameraROISelector::_toggleViewMode);
    connect(_bar, &RoiControlBar::roisToggled, this, [this] {
        _model.toggleROIVisibility();
        _refresh();
    });
    connect(_bar, &RoiControlBar::timestampToggled, this, &MultiCameraROISelector::_toggleTimestampVisibility);
    connect(_bar, &RoiControlBar::saveRequested, this, &MultiCameraROISelector::_saveCanvas);
    connect(_bar, &RoiControlBar::pictureRequested, this, &MultiCameraROISelector::_pickAndSwitchImage);
    connect(_bar, &RoiControlBar::cameraChosen, this, &MultiCameraROISelector::_switchCamera);
    // The bar's place depends on its collapsed state, and _refresh computes it.
    connect(_bar, &RoiControlBar::collapsedChanged, this, &MultiCameraROISelector::_refresh);

    _zoomReset = new QToolButton(_stage);
    _zoomReset->setObjectName(QStringLiteral("roiZoomReset"));
    _zoomReset->setFixedSize(kZoomResetSide, kZoomResetSide);
    _zoomReset->setIconSize(QSize(20, 20));
    _zoomReset->setIcon(glyphIcon(Glyph::exitFullScreen, 20, Qt::white));
    _zoomReset->setFocusPolicy(Qt::NoFocus);
    _zoomReset->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0, 0, 0, 153); border: none; }"));
    _zoomReset->hide();
    connect(_zoomReset, &QToolButton::clicked, this, &MultiCameraROISelector::_normalSize);
}

void MultiCameraROISelector::_apply(const CanvasEffects& effects)
{
    // Effects are carried out in the order given; painting is left to the caller's _refresh.
    for (const CanvasEffect& effect : effects) {
        if (const auto* select = std::get_if<canvas_effect::SelectTarget>(&effect)) {
            _targetBloc.add(TargetSelected{select->id});
        } else if (const auto* move = std::get_if<canvas_effect::MoveTarget>(&effect)) {
            // The move can fail after this widget is gone, so the callback holds a guarded pointer
            // to it and the clock directly. A hidden canvas shows no message either.
            QPointer<MultiCameraROISelector> self(this);
            Clock* clock = &_services.clock();
            auto onFailure = [self, clock](const std::optional<QString>&) {
                if (self && self->isVisible())
                    showToast(self, l10n::AppL10n::of().roiMoveTargetFailed(), *clock, ToastKind::failure);
            };
            _targetBloc.add(TargetROIMoved{move->id, move->rect, std::move(onFailure)});
        } else if (const auto* transfer = std::get_if<canvas_effect::MoveTransfer>(&effect)) {
            _moveTransfer(transfer->id, transfer->rect);
        } else if (const auto* calibration = std::get_if<canvas_effect::MoveCalibration>(&effect)) {
            _wyDeviceBloc.add(CalibrationRectChanged{calibration->rect});
        } else if (std::holds_alternative<canvas_effect::RoisChanged>(effect)) {
            if (_config.onROIsChanged)
                _config.onROIsChanged(*_model.rois());
        } else if (const auto* camera = std::get_if<canvas_effect::CameraSelected>(&effect)) {
            // updateSelectedCameraId can announce a camera back at once; the flag makes
            // _onCameraAnnounced ignore that. The old value is restored instead of false, so an
            // inner _apply does not end the protection of an outer one.
            const bool was = _selectingCamera;
            _selectingCamera = true;
            _modelView->updateSelectedCameraId(camera->cameraId);
            _selectingCamera = was;
        } else if (std::holds_alternative<canvas_effect::PicturesRequested>(effect)) {
            launch(_modelView->getLatestPicture(), QStringLiteral("getLatestPicture"));
        }
    }
}

void MultiCameraROISelector::_onTargets(const TargetState& state)
{
    // Targets compare by identity, as the holder's states do: a move the instrument
    // space rounds back to the old rectangle still gives new objects, and the frame
    // snaps to what is stored.
    if (state.targets == _targets && state.selectedTargetId == _targetSelection)
        return;
    // Stored before the effects go out: these can add events to the bloc, and a state that comes
    // back during _apply is then compared with this newer one.
    _targets = state.targets;
    _targetSelection = state.selectedTargetId;
    _apply(_model.observeTargets(canvasTargets(state), state.selectedTargetId));
    _refresh();
}

void MultiCameraROISelector::_onDevice(const WyDeviceState& state)
{
    // The model hears of each state, but only a new camera in the M9 family or a change of the
    // calibration flag leads to a refresh here.
    _model.observeDevice(state.isFactoryCalibrationMode, state.calibrationRect);
    if (_config.family == RoiFamily::m9 && state.selectedCameraId != _deviceCamera) {
        _deviceCamera = state.selectedCameraId;
        _refresh();
    }
    if (state.isFactoryCalibrationMode == _calibrationFlag)
        return;
    _calibrationFlag = state.isFactoryCalibrationMode;
    debugLog(QStringLiteral("Calibration mode changed===>: ") +
             (_calibrationFlag ? QStringLiteral("true") : QStringLiteral("false")));
    _apply(_model.calibrationFlagChanged());
    _refresh();
}

void MultiCameraROISelector::_onCameraAnnounced(qint64 cameraId)
{
    // The model switched before it handed the camera over; an echo of an intermediate
    // camera (a pinned target sending the canvas back) must not reset it.
    if (_selectingCamera)
        return;
    _apply(_model.cameraAnnounced(cameraId));
    _refresh();
}

// The target keeps its own region, path and point; a frame left where it was keeps the
// stored transfer region exactly, as a move keeps the region. The holder rolls a
// refusal back by itself, without a message.
void MultiCameraROISelector::_moveTransfer(const QString& targetId, const DisplayRect& rect)
{
    // Looked up by id at this moment, as the target may have left the list since the frame was
    // drawn.
    const auto found = _targetBloc.state().find(targetId);
    if (!found)
        return;
    const Target& target = found->get();
    // Compared as display rectangles: converting a region to a rectangle and back need not give
    // the same region, so the stored one is reused when nothing moved.
    const bool unchanged = target.traRoi && roi2rect(*target.traRoi) == rect;
    const ROI region = unchanged ? *target.traRoi : roiFromRect(rect);
    _targetBloc.add(TargetUpdated{target.copyWith({.traRoi = region}), {}, {}});
}

void MultiCameraROISelector::_onPicture(const CanvasPictureRef& picture)
{
    if (!picture)
        return;
    // The M7 family holds one picture, whatever camera it names.
    const qint64 slot = _config.family == RoiFamily::m7 ? _model.selectedCameraId() : picture->cameraId();
    // With camera 1 selected, an M7 picture that names camera 2 is stored under 1, where _refresh
    // looks for it; in the other families it goes under 2 and waits until that camera is shown.
    _images[slot] = picture;
    _model.setPictureSize(slot, QSizeF(picture->size()));
    _refresh();
}

void MultiCameraROISelector::_dependenciesChanged()
{
    _apply(_model.resync());
    _wyDeviceBloc.add(LoadHistoryImage{});
    _refresh();
}

void MultiCameraROISelector::setCameraIds(const QList<qint64>& cameraIds)
{
    // The camera list can change only in the base family; an equal list causes no work.
    if (cameraIds == _config.cameraIds || _config.family != RoiFamily::base)
        return;
    _config.cameraIds = cameraIds;
    _apply(_model.cameraIdsChanged(cameraIds));
    _refresh();
}

void MultiCameraROISelector::setCruise(CruiseChoice cruise)
{
    _config.cruise = cruise;
    _apply(_model.setCruise(cruise));
    _refresh();
}

void MultiCameraROISelector::setPreferredSize(double width, double height)
{
    // These are only wishes: the widget keeps its size, while _refresh derives the single view's
    // box and the tiles' aspect from them.
    _config.width = width;
    _config.height = height;
    _refresh();
}

void MultiCameraROISelector::_switchCamera(qint64 cameraId)
{
    _apply(_model.switchCamera(cameraId));
    _refresh();
}

void MultiCameraROISelector::_toggleViewMode()
{
    // The motorised families have no tiles, so their view mode stays as it is.
    if (_config.family != RoiFamily::base)
        return;
    _model.toggleViewMode();
    _refresh();
}

void MultiCameraROISelector::_toggleTimestampVisibility()
{
    _showTimestamp = !_showTimestamp;
    _refresh();
}

void MultiCameraROISelector::_normalSize()
{
    _model.normalSize();
    _refresh();
}

void MultiCameraROISelector::_pickAndSwitchImage()
{
    launch(_modelView->getLatestPicture(), QStringLiteral("getLatestPicture"));
}

void MultiCameraROISelector::_saveCanvas()
{
    RoiCanvasView* layer = _model.viewMode() == ViewMode::single ? _single : nullptr;
    std::optional<QImage> capture = captureCanvas(layer);
    if (!capture) {
        showToast(this, l10n::AppL10n::of().roiSaveImageFailed(QString::fromLatin1(kNoImageData)), _services.clock(),
                  ToastKind::failure);
        return;
    }
    // The picture and the device id are taken now, so a later picture or state does not alter what
    // is stored.
    launch(_storeCapture(this, _services, std::move(*capture), _wyDeviceBloc.state().deviceId),
           QStringLiteral("Save Image"));
}

// Encoded and written on the picture writer's thread; the message shows when it is
// done, while the canvas is still there.
QCoro::Task<> MultiCameraROISelector::_storeCapture(QPointer<MultiCameraROISelector> self, AppServices& services,
                                                    QImage capture, QString deviceId)
{
    // Works from its arguments and not from members, as the widget can be gone before the write
    // ends; services is held by reference and has to outlive the task.
    const auto& texts = l10n::AppL10n::of();
    Clock& clock = services.clock();
    // Read before the write starts, so the time given to the writer does not include the encoding.
    const qint64 ms = clock.nowMs();
    QString message;
    bool stored = false;
    try {
        const QString path = co_await services.pictureWriter().writeCanvas(std::move(capture), std::move(deviceId), ms);
        message = texts.roiImageSavedTo(path);
        stored = true;
    } catch (const PictureWriteError& e) {
        // Only a write error becomes a message; another exception leaves the task for launch to
        // deal with.
        message = texts.roiSaveImageFailed(QString::fromUtf8(e.what()));
    }
    if (self)
        showToast(self, message, clock, stored ? ToastKind::success : ToastKind::failure);
}

// Columns clamp(ceil(sqrt(n)), 1, 3), cells in the preferred size's aspect per column,
// each picture area one column by one row of the space, fitted to its picture.
void MultiCameraROISelector::_layoutTiles()
{
    const QList<qint64>& ids = _config.cameraIds;
    // Tiles of cameras no longer listed go first. erase returns the next valid iterator, so the
    // loop steps on by itself only when a tile stays.
    for (auto it = _tiles.begin(); it != _tiles.end();) {
        if (ids.contains(it->first)) {
            ++it;
            continue;
        }
        delete it->second;
        it = _tiles.erase(it);
    }
    const int columns = RoiCanvasModel::tiledColumns(ids.size());
    const int rows = std::max(1, RoiCanvasModel::tiledRows(ids.size()));
    const double availableWidth = _tiled->viewport()->width();
    const double availableHeight = _tiled->viewport()->height();
    const double cellWidth = availableWidth / columns;
    // Preferred 900 by 600 with two columns gives an aspect of 450 / 600 = 0.75; in a viewport 800
    // wide a cell is 400 wide and 533.3 high, and two rows need a grid 1067 high.
    const double aspect = (_config.width / columns) / _config.height;
    // An aspect of zero, from a preferred width of zero, gives square cells instead of a division
    // by zero.
    const double cellHeight = aspect > 0 ? cellWidth / aspect : cellWidth;
    // At least the whole space, which it paints.
    _grid->resize(static_cast<int>(availableWidth),
                  std::max(static_cast<int>(availableHeight), static_cast<int>(std::ceil(cellHeight * rows))));

    for (qsizetype i = 0; i < ids.size(); ++i) {
        const qint64 id = ids[i];
        // A reference into the map: a new id inserts a null entry, and the assignment below fills
        // it, so tiles survive from one layout to the next.
        RoiCameraTile*& tile = _tiles[id];
        if (!tile) {
            tile = new RoiCameraTile(id, _grid);
            connect(tile, &RoiCameraTile::tapped, this, &MultiCameraROISelector::_switchCamera);
            connect(tile, &RoiCameraTile::doubleTapped, this, [this](qint64 camera) {
                _apply(_model.switchCamera(camera));
                _model.setViewMode(ViewMode::single);
                _refresh();
            });
            // A child added to a parent that is already visible stays hidden until it is shown.
            tile->show();
        }
        // Filled row by row: with three columns, index 5 goes to column 2 of row 1.
        const int column = static_cast<int>(i % columns);
        const int row = static_cast<int>(i / columns);
        tile->setGeometry(static_cast<int>(column * cellWidth), static_cast<int>(row * cellHeight),
                          static_cast<int>(cellWidth), static_cast<int>(cellHeight));
        const CanvasPictureRef picture = _picture(id);
        const auto size = picture ? std::optional<QSizeF>(QSizeF(picture->size())) : std::nullopt;
        tile->setArea(RoiCanvasModel::fitToAspect(QSizeF(availableWidth / columns, availableHeight / rows), size));
        std::optional<ROIPainter> painter;
        if (picture) {
            const QSizeF shown(tile->view()->size());
            // size has a value here because picture is set. The frames go into a list of their
            // own, which the painter shares.
            painter = ROIPainter(picture, RoiCanvasModel::calculateImageDisplayRect(shown, *size),
                                 std::make_shared<const RegionList>(_model.tileFrames(id)), _model.showROIs(),
                                 _showTimestamp, picture->timestamp(), _model.tileSelectedRect(id));
        }
        tile->present(painter, id == _model.selectedCameraId());
    }
}

CanvasPictureRef MultiCameraROISelector::_picture(qint64 cameraId) const
{
    // Null until a picture has arrived for the camera; callers test for it. find is used so that a
    // lookup adds no entry.
    const auto found = _images.find(cameraId);
    return found == _images.end() ? nullptr : found->second;
}

void MultiCameraROISelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _refresh();
}

void MultiCameraROISelector::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        _bar->retranslate();
        for (auto& [id, tile] : _tiles)
            tile->retranslate();
        _dependenciesChanged();
    }
}

void MultiCameraROISelector::_refresh()
{
    // The stage has no layout, so each refresh fits it to the widget and places its children by
    // hand.
    _stage->setGeometry(rect());
    const QSizeF available(width(), height());
    const bool single = _model.viewMode() == ViewMode::single;
    const qint64 camera = _model.selectedCameraId();
    const CanvasPictureRef picture = _picture(camera);
    const auto pictureSize = picture ? std::optional<QSizeF>(QSizeF(picture->size())) : std::nullopt;

    // Single view: laid out even while hidden, so Save Image and the model agree.
    const QSizeF box = RoiCanvasModel::singleViewBox(QSizeF(_config.width, _config.height), available, pictureSize);
    // Whole pixels, rounded down, and the model is given this same size, so its coordinates match
    // the widget's. A box 640.5 wide in a width of 1000 becomes 640 with its left edge at 180.
    const QSize boxPx(static_cast<int>(std::floor(box.width())), static_cast<int>(std::floor(box.height())));
    _single->setGeometry((width() - boxPx.width()) / 2, (height() - boxPx.height()) / 2, boxPx.width(), boxPx.height());
    _model.setBox(QSizeF(boxPx));
    std::optional<QDateTime> time = picture ? std::optional<QDateTime>(picture->timestamp()) : std::nullopt;
    _single->setPainter(ROIPainter(picture, _model.imageDisplayRect(), _model.rois(), _model.showROIs(), _showTimestamp,
                                   time, _model.selectedRect()));
    _single->setVisible(single);
    _tiled->setVisible(!single);
    _tiled->setGeometry(rect());
    // Done after _tiled has its geometry, because the layout reads the viewport's size.
    if (!single)
        _layoutTiles();

    RoiControlBar::Shown shown;
    const bool motorised = _config.family != RoiFamily::base;
    // The M7 family gets an empty list, so its bar has no cameras to choose from.
    shown.cameraIds = _config.family == RoiFamily::m7 ? QList<qint64>{} : _config.cameraIds;
    // The M9 tags follow the instrument state, which takes the switch a moment later.
    shown.selectedCameraId = _config.family == RoiFamily::m9 ? _deviceCamera : camera;
    shown.offerTiles = !motorised;
    shown.viewMode = _model.viewMode();
    shown.showROIs = _model.showROIs();
    shown.showTimestamp = _showTimestamp;
    _bar->present(shown);
    // The bar keeps its full height in both states. Collapsed, it moves down by the row's height,
    // so that only kGripHeight of it stays inside the stage and the rest is clipped.
    const int barTop = height() - RoiControlBar::kGripHeight - (_bar->collapsed() ? 0 : RoiControlBar::kRowHeight);
    _bar->setGeometry(0, barTop, width(), RoiControlBar::kGripHeight + RoiControlBar::kRowHeight);
    _bar->raise();

    _zoomReset->setVisible(_model.scale() > 1);
    _zoomReset->move(width() - kZoomResetSide, 0);
    _zoomReset->raise();
}

}  // namespace client
