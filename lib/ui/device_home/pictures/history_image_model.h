#pragma once

// The state and rules of the history-picture panel, without its widgets: every
// picture the instrument pushes (decoded once, off the UI thread, by the stream's
// decoder) is stored as a file of its camera, added to that camera's shot list and,
// for the selected camera, shown as decoded; the shot of the selected camera at or
// after the selected time is read and decoded off the UI thread and shown; stepping,
// day and shot picks move the selected time; the cruise filter and the two switches
// decide which target frames are drawn.
//
// The holders, the live stream, the RPC client, the picture writer and the clock
// belong to the instrument's page and outlive the model. A camera folder is listed
// at most once per model; received pictures extend the lists in place. Several loads
// may run at once: only one whose choice is still current when it ends shows its
// picture. Work under way when the model goes ends without touching it, except that
// a picture being saved is still written and reported to the instrument holder.
// Every failure is written to the debug log; none reaches the user. UI thread only.

#include "model/cruise_point_map.h"
#include "ui/components/roi_selector/canvas_picture.h"
#include "ui/device_home/pictures/shot_times.h"
#include "view_models/roi_canvas_model.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <set>

namespace client {

class Clock;
class PictureFileWriter;
class TargetBloc;
class WebSocketMessageStream;
class WyApiClient;
class WyDeviceBloc;
struct PushedPicture;
struct Target;
struct TargetState;
struct WyDeviceState;

// The cruise paths and points offered for one camera, each ascending and distinct.
struct CruiseFilterOptions final {
    QList<qint64> pathIds;
    QList<qint64> pointIds;
    bool operator==(const CruiseFilterOptions&) const = default;
};

class HistoryImageModel final : public QObject {
    Q_OBJECT
public:
    // Where the frame of a target seen from another cruise point goes when it has no
    // transition region.
    static constexpr DisplayRect kTransitionFallback{245, 165, 395, 315};

    struct Links {
        WebSocketMessageStream& messages;  // WebSocketBloc::messageStream()
        WyDeviceBloc& device;
        TargetBloc& targets;
        WyApiClient& api;
        PictureFileWriter& writer;
        Clock& clock;                            // the first selected time, receipt times
        QString assetRoot = QStringLiteral(":");  // holds "assets/images/sample_image.jpg"
    };

    explicit HistoryImageModel(Links links, QObject* parent = nullptr);
    ~HistoryImageModel() override;

    // Starts the first load, or the sample picture when the camera has no shot.
    void start();

    [[nodiscard]] qint64 selectedMs() const { return _selectedMs; }
    [[nodiscard]] QDateTime selectedTime() const { return QDateTime::fromMSecsSinceEpoch(_selectedMs, Qt::LocalTime); }
    // None: the empty state.
    [[nodiscard]] const CanvasPictureRef& picture() const { return _picture; }
    [[nodiscard]] bool showTargets() const { return _showTargets; }
    [[nodiscard]] bool showTimestamp() const { return _showTimestamp; }
    [[nodiscard]] const CruiseSelectionValue& cruiseSelection() const { return _cruise; }
    [[nodiscard]] qint64 selectedCamera() const;
    [[nodiscard]] QString model() const;
    [[nodiscard]] bool isRotatableModel() const;
    [[nodiscard]] QList<int> availableMotors() const;

    // The camera's list as known now: empty before its folder was read.
    [[nodiscard]] const ShotTimes& shotTimes(qint64 cameraId) const;
    // Reads the camera's folder the first time (even when that fails); resolves to
    // the list. Throws ShotFolderError or PathError.
    [[nodiscard]] QCoro::Task<ShotTimes> getCameraImageHistory(qint64 cameraId);

    // Shows the shot the selected time chooses for the selected camera.
    [[nodiscard]] QCoro::Task<> updateImage();
    // Sets the selected time and starts updateImage().
    void setDateTime(qint64 ms);
    // To the shot before or after the one the selected time chooses; nothing at the ends.
    [[nodiscard]] QCoro::Task<> stepPrevious();
    [[nodiscard]] QCoro::Task<> stepNext();
    // The first shot at or after the day's local midnight, or the newest.
    void pickDay(QDate day);

    void toggleTargets();
    void toggleTimestamp();
    void setCruiseSelection(const CruiseSelectionValue& value);
    // Asks for the selected camera's latest picture without waiting.
    void requestImage();

    // The frames drawn on the picture, in the target holder's order.
    [[nodiscard]] RegionList frames() const;
    [[nodiscard]] bool targetMatchesCruiseFilter(const Target& target) const;
    [[nodiscard]] static CruiseFilterOptions buildCruiseFilterOptions(const TargetState& targets, qint64 cameraId,
                                                                      std::optional<qint64> pathId);

Q_SIGNALS:
    void pictureChanged();
    // The selected time, a switch or the cruise selection changed.
    void selectionChanged();
    // The instrument's or the targets' state changed: frames and cameras may differ.
    void sourcesChanged();

private:
    QCoro::Task<> _step(int direction);
    void _onDeviceState(const WyDeviceState& state);
    [[nodiscard]] QCoro::Task<> _processImageData(PushedPicture picture);
    [[nodiscard]] QCoro::Task<> _loadSampleImage();
    void _syncCruiseFilterSelection(const TargetState& targets, qint64 cameraId);
    void _addShot(qint64 cameraId, qint64 ms);
    [[nodiscard]] std::optional<qint64> _choice(qint64 cameraId) const;
    void _showShot(qint64 cameraId, qint64 ms, QImage image);
    void _show(CanvasPictureRef picture);

    Links _links;
    qint64 _selectedMs;
    qint64 _lastCamera;
    CanvasPictureRef _picture;
    bool _showTargets = true;
    bool _showTimestamp = true;
    CruiseSelectionValue _cruise;
    std::map<qint64, ShotTimes> _cache;
    std::set<qint64> _scanned;
    QMetaObject::Connection _deviceSubscription;
};

}  // namespace client
