/*
 * Turns the dialog's inputs and the target list into either one 720-view request or the first
 * reason to refuse it. initPathEntries() and initPointEntries() supply the choices;
 * planInitialization() gathers the targets of the chosen pair through initializedTargets() and
 * then checks the texts with parseGain() and exposureThresholdValid(). No state is kept and
 * nothing is sent here: refusalText() words a refusal, and initializationAccepted() judges the
 * reply once the caller has one.
 */
#include "view_models/target_manager/target_initialization.h"

#include "base/l10n/gen/app_l10n.h"

#include <algorithm>
#include <limits>
#include <set>

namespace client::initialization {
namespace {

constexpr int kMaxExposureThreshold = 255;

bool passesAt(const Target& target, qint64 point)
{
    if (!target.transitionRelation)
        return false;
    const auto& relation = *target.transitionRelation;
    return std::find(relation.begin(), relation.end(), point) != relation.end();
}

}  // namespace

QList<RotationDirection> rotationDirections()
{
    const auto& t = l10n::AppL10n::of();
    return {
        {QStringLiteral("Left"), t.m7iLeft()},         {QStringLiteral("Right"), t.m7iRight()},
        {QStringLiteral("Up"), t.m7iUp()},             {QStringLiteral("Down"), t.m7iDown()},
        {QStringLiteral("LeftUp"), t.m7iLeftUp()},     {QStringLiteral("LeftDown"), t.m7iLeftDown()},
        {QStringLiteral("RightUp"), t.m7iRightUp()},   {QStringLiteral("RightDown"), t.m7iRightDown()},
    };
}

std::vector<qint64> initPathEntries(const QList<SameObject<Target>>& targets)
{
    // The set drops duplicates and sorts in one go: paths 3, 1, 3 come out as 1, 3.
    std::set<qint64> paths;
    for (const auto& target : targets)
        if (target->cruisingPath)
            paths.insert(*target->cruisingPath);
    return {paths.begin(), paths.end()};
}

std::vector<qint64> initPointEntries(const QList<SameObject<Target>>& targets, std::optional<qint64> path)
{
    std::set<qint64> points;
    // Without this test an absent path would equal the absent path of other targets, and their
    // points would be offered.
    if (path)
        for (const auto& target : targets)
            if (target->cruisingPath == path && target->cruisingPoint)
                points.insert(*target->cruisingPoint);
    return {points.begin(), points.end()};
}

std::optional<int> parseGain(const QString& text)
{
    qsizetype at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        at = 1;
    }
    // Stops the empty text and a lone sign, which would otherwise come out as 0.
    if (at == text.size())
        return std::nullopt;
    // Checked by hand so that only one leading sign and ASCII digits pass.
    qint64 magnitude = 0;
    // 2147483648, the magnitude of the smallest int and one more than the largest.
    constexpr qint64 kLimit = qint64(std::numeric_limits<int>::max()) + 1;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // Tested after each digit, so the next multiplication by ten stays far inside a qint64
        // however long the text is.
        if (magnitude > kLimit)
            return std::nullopt;
    }
    // "-2147483648" passes, while the same digits with a plus or no sign do not fit.
    if (!negative && magnitude == kLimit)
        return std::nullopt;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

bool exposureThresholdValid(const QString& text)
{
    // "+7" and "007" both pass as 7; "-1", "256", "12.5" and a text with spaces fail.
    const std::optional<int> value = parseGain(text);
    return value && *value >= 0 && *value <= kMaxExposureThreshold;
}

QList<Target> initializedTargets(const QList<SameObject<Target>>& targets, qint64 cameraId,
                                 std::optional<qint64> path, std::optional<qint64> point)
{
    QList<Target> out;
    for (const auto& target : targets) {
        if (target->cameraId != cameraId || target->cruisingPath != path)
            continue;
        // With point 3 chosen, a target whose own point is 2 is included when its transition
        // relation holds 3. A target that matches both ways is still added once.
        if (target->cruisingPoint == point || (point && passesAt(*target, *point)))
            out.append(*target);
    }
    return out;
}

QString refusalText(InitRefusal refusal)
{
    const auto& t = l10n::AppL10n::of();
    switch (refusal) {
    case InitRefusal::noTarget:
        return t.m7iNoTarget();
    case InitRefusal::transferRoiMissing:
        return t.m7iTransferRoiMissing();
    case InitRefusal::exposureThreshold:
        return t.m9iExposureThresholdError();
    case InitRefusal::gainX:
        return t.m7iGainXError();
    case InitRefusal::gainY:
        return t.m7iGainYError();
    case InitRefusal::noPath:
        return t.pathNotSelected();
    case InitRefusal::noPoint:
        return t.pointNotSelected();
    }
    // Reached only by a value outside the enum.
    return {};
}

InitPlan planInitialization(const QList<SameObject<Target>>& targets, const InitValues& values, qint64 cameraId)
{
    // An unset path or point matches just the targets that lack it as well. Where there are none,
    // the refusal is noTarget; noPath and noPoint further down are reached only when such targets
    // exist.
    const QList<Target> included = initializedTargets(targets, cameraId, values.path, values.point);
    if (included.isEmpty())
        return InitRefusal::noTarget;
    CameraTarget camera;
    camera.cameraId = static_cast<int>(cameraId);
    for (const Target& target : included) {
        // Included through a transition: the instrument looks for it by its transfer region.
        const bool transfer = target.cruisingPoint != values.point;
        // Runs while the targets are gathered, so a missing transfer region is reported ahead of
        // any bad text input.
        if (transfer && !target.traRoi)
            return InitRefusal::transferRoiMissing;
        RefViewTarget entry;
        entry.cameraId = static_cast<int>(target.cameraId);
        entry.targetId = target.targetId;
        entry.actualMeasureDistance = target.actualMeasureDistance.value_or(RefViewTarget::kDefaultMeasureDistance);
        // A transfer target has its traRoi here, since the check above returns without one.
        entry.roi = transfer ? *target.traRoi : target.roi;
        entry.isBasePoint = target.basePoint;
        camera.targets.append(entry);
    }
    if (values.exposureThreshold && !exposureThresholdValid(*values.exposureThreshold))
        return InitRefusal::exposureThreshold;
    const std::optional<int> gainX = parseGain(values.gainX);
    if (!gainX)
        return InitRefusal::gainX;
    const std::optional<int> gainY = parseGain(values.gainY);
    if (!gainY)
        return InitRefusal::gainY;
    // The gains are checked before this, so a bad gain hides an unset path. Both optionals must be
    // set before they are read for the request below.
    if (!values.path)
        return InitRefusal::noPath;
    if (!values.point)
        return InitRefusal::noPoint;
    camera.direction = values.direction;
    camera.gainX = *gainX;
    camera.gainY = *gainY;
    camera.cruisingPathIndex = static_cast<int>(*values.path);
    camera.cruisingPointIndex = static_cast<int>(*values.point);
    WyCalculateRefTargets720View request;
    request.cameraTargets.append(camera);
    request.transitionPointDetectionCameraId = static_cast<int>(cameraId);
    return request;
}

bool initializationAccepted(const ResponseData& reply)
{
    // Any other code, an empty one included, counts as a refusal.
    return reply.code == QLatin1String("0") || reply.code == QLatin1String("200");
}

}  // namespace client::initialization
