/*
 * Turns loosely typed JSON and typed texts into checked fusion data. targetOptionsFrom reduces a
 * targets value to usable, sorted options; validateFusionForm takes the form's raw texts through
 * parseDecimal and parseWholeNumber and stops at the first problem; fusionRelation packs the
 * checked record into a relation. The parsers accept "nan" and "inf", so each caller that needs a
 * finite or bounded number tests for it itself.
 */
#include "view_models/fusion/fusion_form.h"

#include "base/l10n/gen/app_l10n.h"
#include "model/record_reader.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace client {
namespace {

constexpr double kWholeTolerance = 0.00001;

// A number or a number text; anything else reads as 0.
double looseNumber(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return 0;
    if (found->is_number())
        return found->get<double>();
    if (found->is_string())
        return parseDecimal(qs(found->get<std::string>())).value_or(0);
    return 0;
}

std::optional<QString> targetIdOf(const Json& object)
{
    // A missing or null "targetId" falls back to "id"; a blank one does not, and the target then
    // has no id.
    auto found = object.find("targetId");
    if (found == object.end() || found->is_null())
        found = object.find("id");
    if (found == object.end() || found->is_null())
        return std::nullopt;
    const QString id = record::textForm(*found).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

bool formsTriangle(double a, double b, double c)
{
    // Strict comparisons refuse a flat triangle, such as 3, 4 and 7, and also any NaN side.
    return a + b > c && a + c > b && b + c > a;
}

}  // namespace

QString formatNumber(double value)
{
    const double whole = std::round(value);
    // Adding 0.0 turns negative zero into plain zero: -0.000001 rounds to -0.0 and would otherwise
    // print as "-0". By the tolerance, 2.000004 gives "2" but 2.00002 gives "2.000".
    if (std::abs(value - whole) < kWholeTolerance)
        return QString::number(whole + 0.0, 'f', 0);
    return QString::number(value, 'f', 3);
}

std::optional<double> parseDecimal(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<qint64> parseWholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QList<DeviceTargetOption> targetOptionsFrom(const Json& value)
{
    const Json* list = &value;
    if (value.is_object()) {
        const auto inner = value.find("targets");
        if (inner == value.end())
            return {};
        list = &*inner;
    }
    if (!list->is_array())
        return {};
    std::map<QString, DeviceTargetOption> byId;  // ordered by code unit, as QString's < compares
    for (const Json& item : *list) {
        if (!item.is_object())
            continue;
        const auto id = targetIdOf(item);
        if (!id)
            continue;
        const double distance = looseNumber(item, "actualMeasureDistance");
        const double height = looseNumber(item, "heightDiff");
        // A JSON writer would turn what is not finite into null on the next save.
        if (!(distance > 0) || !std::isfinite(distance) || !std::isfinite(height))
            continue;
        // Assignment lets a later target replace an earlier one with the same id. Unusable targets
        // were skipped above, so they never displace a usable one.
        byId[*id] = DeviceTargetOption{*id, distance, height};
    }
    QList<DeviceTargetOption> out;
    for (auto& [id, option] : byId)
        out.append(std::move(option));
    return out;
}

QString pairControllerKey(const FusionSaveInitialPair& pair)
{
    return pair.masterTargetId + QStringLiteral("::") + pair.slaveTargetId;
}

std::variant<QString, FusionSaveInitialData> validateFusionForm(const FusionFormInput& input)
{
    const auto& t = l10n::AppL10n::of();
    if (!input.masterDeviceId)
        return t.fusionSelectMaster();
    if (!input.slaveDeviceId)
        return t.fusionSelectSlave();
    if (*input.masterDeviceId == *input.slaveDeviceId)
        return t.fusionSameDevices();
    if (input.pairs.isEmpty())
        return t.fusionAddOnePair();

    // Parsed before the pairs are looked at, because this distance is the third side of every
    // pair's triangle below.
    const auto distance = parseDecimal(input.distanceText);
    if (!distance || !(*distance > 0) || !std::isfinite(*distance))
        return t.fusionDistanceInvalid();
    for (const auto& pair : input.pairs) {
        if (!formsTriangle(pair.c1TD, pair.c2TD, *distance))
            return t.fusionTriangleInvalid(pair.masterTargetId, pair.slaveTargetId);
    }

    // A blank height counts as 0; the window and each rotation angle, in contrast, must be filled
    // in.
    double height = 0;
    if (!input.heightText.trimmed().isEmpty()) {
        const auto parsed = parseDecimal(input.heightText);
        if (!parsed || !std::isfinite(*parsed))
            return t.fusionHeightInvalid();
        height = *parsed;
    }

    const auto window = parseWholeNumber(input.windowText);
    if (!window || *window <= 0)
        return t.fusionWindowInvalid();

    QList<FusionSaveInitialPair> pairs;
    for (const auto& pair : input.pairs) {
        // A pair without an entry in the map yields an empty text and fails like a blank field.
        // The key must be built by pairControllerKey, as the map's writer has to do too.
        const QString text = input.rotationTexts.value(pairControllerKey(pair)).trimmed();
        const auto angle = text.isEmpty() ? std::nullopt : parseDecimal(text);
        if (!angle)
            return t.fusionAngleNotNumber();
        // Written as a negated range so that NaN, which parseDecimal lets through, is refused as
        // well; 0 and 360 both pass.
        if (!(*angle >= 0 && *angle <= 360))
            return t.fusionAngleOutOfRange();
        pairs.append(pair.copyWith(*angle));
    }

    FusionSaveInitialData data;
    data.masterDeviceId = *input.masterDeviceId;
    data.slaveDeviceId = *input.slaveDeviceId;
    data.c1C2D = *distance;
    data.c1C2H = height;
    data.allowAggWindow = *window;
    data.pairs = std::move(pairs);
    return data;
}

cloud::EntityRelation fusionRelation(const FusionSaveInitialData& data)
{
    Json info = toAdditionalInfo(data).toJson();
    // Runs before the relation exists, so a bad number raises here instead of being written as
    // null. It also covers values the form checks do not read, such as the pairs' heights.
    requireFiniteNumbers(info);
    return cloud::EntityRelation(cloud::DeviceId(data.masterDeviceId), cloud::DeviceId(data.slaveDeviceId),
                                 kFusionRelationType, cloud::RelationTypeGroup::COMMON, std::move(info));
}

}  // namespace client
