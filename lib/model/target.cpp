/*
 * Reads a target from the instrument's JSON, writes it back, and derives changed copies and a log
 * text. Reading is forgiving for most plain fields: the small helpers at the top treat null, and
 * mostly a wrong kind, as absent, and fromJson then fills in defaults. Nested objects are
 * stricter, since their own fromJson decides once an object is present. The region is stored in
 * device pixels only; canvas rectangles are turned into it on the way in and computed from it on
 * demand.
 */
#include "model/target.h"

#include "base/log.h"
#include "model/record_reader.h"

#include <cmath>

namespace client {
namespace {

// The same box that buildRoiFromReact uses for the empty rectangle: 395 - 245 and 315 - 165 are
// both 150. Being non-zero, it takes the ordinary scaling path there, so the two places must be
// changed together.
const DisplayRect kDefaultRect{245, 165, 395, 315};

// Folds a missing key and a null value into one case. The pointer refers into the object passed
// in, so it must not outlive that object or a change to it.
const Json* valueOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<double> number(const Json& object, const char* key)
{
    const Json* v = valueOf(object, key);
    return v && v->is_number() ? std::optional<double>(v->get<double>()) : std::nullopt;
}

// The kind is tested first, so readTruncatedOpt is reached only with a number; text such as "12"
// counts as absent instead of being handed on.
std::optional<qint64> truncatedNumber(const Json& object, const char* key)
{
    const Json* v = valueOf(object, key);
    if (!v || !v->is_number())
        return std::nullopt;
    return json::readTruncatedOpt(object, key);
}

// Only a JSON true counts; the number 1 and the text "true" read as false.
bool isTrue(const Json& object, const char* key)
{
    const Json* v = valueOf(object, key);
    return v && v->is_boolean() && v->get<bool>();
}

// Accepts a value of any kind but null and leaves its wording to record::textForm, so an id sent
// as a number is still taken.
std::optional<QString> text(const Json& object, const char* key)
{
    const Json* v = valueOf(object, key);
    return v ? std::optional<QString>(record::textForm(*v)) : std::nullopt;
}

Json nullable(const std::optional<double>& v)
{
    return v ? Json(*v) : Json(nullptr);
}

Json nullable(const std::optional<qint64>& v)
{
    return v ? Json(*v) : Json(nullptr);
}

QString pixelText(const std::optional<PixelPosition>& p)
{
    if (!p)
        return QStringLiteral("null");
    return TextForm(QStringLiteral("PixelPosition")).add("x", p->x).add("y", p->y).add("r", p->r).text();
}

QString relationText(const std::optional<std::vector<qint64>>& list)
{
    if (!list)
        return QStringLiteral("null");
    return listText(*list, [](qint64 v) { return QString::number(v); });
}

}  // namespace

// The comparison is exact and case-sensitive, so "base" is an unknown role: it is logged and
// becomes "MP".
QString normalizeTargetRole(const std::optional<QString>& role)
{
    if (!role)
        return QStringLiteral("MP");
    if (*role == QLatin1String("Base") || *role == QLatin1String("RP"))
        return QStringLiteral("RP");
    if (*role == QLatin1String("Correction") || *role == QLatin1String("CP"))
        return QStringLiteral("CP");
    if (*role != QLatin1String("Measure") && *role != QLatin1String("MP"))
        debugLog(QStringLiteral("normalizeTargetRole-未知标靶角色: ") + *role);
    return QStringLiteral("MP");
}

Target Target::create(const QString& name, const DisplayRect& rect, const QString& targetId)
{
    Target t;
    t.name = name;
    t.targetId = targetId;
    // An all-zero rectangle yields the default box, because roiFromRect passes it to
    // buildRoiFromReact. The result depends on the resolution set at this moment.
    t.roi = roiFromRect(rect);
    return t;
}

Target Target::fromJson(const Json& object)
{
    return record::read("Target", [&] {
        json::expectObject(object, "Target");
        Target t;
        // The alias is consulted only when the first key is absent or null; a "targetId" that is
        // present but empty still wins over "id".
        t.targetId = text(object, "targetId").value_or(text(object, "id").value_or(QString()));
        t.targetModel = text(object, "targetModel").value_or(text(object, "model").value_or(QString()));
        // Read directly instead of through text(), which would turn a value of another kind into
        // words and let it pass as an unknown role.
        t.role = normalizeTargetRole(json::readOpt<QString>(object, "role"));
        t.name = text(object, "name").value_or(QString());
        // A "roi" that is missing, null or no object falls back to the default box. Once it is an
        // object, ROI::fromJson requires its four coordinates, and a missing one fails the whole
        // target.
        if (const Json* roi = valueOf(object, "roi"); roi && roi->is_object())
            t.roi = ROI::fromJson(*roi);
        else
            t.roi = roiFromRect(kDefaultRect);
        t.basePoint = isTrue(object, "basePoint");
        t.skipMeasurement = isTrue(object, "skipMeasurement");
        t.selfAdaption = isTrue(object, "selfAdaption");
        t.heightDiff = number(object, "heightDiff");
        t.actualMeasureDistance = number(object, "actualMeasureDistance");
        if (const Json* ref = valueOf(object, "refPoint"); ref && ref->is_object())
            t.refPoint = PixelPosition::fromJson(*ref);
        t.cameraId = truncatedNumber(object, "cameraId").value_or(0);
        t.initTs = truncatedNumber(object, "initTs").value_or(0);
        t.wyCameraExposure = text(object, "wyCameraExposure").value_or(QStringLiteral("Middle"));
        t.cruisingPath = truncatedNumber(object, "cruisingPath");
        t.cruisingPoint = truncatedNumber(object, "cruisingPoint");
        if (const Json* tra = valueOf(object, "traRoi"); tra && tra->is_object())
            t.traRoi = ROI::fromJson(*tra);
        if (const Json* rel = valueOf(object, "transitionRelation"); rel && rel->is_array()) {
            std::vector<qint64> list;
            // One bad element fails the whole target, and the label names the list in the error.
            // An empty array gives a list that is present but empty, which is not the same as
            // none.
            for (const Json& element : *rel)
                list.push_back(json::as<qint64>(element, json::keyLabel("transitionRelation") + " element"));
            t.transitionRelation = std::move(list);
        }
        if (const Json* policy = valueOf(object, "irAutoPolicy"); policy && policy->is_object())
            t.irAutoPolicy = IrAutoPolicy::fromJson(*policy);
        t.linkId = text(object, "linkId");
        return t;
    });
}

Json Target::convertToJson() const
{
    Json out = Json::object();
    out["targetId"] = str(targetId);
    out["name"] = str(name);
    out["cameraId"] = cameraId;
    out["targetModel"] = str(targetModel);
    out["actualMeasureDistance"] = nullable(actualMeasureDistance);
    out["heightDiff"] = nullable(heightDiff);
    out["skipMeasurement"] = skipMeasurement;
    out["basePoint"] = basePoint;
    out["selfAdaption"] = selfAdaption;
    out["wyCameraExposure"] = str(wyCameraExposure);
    out["wyBrightnessThr"] = 225;
    out["pwm"] = 5000;
    out["roi"] = roi.toJson();
    out["cruisingPath"] = nullable(cruisingPath);
    out["cruisingPoint"] = nullable(cruisingPoint);
    out["traRoi"] = traRoi ? traRoi->toJson() : Json(nullptr);
    // Keeps none and empty apart: none is written as null, an empty list as [].
    if (transitionRelation) {
        Json list = Json::array();
        for (qint64 v : *transitionRelation)
            list.push_back(v);
        out["transitionRelation"] = std::move(list);
    } else {
        out["transitionRelation"] = nullptr;
    }
    out["irAutoPolicy"] = irAutoPolicy ? irAutoPolicy->toJson() : Json(nullptr);
    out["role"] = str(role);
    out["linkId"] = linkId ? Json(str(*linkId)) : Json(nullptr);
    return out;
}

// An unset member means "keep", so optional fields such as heightDiff or linkId can be replaced
// here but not emptied. Fields without a member in Changes, among them name, cameraId and
// refPoint, are carried over as they are. The role is stored as given, without
// normalizeTargetRole.
Target Target::copyWith(const Changes& c) const
{
    Target copy = *this;
    // Rebuilding scales at the current resolution, truncates to whole pixels and sets both factors
    // back to 1. Leave rect unset when only other fields change, so the instrument's exact region
    // survives.
    if (c.rect)
        copy.roi = roiFromRect(*c.rect);
    if (c.targetId)
        copy.targetId = *c.targetId;
    if (c.actualMeasureDistance)
        copy.actualMeasureDistance = c.actualMeasureDistance;
    if (c.basePoint)
        copy.basePoint = *c.basePoint;
    if (c.heightDiff)
        copy.heightDiff = c.heightDiff;
    if (c.linkId)
        copy.linkId = c.linkId;
    if (c.role)
        copy.role = *c.role;
    if (c.selfAdaption)
        copy.selfAdaption = *c.selfAdaption;
    if (c.skipMeasurement)
        copy.skipMeasurement = *c.skipMeasurement;
    if (c.targetModel)
        copy.targetModel = *c.targetModel;
    if (c.traRoi)
        copy.traRoi = c.traRoi;
    // Clearing is tested first, so it wins when a new policy is given as well.
    if (c.clearIrAutoPolicy)
        copy.irAutoPolicy.reset();
    else if (c.irAutoPolicy)
        copy.irAutoPolicy = c.irAutoPolicy;
    return copy;
}

DisplayRect Target::rect() const
{
    // Worked out anew at the current resolution: x 1470 lies at 245 for a width of 3840 but at
    // 367.5 for 2560.
    return roi2rect(roi);
}

QString Target::toString() const
{
    // The form joins its first eight fields with ", " and the rest with ",".
    QString out = TextForm(QStringLiteral("Target"), QStringLiteral("{"), QString())
                      .add("id", targetId)
                      .add("name", name)
                      .add("rect", rect().toString())
                      .add("isBasePoint", basePoint)
                      .add("skipMeasurement", skipMeasurement)
                      .add("heightDiff", heightDiff)
                      .add("actualMeasureDistance", actualMeasureDistance)
                      .add("refPoint", pixelText(refPoint))
                      .text();
    // Carries on the text begun above: it has no name, opens with "," where the first part opens
    // with "{", and supplies the closing "}" that the first part was given as empty.
    out += TextForm(QString(), QStringLiteral(","), QStringLiteral("}"), QStringLiteral(","))
               .add("model", targetModel)
               .add("cameraId", cameraId)
               .add("roi", roi.toString())
               .add("selfAdaption", selfAdaption)
               .add("cruisingPath", cruisingPath)
               .add("cruisingPoint", cruisingPoint)
               .add("traRoi", traRoi ? traRoi->toString() : QStringLiteral("null"))
               .add("transitionRelation", relationText(transitionRelation))
               .add("irAutoPolicy", irAutoPolicy ? irAutoPolicy->toString() : QStringLiteral("null"))
               .add("role", role)
               .add("linkId", linkId)
               .text();
    return out;
}

}  // namespace client
