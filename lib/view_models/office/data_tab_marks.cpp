/*
 * Keeps the marks of a project's floor plan and takes a drag from its first move to the stored
 * position. loadMarks fills the list, updateMark moves an entry while remembering its origin,
 * commitMark judges the finished drag, and the marker it returns is the one to pass to
 * saveMarkerPosition. The two coroutines hold a LifeGuard, because the object may be destroyed
 * while they wait; they test it before they touch members or emit signals afterwards.
 */
#include "view_models/office/data_tab_marks.h"

#include "base/async.h"
#include "base/json.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "base/user_text.h"
#include "cloud/service/attribute_service.h"
#include "cloud/thingsboard_client.h"

namespace client {

DataTabMarks::DataTabMarks(cloud::ThingsboardClient& client, QObject* parent) : QObject(parent), _client(client) {}

int DataTabMarks::deviceCount() const
{
    return int(std::count_if(_marks.begin(), _marks.end(), [](const FloorPlanMarkerWithInfo& mark) {
        return mark.marker.id.entityType() == cloud::EntityType::DEVICE;
    }));
}

int DataTabMarks::pointCount() const
{
    return int(std::count_if(_marks.begin(), _marks.end(), [](const FloorPlanMarkerWithInfo& mark) {
        return mark.marker.id.entityType() == cloud::EntityType::ASSET;
    }));
}

bool DataTabMarks::isVisible(const FloorPlanMarker& marker) const
{
    switch (marker.id.entityType()) {
    case cloud::EntityType::DEVICE:
        return _devicesShown;
    case cloud::EntityType::ASSET:
        return _pointsShown;
    default:
        return true;
    }
}

void DataTabMarks::toggleDevices()
{
    _devicesShown = !_devicesShown;
    Q_EMIT changed();
}

void DataTabMarks::togglePoints()
{
    _pointsShown = !_pointsShown;
    Q_EMIT changed();
}

QCoro::Task<> DataTabMarks::loadMarks(cloud::AssetId projectId)
{
    // Only one load runs at a time. A call made meanwhile returns at once, without waiting for its
    // marks, and a later id replaces an earlier one: with A loading, requests for B and then C
    // lead to a single further load, of C.
    if (_isLoadingMarks) {
        _pendingReload = projectId;
        co_return;
    }
    const LifeGuard guard(this);
    std::optional<cloud::AssetId> next = projectId;
    while (next) {
        // Taking the id leaves next empty, so the loop ends unless a pending request refills it
        // below.
        const cloud::AssetId project = *std::exchange(next, std::nullopt);
        _isLoadingMarks = true;
        Q_EMIT changed();
        QList<FloorPlanMarkerWithInfo> found;
        try {
            found = co_await loadFloorPlanMarks(_client, project);
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("加载点位失败: ") + QString::fromUtf8(e.what()));
            found.clear();
            // The guard is tested here as well, since this signal comes before the general check
            // below. A failed listing then continues like a finished load with an empty list.
            if (guard)
                Q_EMIT toastRequested(l10n::AppL10n::of().loadMarkersFailed());
        }
        if (!guard)
            co_return;
        // Origins are keyed by position in the list, so they must go when the list is replaced; an
        // old index could name a different mark.
        _dragOrigins.clear();
        _marks = std::move(found);
        _isLoadingMarks = false;
        next = std::exchange(_pendingReload, std::nullopt);
        Q_EMIT changed();
        Q_EMIT marksLoaded();
    }
}

void DataTabMarks::updateMark(int index, const FloorPlanMarkerWithInfo& moved)
{
    if (index < 0 || index >= _marks.size())
        return;
    // Only the first move of a drag records the origin. Later moves keep it, so many small steps
    // are measured together from where the drag began.
    if (!_dragOrigins.contains(index))
        _dragOrigins.insert(index, _marks[index].marker);
    _marks[index] = moved;
    Q_EMIT changed();
}

std::optional<FloorPlanMarker> DataTabMarks::commitMark(int index, double width, double height)
{
    if (index < 0 || index >= _marks.size())
        return std::nullopt;
    const auto origin = _dragOrigins.find(index);
    if (origin == _dragOrigins.end())
        return std::nullopt;
    // The origin is copied before erase() invalidates the iterator. Erasing it whatever the
    // outcome lets the next drag start afresh.
    const FloorPlanMarker from = *origin;
    _dragOrigins.erase(origin);
    const FloorPlanMarker moved = _marks[index].marker;
    // A long drag of a kind that is not stored also returns none, but its mark stays where it was
    // dropped.
    if (dragMovedEnough(displayedDistance(from.percent(), moved.percent(), width, height)))
        return isStoredMarkerKind(moved.id) ? std::optional<FloorPlanMarker>(moved) : std::nullopt;
    _marks[index].marker = from;
    Q_EMIT changed();
    return std::nullopt;
}

QCoro::Task<> DataTabMarks::saveMarkerPosition(FloorPlanMarker marker)
{
    if (!isStoredMarkerKind(marker.id))
        co_return;
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    // A refused write and an exception both end up in this text, so they share one log line and
    // one toast below.
    std::optional<QString> failure;
    try {
        Json position = Json::object();
        position["x"] = marker.x;
        position["y"] = marker.y;
        Json attributes = Json::object();
        attributes["floorPlanMarker"] = std::move(position);
        const QString scope = QStringLiteral("SERVER_SCOPE");
        const bool written =
            co_await _client.getAttributeService().saveEntityAttributesV2(marker.id, scope, std::move(attributes));
        if (!written)
            failure = t.markerWriteRefused();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = userText(e);
    }
    if (!failure) {
        traceLog(QStringLiteral("保存点位成功"));
        co_return;
    }
    debugLog(QStringLiteral("保存点位失败: ") + *failure);
    if (guard)
        Q_EMIT toastRequested(t.saveMarkerFailed() + QStringLiteral(": ") + *failure);
}

}  // namespace client
