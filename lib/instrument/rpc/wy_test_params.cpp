/*
 * Turns the parameters of a test run into JSON, readable text and hash values. The data is nested:
 * a run holds cameras, a camera holds targets and a target holds a region, and each level builds
 * its result from the one beneath it. Equality and hashing of the outer types rest on those of the
 * target, so a field added to the target has to be considered in both.
 */
#include "instrument/rpc/wy_test_params.h"

#include "base/text_form.h"

#include <QHashFunctions>

namespace client {
namespace {

template <typename T>
Json listJson(const QList<T>& items)
{
    // An empty list gives [] and not null, because the value is an array before the first item is
    // added.
    Json out = Json::array();
    for (const auto& item : items)
        out.push_back(item.toJson());
    return out;
}

}  // namespace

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
    return TextForm(QStringLiteral("WyTestTarget")).add("targetId", targetId).add("roi", roi.toString()).text();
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
    return TextForm(QStringLiteral("WyTestCameraTarget"))
        .add("cameraId", cameraId)
        .add("targets", listText(targets))
        .text();
}

Json WyTestParams::toJson() const
{
    Json j = Json::object();
    j["cameraTargets"] = listJson(cameraTargets);
    return j;
}

QString WyTestParams::toString() const
{
    return TextForm(QStringLiteral("WyTestParams")).add("cameraTargets", listText(cameraTargets)).text();
}

size_t qHash(const WyTestTarget& v, size_t seed)
{
    return qHashMulti(seed, v.targetId, v.roi.x, v.roi.y, v.roi.width, v.roi.height, v.roi.factorX, v.roi.factorY);
}

size_t qHash(const WyTestCameraTarget& v, size_t seed)
{
    // The range hash calls the target's own qHash for each element and depends on their order,
    // which agrees with list equality, where order counts too.
    return qHashMulti(seed, v.cameraId, qHashRange(v.targets.begin(), v.targets.end()));
}

size_t qHash(const WyTestParams& v, size_t seed)
{
    return qHashRange(v.cameraTargets.begin(), v.cameraTargets.end(), seed);
}

}  // namespace client
