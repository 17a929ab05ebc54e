/*
 * Holds the JSON and text forms of the motor and target-role messages, and the rule that brings an
 * angle into one turn. For a move, M7WyApiClient first calls normalizeMotorAngle, then
 * copyWithAngle with the result, then toJson, which writes whatever angle it finds. In the other
 * direction, GetMotorAngleResponse::fromJson reads the reply and hands its data to
 * GetMotorAngleData.
 */
#include "instrument/rpc/m7/wy_move_motor.h"

#include "base/text_form.h"
#include "instrument/rpc/common/value_json.h"

#include <cmath>

namespace client {

WyMoveMotor WyMoveMotor::copyWithAngle(double newAngle) const
{
    WyMoveMotor copy = *this;
    copy.angle = newAngle;
    return copy;
}

Json WyMoveMotor::toJson() const
{
    Json j = Json::object();
    j["motorId"] = motorId;
    j["angle"] = angle;
    j["vel"] = vel;
    return j;
}

QString WyMoveMotor::toString() const
{
    return TextForm(QStringLiteral("WyMoveMotor")).add("motorId", motorId).add("angle", angle).add("vel", vel).text();
}

GetMotorAngleData GetMotorAngleData::fromJson(const Json& json)
{
    json::expectObject(json, "motor angles");
    // Filled by position with two values of one type: swapping them would compile and exchange
    // tilt and pan. A missing angle stays unset and isn't read as 0, which is a real position.
    return {json::readOpt<double>(json, "motorId1Angle"), json::readOpt<double>(json, "motorId2Angle")};
}

Json GetMotorAngleData::toJson() const
{
    Json j = Json::object();
    j["motorId1Angle"] = value_json::nullable(motorId1Angle);
    j["motorId2Angle"] = value_json::nullable(motorId2Angle);
    return j;
}

QString GetMotorAngleData::toString() const
{
    return TextForm(QStringLiteral("GetMotorAngleData"))
        .add("motorId1Angle", motorId1Angle)
        .add("motorId2Angle", motorId2Angle)
        .text();
}

GetMotorAngleResponse GetMotorAngleResponse::fromJson(const Json& json)
{
    json::expectObject(json, "reply");
    // data must be there even though both angles in it may be missing: an empty object reads, a
    // reply without data throws.
    return {json::read<QString>(json, "code"), json::read<QString>(json, "msg"),
            GetMotorAngleData::fromJson(json::readObject(json, "data"))};
}

Json GetMotorAngleResponse::toJson() const
{
    Json j = Json::object();
    j["code"] = str(code);
    j["msg"] = str(msg);
    j["data"] = data.toJson();
    return j;
}

QString GetMotorAngleResponse::toString() const
{
    return TextForm(QStringLiteral("GetMotorAngleResponse"))
        .add("code", code)
        .add("msg", msg)
        .add("data", data.toString())
        .text();
}

Json RebootMotor::toJson() const
{
    Json j = Json::object();
    j["motorId"] = value_json::nullable(motorId);
    return j;
}

QString RebootMotor::toString() const
{
    return TextForm(QStringLiteral("RebootMotor"))
        .add("motorId", motorId ? QString::number(*motorId) : QStringLiteral("null"))
        .text();
}

Json SetTargetRoleTarget::toJson() const
{
    Json j = Json::object();
    j["targetId"] = str(targetId);
    j["role"] = str(role);
    j["linkId"] = value_json::nullable(linkId);
    return j;
}

QString SetTargetRoleTarget::toString() const
{
    return TextForm(QStringLiteral("SetTargetRoleTarget"))
        .add("targetId", targetId)
        .add("role", role)
        .add("linkId", linkId)
        .text();
}

std::optional<double> normalizeMotorAngle(double angle)
{
    // Repeated additions of 360 would never end for huge angles; the remainder is the
    // same rule in one step.
    if (!std::isfinite(angle))
        return std::nullopt;
    // fmod keeps the sign of the angle: 725 leaves 5, but -30 leaves -30 and needs the full turn
    // added below to become 330.
    double turned = std::fmod(angle, 360.0);
    if (turned < 0)
        turned += 360.0;
    // For example, -1e-20 + 360 is exactly 360 in a double, which lies outside [0, 360).
    if (turned >= 360.0)  // a tiny negative remainder rounds up to a full turn
        turned = 0;
    // -720 leaves -0 from fmod, which passes both checks above; adding +0 turns it into plain 0.
    return turned + 0.0;  // -0 goes out as 0
}

}  // namespace client
