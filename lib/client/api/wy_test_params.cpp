/*
 * Builds the nested JSON for a test run, with matching text and hash forms. WyTestParams holds
 * cameras, each camera holds targets, and each target pairs an id with a roi; every level converts
 * itself and delegates its list to listJson or listText. Order is kept throughout, in the output
 * as well as in the hashes.
 */
#include "client/api/wy_test_params.h"

#include "client/api/common/api_utils.h"

#include <QHashFunctions>

namespace client {
namespace {

template <typename T>
QString listText(const QList<T>& items)
{
    QStringList parts;
    for (const auto& item : items)
        parts << item.toString();
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

template <typename T>
Json listJson(const QList<T>& items)
{
    Json out = Json::array();
    for (const auto& item : items)
        out.push_back(item.toJson());
    return out;
}

}  // namespace

// Compares roi through its JSON form, so two regions are equal exactly when toJson gives equal
// objects.
bool WyTestTarget::operator==(const WyTestTarget& other) const
{
    return targetId == other.targetId && roi.toJson() == other.roi.toJson();
}

Json WyTestTarget::toJson() const
{
    Json j = Json::object();
    j["targetId"] = str(targetId);
    j["roi"] = roi.toJson();
    return j;
}

QString WyTestTarget::toString() const
{
    return textForm("WyTestTarget", {QStringLiteral("targetId: ") + targetId, QStringLiteral("roi: ") + roi.toString()});
}

Json WyTestCameraTarget::toJson() const
{
    Json j = Json::object();
    j["cameraId"] = cameraId;
    j["targets"] = listJson(targets);
    return j;
}

QString WyTestCameraTarget::toString() const
{
    return textForm("WyTestCameraTarget",
                    {QStringLiteral("cameraId: %1").arg(cameraId), QStringLiteral("targets: ") + listText(targets)});
}

Json WyTestParams::toJson() const
{
    Json j = Json::object();
    j["cameraTargets"] = listJson(cameraTargets);
    return j;
}

QString WyTestParams::toString() const
{
    return textForm("WyTestParams", {QStringLiteral("cameraTargets: ") + listText(cameraTargets)});
}

// Equal targets must hash alike, so a roi field may be hashed here only if roi.toJson() also
// reflects it, since operator== looks at nothing else of the roi.
size_t qHash(const WyTestTarget& v, size_t seed)
{
    return qHashMulti(seed, v.targetId, v.roi.x, v.roi.y, v.roi.width, v.roi.height, v.roi.factorX, v.roi.factorY);
}

size_t qHash(const WyTestCameraTarget& v, size_t seed)
{
    // The targets are first reduced to one hash with the default seed; the caller's seed enters in
    // the outer combination with cameraId.
    return qHashMulti(seed, v.cameraId, qHashRange(v.targets.begin(), v.targets.end()));
}

size_t qHash(const WyTestParams& v, size_t seed)
{
    return qHashRange(v.cameraTargets.begin(), v.cameraTargets.end(), seed);
}

}  // namespace client
