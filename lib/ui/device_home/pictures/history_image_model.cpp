/*
 * Chooses and loads the picture that belongs to a movable selected time, with folder listing and
 * file decoding on worker threads. Folder scans and pushed pictures feed a list of shot times per
 * camera, from which the selected time picks one entry. A new time, a step or a camera switch runs
 * updateImage(), while a pushed picture is stored and then goes straight to _showShot(). Both ways
 * end in _show(), which announces the picture. The model can be deleted or its selection moved
 * during a co_await, so a guarded pointer is tested before members are used again.
 */
#include "ui/device_home/pictures/history_image_model.h"

#include "ui/device_home/pictures/later_turn.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "model/device_capabilities.h"
#include "services/latest_picture.h"
#include "services/picture_file_writer.h"
#include "services/picture_message_decoder.h"
#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/starter/asset_store.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace client {
namespace {

// These tags go into each CanvasPicture and tell a camera's own shots from the bundled sample.
const QString kHistorySource = QStringLiteral("history");
const QString kSampleSource = QStringLiteral("default");

// What the listing worker hands back. A failure travels as text and is thrown again on the UI
// side; an empty error means success, even with no times.
struct Listing {
    ShotTimes times;
    QString error;
};

// The same arrangement for a decoded file: either an image or a non-empty error.
struct Decoded {
    QImage image;
    QString error;
};

// Off the UI thread: the first frame of the file's picture, or why there is none.
Decoded readPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    QImageReader reader(&file);
    QImage image = reader.read();
    if (image.isNull())
        return {{}, QStringLiteral("cannot decode %1: %2").arg(path, reader.errorString())};
    return {std::move(image), {}};
}

// Taken by value because QBuffer needs a modifiable array that lives as long as the reader. Unlike
// readPicture() it throws, since its caller runs it directly inside a try block.
QImage decodeFirstFrame(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("the sample picture does not decode: " + reader.errorString().toStdString());
    return image;
}

QString errorText(const std::exception& e)
{
    return describeError(e);
}

}  // namespace

// _links is initialised first, and the clock and device are then read from it, as the parameter
// has been moved from. Starting at the current time selects the newest shot when all shots are
// older. Seeding the last camera keeps the first state change from looking like a camera switch.
HistoryImageModel::HistoryImageModel(Links links, QObject* parent)
    : QObject(parent),
      _links(std::move(links)),
      _selectedMs(_links.clock.nowMs()),
      _lastCamera(_links.device.state().selectedCameraId)
{
    // Decoded once for every listener of the stream, off the UI thread.
    PictureMessageDecoder& decoder = PictureMessageDecoder::of(_links.messages);
    connect(&decoder, &PictureMessageDecoder::pictureDecoded, this, [this](const PushedPicture& picture) {
        launch(_processImageData(picture), QStringLiteral("HistoryImage._processImageData"));
    });
    connect(&decoder, &PictureMessageDecoder::pictureFailed, this,
            [](qint64, const QString& error) { debugLog(QStringLiteral("处理图片数据时出错: ") + error); });
    _deviceSubscription = connect(&_links.device, &WyDeviceBloc::stateChanged, this,
                                  [this](const WyDeviceState& state) { _onDeviceState(state); });
    connect(&_links.targets, &TargetBloc::stateChanged, this, [this] { Q_EMIT sourcesChanged(); });
}

HistoryImageModel::~HistoryImageModel()
{
    // Cut before the members are destroyed; QObject's own clean-up would come only after them.
    disconnect(_deviceSubscription);
}

void HistoryImageModel::start()
{
    launch(_loadSampleImage(), QStringLiteral("HistoryImage._loadSampleImage"));
}

qint64 HistoryImageModel::selectedCamera() const
{
    return _links.device.state().selectedCameraId;
}

QString HistoryImageModel::model() const
{
    // Without an attribute the name is empty, and the rotatable and motor lookups are then made
    // with that empty name.
    const auto& attribute = _links.device.state().deviceAttribute;
    return attribute ? attribute->model : QString();
}

bool HistoryImageModel::isRotatableModel() const
{
    return DeviceSpec::checkRotatable(model());
}

QList<int> HistoryImageModel::availableMotors() const
{
    const std::vector<int> motors = DeviceSpec::getAvailableMotors(model());
    return QList<int>(motors.begin(), motors.end());
}

const ShotTimes& HistoryImageModel::shotTimes(qint64 cameraId) const
{
    // Gives unknown cameras an empty list to refer to without adding a cache entry. For known ones
    // the reference points into the cache, so its contents change as shots are merged.
    static const ShotTimes kNone;
    const auto found = _cache.find(cameraId);
    return found == _cache.end() ? kNone : found->second;
}

QCoro::Task<ShotTimes> HistoryImageModel::getCameraImageHistory(qint64 cameraId)
{
    // A call made while the first read is still running also returns here, with the list as it
    // stands.
    if (_scanned.contains(cameraId))
        co_return shotTimes(cameraId);
    // Marked first: a folder is read once per panel, even when the read fails.
    _scanned.insert(cameraId);
    _cache[cameraId];
    const QPointer<HistoryImageModel> self(this);
    // Worked out before the worker starts, so the worker holds only a string and never touches the
    // model.
    const QString folder = _links.writer.paths().getCameraImagePath(_links.device.state().deviceId, cameraId);
    QFuture<Listing> listing = QtConcurrent::run([folder] {
        try {
            return Listing{listShotTimes(folder), {}};
        } catch (const std::exception& e) {
            return Listing{{}, errorText(e)};
        }
    });
    Listing listed = co_await listing;
    co_await laterTurn();
    // The model may have gone during either await, so this test must come before the cache is
    // used.
    if (!self)
        throw Cancelled();
    if (!listed.error.isEmpty())
        throw ShotFolderError(listed.error.toStdString());
    // Merged rather than assigned, because pictures received during the read have already been
    // added to this entry.
    mergeShotTimes(_cache[cameraId], listed.times);
    co_return shotTimes(cameraId);
}

// With shots at 1000, 2000 and 3000, a selected time of 1500 chooses 2000 and one of 3500 chooses
// 3000, the newest. An empty list chooses nothing.
std::optional<qint64> HistoryImageModel::_choice(qint64 cameraId) const
{
    const ShotTimes& list = shotTimes(cameraId);
    const qsizetype i = shotIndexFor(list, _selectedMs);
    return i < 0 ? std::nullopt : std::optional<qint64>(list[static_cast<size_t>(i)]);
}

QCoro::Task<> HistoryImageModel::updateImage()
{
    const QPointer<HistoryImageModel> self(this);
    // Fixed for the whole load; current() later compares it with the camera selected by then.
    const qint64 camera = selectedCamera();
    try {
        (void)co_await getCameraImageHistory(camera);
        if (!self)
            co_return;
        const std::optional<qint64> chosen = _choice(camera);
        // A camera without shots clears the picture, so the previous camera's picture does not
        // stay on screen.
        if (!chosen) {
            debugLog(QStringLiteral("更新图片失败: 没有历史图片"));
            _show(nullptr);
            co_return;
        }
        // Compares times, not positions: a received picture may have re-sorted the list.
        const auto current = [self, camera, chosen] {
            // Say 3000 was chosen from 1000 and 3000. If a shot at 500 is merged meanwhile, 3000
            // moves from position 1 to 2 but is still the choice, so the load goes on.
            return self && self->selectedCamera() == camera && self->_choice(camera) == chosen;
        };
        if (!current())
            co_return;
        const QString path = _links.writer.picturePath(_links.device.state().deviceId, camera, *chosen);
        QFuture<Decoded> reading = QtConcurrent::run([path] { return readPicture(path); });
        Decoded decoded = co_await reading;
        co_await laterTurn();
        // Tested before the error, so a load that is no longer wanted ends silently even if its
        // file could not be read.
        if (!current())
            co_return;
        if (!decoded.error.isEmpty())
            throw std::runtime_error(decoded.error.toStdString());
        // Also moves the selected time onto the shot's exact time.
        _showShot(camera, *chosen, std::move(decoded.image));
    } catch (const Cancelled&) {
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("更新图片失败: ") + errorText(e));
    }
}

QCoro::Task<> HistoryImageModel::_loadSampleImage()
{
    const QPointer<HistoryImageModel> self(this);
    // updateImage() logs its own failures, so the sample is reached after a failed load as well as
    // for an empty folder.
    co_await updateImage();
    // A picture pushed during the wait also counts, and the sample must not replace it.
    if (!self || _picture)
        co_return;
    try {
        const shell::AssetStore assets(_links.assetRoot);
        QImage image = decodeFirstFrame(assets.loadBytes(QString::fromLatin1(WyDeviceState::kSamplePicture)));
        if (!_picture)
            _show(std::make_shared<const CanvasPicture>(std::move(image), selectedCamera(), kSampleSource,
                                                        selectedTime()));
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("加载示例图片失败: ") + errorText(e));
    }
}

void HistoryImageModel::setDateTime(qint64 ms)
{
    // The signal goes out before the load, so the controls show the picked time at once. When the
    // load ends, _showShot() moves the time on to that of the shot found.
    _selectedMs = ms;
    Q_EMIT selectionChanged();
    launch(updateImage(), QStringLiteral("HistoryImage.updateImage"));
}

QCoro::Task<> HistoryImageModel::stepPrevious()
{
    return _step(-1);
}

QCoro::Task<> HistoryImageModel::stepNext()
{
    return _step(1);
}

QCoro::Task<> HistoryImageModel::_step(int direction)
{
    const QPointer<HistoryImageModel> self(this);
    const qint64 camera = selectedCamera();
    (void)co_await getCameraImageHistory(camera);
    if (!self)
        co_return;
    // Fetched after the await together with the index, so shots that arrived in the meantime are
    // counted.
    const ShotTimes& list = shotTimes(camera);
    const qsizetype i = shotIndexFor(list, _selectedMs);
    // An empty list has nothing to step to; stepping stops at the ends.
    if (i < 0)
        co_return;
    // Steps start from the chosen shot, not from the bare time. With shots at 1000, 2000 and 3000
    // and a time of 1500, the chosen index is 1, so previous goes to 1000 and next to 3000.
    const qsizetype next = i + direction;
    if (next >= 0 && next < static_cast<qsizetype>(list.size()))
        setDateTime(list[static_cast<size_t>(next)]);
}

void HistoryImageModel::pickDay(QDate day)
{
    setDateTime(localMidnightMs(day));
}

void HistoryImageModel::toggleTargets()
{
    _showTargets = !_showTargets;
    Q_EMIT selectionChanged();
}

void HistoryImageModel::toggleTimestamp()
{
    _showTimestamp = !_showTimestamp;
    Q_EMIT selectionChanged();
}

void HistoryImageModel::setCruiseSelection(const CruiseSelectionValue& value)
{
    // Stops the echo when the filter widget is set from selectionChanged and reports the same
    // value back.
    if (_cruise == value)
        return;
    _cruise = value;
    Q_EMIT selectionChanged();
}

void HistoryImageModel::requestImage()
{
    launch(getLatestPicture(_links.api, static_cast<int>(selectedCamera())), QStringLiteral("getLatestPicture"));
    debugLog(QStringLiteral("成功请求获取最新图片"));
}

RegionList HistoryImageModel::frames() const
{
    RegionList frames;
    const qint64 camera = selectedCamera();
    for (const auto& target : _links.targets.state().targets) {
        if (target->cameraId != camera || !targetMatchesCruiseFilter(*target))
            continue;
        // With point 4 selected, a target at point 4 keeps this rectangle, while one at point 2
        // gets its transition region or the fallback. With no point selected the rectangle stays
        // as it is.
        DisplayRect rect = roi2rect(target->roi);
        // A target seen from another point of the path sits where the transition puts it.
        if (_cruise.pointId && target->cruisingPoint != _cruise.pointId)
            rect = target->traRoi ? roi2rect(*target->traRoi) : kTransitionFallback;
        frames.push_back(RegionEntry{rect, target->targetId, target->targetId});
    }
    return frames;
}

// On a rotatable model no point means no frames, and a point without a path lets every target
// through. With path 1 and point 4, a target on path 1 at point 4 passes, as does one on path 1 at
// point 2 whose relation lists 4; a target on path 2 fails even at point 4.
bool HistoryImageModel::targetMatchesCruiseFilter(const Target& target) const
{
    if (!isRotatableModel())
        return true;
    if (!_cruise.pointId)
        return false;
    if (!_cruise.pathId)
        return true;
    if (target.cruisingPath != _cruise.pathId)
        return false;
    if (target.cruisingPoint == _cruise.pointId)
        return true;
    const auto& relation = target.transitionRelation;
    return relation && std::find(relation->begin(), relation->end(), *_cruise.pointId) != relation->end();
}

CruiseFilterOptions HistoryImageModel::buildCruiseFilterOptions(const TargetState& targets, qint64 cameraId,
                                                                std::optional<qint64> pathId)
{
    // The sets give the ascending order and drop duplicates. A target on the given path at point 3
    // with relation 5, 3 yields points 3 and 5.
    std::set<qint64> paths;
    std::set<qint64> points;
    for (const auto& target : targets.targets) {
        if (target->cameraId != cameraId)
            continue;
        if (target->cruisingPath)
            paths.insert(*target->cruisingPath);
        // Paths are collected from all of the camera's targets, but points only from those on the
        // given path, so without a path there are no points.
        if (!pathId || target->cruisingPath != pathId)
            continue;
        if (target->cruisingPoint)
            points.insert(*target->cruisingPoint);
        if (target->transitionRelation)
            points.insert(target->transitionRelation->begin(), target->transitionRelation->end());
    }
    return {QList<qint64>(paths.begin(), paths.end()), QList<qint64>(points.begin(), points.end())};
}

void HistoryImageModel::_syncCruiseFilterSelection(const TargetState& targets, qint64 cameraId)
{
    CruiseSelectionValue next = _cruise;
    // The path is checked first: if the camera lacks it, the point goes with it. If the path
    // holds, only a point missing from that path is dropped.
    if (next.pathId && !buildCruiseFilterOptions(targets, cameraId, next.pathId).pathIds.contains(*next.pathId))
        next = {};
    if (next.pointId && !buildCruiseFilterOptions(targets, cameraId, next.pathId).pointIds.contains(*next.pointId))
        next.pointId.reset();
    setCruiseSelection(next);
}

void HistoryImageModel::_onDeviceState(const WyDeviceState& state)
{
    if (state.selectedCameraId != _lastCamera) {
        // The selected time is left alone on a camera switch, so the new camera shows its own shot
        // for the same moment.
        _lastCamera = state.selectedCameraId;
        debugLog(QStringLiteral("监听到切换摄像头事件"));
        launch(updateImage(), QStringLiteral("HistoryImage.updateImage"));
        _syncCruiseFilterSelection(_links.targets.state(), state.selectedCameraId);
    }
    Q_EMIT sourcesChanged();
}

QCoro::Task<> HistoryImageModel::_processImageData(PushedPicture picture)
{
    const QPointer<HistoryImageModel> self(this);
    const qint64 camera = picture.cameraId;
    // One receipt time serves as the stored picture's time, its list entry and the selected time,
    // so all three agree.
    const qint64 ms = _links.clock.nowMs();
    const std::optional<QString> path =
        co_await storePushedPicture(_links.writer, _links.device, camera, ms, std::move(picture.bytes));
    // A picture that was not stored is neither listed nor shown.
    if (!path || !self)
        co_return;
    self->_addShot(camera, ms);
    // Shown from the decoded picture: the file just written is not read back.
    if (camera == self->selectedCamera())
        self->_showShot(camera, ms, std::move(picture.image));
}

void HistoryImageModel::_addShot(qint64 cameraId, qint64 ms)
{
    ShotTimes one{ms};
    // Creates the entry if the camera's folder has not been read yet. _scanned is left unchanged,
    // so that folder is still read when first asked for.
    mergeShotTimes(_cache[cameraId], one);
}

// Loads under way for another time are dropped when they end: the selected time
// chooses this shot now.
void HistoryImageModel::_showShot(qint64 cameraId, qint64 ms, QImage image)
{
    // Set before _show(), so that listeners to pictureChanged already read the time that matches
    // the picture.
    _selectedMs = ms;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    _show(std::make_shared<const CanvasPicture>(std::move(image), cameraId, kHistorySource, time));
    Q_EMIT selectionChanged();
}

void HistoryImageModel::_show(CanvasPictureRef picture)
{
    // Going from empty to empty is not announced; setting or clearing a picture is.
    if (!picture && !_picture)
        return;
    _picture = std::move(picture);
    Q_EMIT pictureChanged();
}

}  // namespace client
