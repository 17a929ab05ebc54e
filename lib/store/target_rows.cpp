/*
 * Maps targets to rows of one SQLite table and brings older files up to the current layout. The
 * table text, the column lists, the written values, the select list and the reader's column
 * numbers must agree, so a column change has to be carried through them together. A written row
 * fills a few columns with constants, and the reader selects only the columns it turns into
 * fields. Absent optional fields are stored as NULL, except the reference point, whose absence is
 * stored as JSON null.
 */
#include "store/target_rows.h"

#include "base/json.h"

#include <sqlite3.h>

namespace client {
namespace {

// Declared types as the layout has them; actual_measure_distance without NOT NULL
// since version 6.
const QString kCreate = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS %1 ("
    " target_id varchar NOT NULL PRIMARY KEY,"
    " camera_id INTEGER NOT NULL,"
    " name varchar NOT NULL,"
    " roi varchar NOT NULL,"
    " target_model varchar NOT NULL,"
    " actual_measure_distance float,"
    " pwm integer DEFAULT 0 NOT NULL,"
    " ref_point json_text,"
    " base_point boolean DEFAULT FALSE NOT NULL,"
    " skip_measurement boolean DEFAULT FALSE NOT NULL,"
    " camera_exposure varchar DEFAULT 'Middle' NOT NULL,"
    " brightness_thr integer DEFAULT 225 NOT NULL,"
    " init_ts bigint DEFAULT 0 NOT NULL,"
    " created_time bigint NOT NULL,"
    " last_update_ts bigint NOT NULL,"
    " self_adaption boolean DEFAULT false,"
    " normal_angle float,"
    " height_diff float,"
    " cruising_path INTEGER,"
    " cruising_point INTEGER,"
    " tra_roi varchar,"
    " transition_relation varchar,"
    " role varchar,"
    " link_id varchar,"
    " ir_auto_policy varchar)");

// One upgrade step; a null entry fills the second place when the step adds a single column.
struct AddedColumns {
    int below;
    const char* columns[2];
};
// Columns of later versions, added in this order to a file older than `below`.
constexpr AddedColumns kAdded[] = {
    {2, {"cruising_path INTEGER", "cruising_point INTEGER"}},
    {3, {"tra_roi varchar", "transition_relation varchar"}},
    {4, {"role varchar", "link_id varchar"}},
    {5, {"ir_auto_policy varchar", nullptr}},
};

// Used by the rebuild's copy and, less normal_angle, by the writer. The order is that of kCreate,
// and targetRowValues() relies on it position by position.
const QStringList kAllColumns = {
    "target_id", "camera_id", "name", "roi", "target_model", "actual_measure_distance", "pwm", "ref_point",
    "base_point", "skip_measurement", "camera_exposure", "brightness_thr", "init_ts", "created_time",
    "last_update_ts", "self_adaption", "normal_angle", "height_diff", "cruising_path", "cruising_point", "tra_roi",
    "transition_relation", "role", "link_id", "ir_auto_policy"};

// Version 6: SQLite cannot drop a NOT NULL, so the table is rebuilt with its rows in
// their stored order.
void rebuildWithNullableDistance(SqliteConnection& db)
{
    const QString columns = kAllColumns.join(QStringLiteral(", "));
    db.execute(kCreate.arg(QStringLiteral("target_v6")));
    // The one arg() call fills both %1 with the same list, so each value lands in the column of
    // its own name whatever order the old table holds them in.
    db.execute(QStringLiteral("INSERT INTO target_v6 (%1) SELECT %1 FROM target ORDER BY rowid").arg(columns));
    // The old table goes only after its rows are copied, and before the rename, which needs the
    // name to be free.
    db.execute(QStringLiteral("DROP TABLE target"));
    db.execute(QStringLiteral("ALTER TABLE target_v6 RENAME TO target"));
}

QVariant text(const Json& value)
{
    return QString::fromUtf8(json::dump(value));
}

template <typename T>
QVariant nullable(const std::optional<T>& value)
{
    // No value becomes an invalid QVariant, so a missing distance stays distinct from a measured
    // 0.
    return value ? QVariant::fromValue(*value) : QVariant();
}

QVariant nullableText(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// Positions in the targetSelect() list, not in the table: cRefPoint is 6, while ref_point has
// index 7 in kAllColumns, because pwm is not selected. A column put into the select needs its
// entry at the same place here.
enum Column {
    cTargetId,
    cCameraId,
    cName,
    cRoi,
    cTargetModel,
    cDistance,
    cRefPoint,
    cBasePoint,
    cSkip,
    cExposure,
    cInitTs,
    cSelfAdaption,
    cHeightDiff,
    cPath,
    cPoint,
    cTraRoi,
    cRelation,
    cRole,
    cLinkId,
    cPolicy,
};

std::optional<Json> jsonColumn(const SqliteStatement& row, int column)
{
    // SQL NULL and the stored text null differ here: the first gives no value, the second a value
    // holding JSON null, which the caller has to check for.
    if (row.type(column) == SQLITE_NULL)
        return std::nullopt;
    return json::parse(row.text(column).toUtf8());
}

std::optional<qint64> intColumn(const SqliteStatement& row, int column)
{
    return row.type(column) == SQLITE_NULL ? std::nullopt : std::optional<qint64>(row.int64(column));
}

std::optional<double> realColumn(const SqliteStatement& row, int column)
{
    return row.type(column) == SQLITE_NULL ? std::nullopt : std::optional<double>(row.real(column));
}

std::optional<QString> textColumn(const SqliteStatement& row, int column)
{
    return row.type(column) == SQLITE_NULL ? std::nullopt : std::optional<QString>(row.text(column));
}

// True unless the stored value is 0 (NULL included, as the layout never stores it).
bool flagColumn(const SqliteStatement& row, int column)
{
    return row.type(column) == SQLITE_NULL || row.int64(column) != 0;
}

}  // namespace

SqliteSchema targetSchema()
{
    SqliteSchema schema;
    schema.version = kTargetSchemaVersion;
    schema.onCreate = [](SqliteConnection& db) { db.execute(kCreate.arg(QStringLiteral("target"))); };
    schema.onUpgrade = [](SqliteConnection& db, int oldVersion, int) {
        for (const auto& step : kAdded) {
            // A file at version 3 skips the first two steps, gets role, link_id and
            // ir_auto_policy, and is then rebuilt below.
            if (oldVersion >= step.below)
                continue;
            for (const char* column : step.columns) {
                if (column)
                    db.execute(QStringLiteral("ALTER TABLE target ADD COLUMN ") + QLatin1String(column));
            }
        }
        // Runs after the steps above, because the copy names every column of kAllColumns and would
        // fail on a table still lacking one.
        if (oldVersion < 6)
            rebuildWithNullableDistance(db);
    };
    return schema;
}

const QStringList& targetWrittenColumns()
{
    static const QStringList columns = [] {
        QStringList out = kAllColumns;
        // Leaves 24 of the 25 names, one for each value of targetRowValues().
        out.removeOne(QStringLiteral("normal_angle"));
        return out;
    }();
    return columns;
}

QVariantList targetRowValues(const Target& target, qint64 nowMs)
{
    std::optional<QString> relation;
    // An empty list is still written as a JSON array and reads back as an empty list, while an
    // absent one stays NULL.
    if (target.transitionRelation) {
        Json list = Json::array();
        for (qint64 point : *target.transitionRelation)
            list.push_back(point);
        relation = QString::fromUtf8(json::dump(list));
    }
    // Matched to targetWrittenColumns() by position alone: the constants 5000, 225 and 0 land in
    // pwm, brightness_thr and created_time.
    return {
        target.targetId,
        target.cameraId,
        target.name,
        text(target.roi.toJson()),
        target.targetModel,
        nullable(target.actualMeasureDistance),
        5000,
        target.refPoint ? text(target.refPoint->toJson()) : QVariant(QStringLiteral("null")),
        target.basePoint ? 1 : 0,
        target.skipMeasurement ? 1 : 0,
        target.wyCameraExposure,
        225,
        target.initTs,
        0,
        nowMs,
        target.selfAdaption ? 1 : 0,
        nullable(target.heightDiff),
        nullable(target.cruisingPath),
        nullable(target.cruisingPoint),
        target.traRoi ? text(target.traRoi->toJson()) : QVariant(),
        nullableText(relation),
        target.role,
        nullableText(target.linkId),
        target.irAutoPolicy ? text(target.irAutoPolicy->toJson()) : QVariant(),
    };
}

QString targetSelect()
{
    return QStringLiteral(
        "SELECT target_id, camera_id, name, roi, target_model, actual_measure_distance, ref_point, base_point,"
        " skip_measurement, camera_exposure, init_ts, self_adaption, height_diff, cruising_path, cruising_point,"
        " tra_roi, transition_relation, role, link_id, ir_auto_policy FROM target");
}

Target readTargetRow(const SqliteStatement& row)
{
    static const DisplayRect kDefaultRect{245, 165, 395, 315};
    const Json roi = json::parse(row.text(cRoi).toUtf8());
    // The roi column is declared NOT NULL, but its text can be JSON null, and such a row gets the
    // default rectangle.
    const DisplayRect rect = roi.is_null() ? kDefaultRect : roi2rect(ROI::fromJson(roi));
    Target t = Target::create(row.text(cName), rect, row.text(cTargetId));
    t.targetModel = row.text(cTargetModel);
    t.wyCameraExposure = row.text(cExposure);
    t.cameraId = row.int64(cCameraId);
    t.initTs = row.int64(cInitTs);
    t.actualMeasureDistance = realColumn(row, cDistance);
    t.heightDiff = realColumn(row, cHeightDiff);
    t.cruisingPath = intColumn(row, cPath);
    t.cruisingPoint = intColumn(row, cPoint);
    t.linkId = textColumn(row, cLinkId);
    t.basePoint = flagColumn(row, cBasePoint);
    t.skipMeasurement = flagColumn(row, cSkip);
    t.selfAdaption = flagColumn(row, cSelfAdaption);
    // The writer stores an absent reference point as the text null, so both that and SQL NULL
    // leave the field unset.
    if (auto ref = jsonColumn(row, cRefPoint); ref && !ref->is_null())
        t.refPoint = PixelPosition::fromJson(*ref);
    if (auto tra = jsonColumn(row, cTraRoi))
        t.traRoi = ROI::fromJson(*tra);
    if (auto relation = jsonColumn(row, cRelation)) {
        std::vector<qint64> points;
        for (const Json& point : json::expectArray(*relation, "transition_relation"))
            points.push_back(json::as<qint64>(point, "transition_relation element"));
        t.transitionRelation = std::move(points);
    }
    if (auto policy = jsonColumn(row, cPolicy))
        t.irAutoPolicy = IrAutoPolicy::fromJson(*policy);
    // Rows that predate the role column hold NULL there after the upgrade, so the optional is
    // handed on as it is.
    t.role = normalizeTargetRole(textColumn(row, cRole));
    return t;
}

}  // namespace client
