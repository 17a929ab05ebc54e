#pragma once

// The marker state of a project's data tab: the marks as the last load gave them,
// the two kind filters, and the drag rule. A drag moves an entry in place and keeps
// where it started; when it ends, a move under kMarkerCommitDistance displayed
// pixels snaps back and writes nothing, a longer one is written once.
//
// A reload asked for while a load runs is remembered and runs once more when that
// load ends, so a change made meanwhile (a bind, a project reload) is never missed.
// Every finished load replaces the list as a whole and forgets the drag origins: a
// drag that goes on records a new origin from the reloaded list.
//
// Widget-free: the tab redraws on changed() and shows toastRequested() texts as
// plain toasts. UI thread; the client outlives the model.

#include "cloud/model/entity_id.h"
#include "view_models/office/floor_plan_marks.h"

#include <QList>
#include <QMap>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {
class ThingsboardClient;
}  // namespace cloud

namespace client {

class DataTabMarks final : public QObject {
    Q_OBJECT
public:
    explicit DataTabMarks(cloud::ThingsboardClient& client, QObject* parent = nullptr);

    [[nodiscard]] const QList<FloorPlanMarkerWithInfo>& marks() const { return _marks; }
    [[nodiscard]] const QMap<int, FloorPlanMarker>& dragOrigins() const { return _dragOrigins; }
    [[nodiscard]] bool isLoading() const { return _isLoadingMarks; }
    [[nodiscard]] bool devicesShown() const { return _devicesShown; }
    [[nodiscard]] bool pointsShown() const { return _pointsShown; }
    // Every mark of that kind, hidden ones too.
    [[nodiscard]] int deviceCount() const;
    [[nodiscard]] int pointCount() const;
    // Shown by the filters: devices and points by their switch, any other kind always.
    [[nodiscard]] bool isVisible(const FloorPlanMarker& marker) const;

    void toggleDevices();
    void togglePoints();

    // Loads the project's marks; while a load runs, the newest id is kept for one more
    // load after it. A failed listing empties the list and tells "Failed to load
    // markers".
    QCoro::Task<> loadMarks(cloud::AssetId projectId);

    // A drag moved the entry at `index` to `moved` (outside the list: ignored).
    void updateMark(int index, const FloorPlanMarkerWithInfo& moved);
    // The drag of `index` ended on a picture shown `width` × `height` pixels: the
    // position to write, or none (no drag, a short one put back, or a kind whose
    // position is not stored).
    [[nodiscard]] std::optional<FloorPlanMarker> commitMark(int index, double width, double height);
    // Writes the position as the entity's SERVER_SCOPE `floorPlanMarker`, unrounded.
    // A refused or failed write tells "Failed to save marker: <why>"; the mark stays
    // where it was dropped.
    QCoro::Task<> saveMarkerPosition(FloorPlanMarker marker);

Q_SIGNALS:
    void changed();
    void toastRequested(const QString& text);
    // A load finished and its list is shown.
    void marksLoaded();

private:
    cloud::ThingsboardClient& _client;
    QList<FloorPlanMarkerWithInfo> _marks;
    QMap<int, FloorPlanMarker> _dragOrigins;
    bool _isLoadingMarks = false;
    std::optional<cloud::AssetId> _pendingReload;
    bool _devicesShown = false;
    bool _pointsShown = true;
};

}  // namespace client
