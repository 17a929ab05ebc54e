#pragma once

// Uploading a floor-plan picture: the file checked first (by content, at most
// kFloorPlanUploadLimit bytes), then posted to the platform's "/api/image" as a
// multipart form, and the platform's image record turned into the project's one plan.

#include "model/floor_plan.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {
class ThingsboardClient;
}  // namespace cloud

namespace client {

inline constexpr qint64 kFloorPlanUploadLimit = 1024 * 1024;

struct FloorPlanFile {
    QString fileName;
    QByteArray bytes;
};

enum class FloorPlanFileProblem { none, tooLarge, unreadable, notAPicture };

struct FloorPlanFileCheck {
    FloorPlanFileProblem problem = FloorPlanFileProblem::none;
    QString reason;  // for unreadable and notAPicture
    FloorPlanFile file;
};

// Reads the file at `path` unless it is larger than the limit; the bytes must decode
// as JPEG or PNG whatever the file's name says.
[[nodiscard]] FloorPlanFileCheck checkFloorPlanFile(const QString& path);

// The multipart body with the one part "file" (the name's quotes and line breaks
// replaced) and its content type, "multipart/form-data; boundary=…".
[[nodiscard]] std::pair<QByteArray, QByteArray> floorPlanForm(const FloorPlanFile& file);

// The plan an upload makes: "floor-plan-<createdTime>", `projectName` + "平面图",
// the record's id, public link and size, scale 100 in "米", first in order. A record
// without "createdTime" or "id", or with values of other kinds, fails with JsonError.
[[nodiscard]] FloorPlan floorPlanFromImageRecord(const Json& record, const QString& projectName);

// Posts the file and reads the reply; the client's failures are raised.
[[nodiscard]] QCoro::Task<FloorPlan> uploadFloorPlan(cloud::ThingsboardClient& client, FloorPlanFile file,
                                                     QString projectName);

}  // namespace client
