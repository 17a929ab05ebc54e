/*
 * Translates a target's infrared control settings between loose JSON, typed optionals and log
 * text. Reading is lenient: fromJson turns what it cannot use into an empty optional, and toJson
 * writes that as null, which reads back as empty. The wire texts live in wireValue alone, and
 * fromWireValue searches by calling it, so both directions agree.
 */
#include "model/ir_auto_policy.h"

#include "model/record_reader.h"

namespace client {

std::optional<IrRecoveryClass> IrRecoveryClassExtension::fromWireValue(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    // Non-string values are compared by their text too; the number 1 becomes "1" and matches no
    // member.
    const QString text = record::textForm(value);
    for (IrRecoveryClass member : {IrRecoveryClass::critical, IrRecoveryClass::auxiliary, IrRecoveryClass::ignored}) {
        if (wireValue(member) == text)
            return member;
    }
    return std::nullopt;
}

QString IrRecoveryClassExtension::wireValue(IrRecoveryClass value)
{
    switch (value) {
    case IrRecoveryClass::critical: return QStringLiteral("Critical");
    case IrRecoveryClass::auxiliary: return QStringLiteral("Auxiliary");
    case IrRecoveryClass::ignored: return QStringLiteral("Ignored");
    }
    // Reached only by a value cast from outside the enum.
    return {};
}

QString IrRecoveryClassExtension::toString(IrRecoveryClass value)
{
    switch (value) {
    case IrRecoveryClass::critical: return QStringLiteral("IrRecoveryClass.critical");
    case IrRecoveryClass::auxiliary: return QStringLiteral("IrRecoveryClass.auxiliary");
    case IrRecoveryClass::ignored: return QStringLiteral("IrRecoveryClass.ignored");
    }
    return {};
}

IrAutoPolicy IrAutoPolicy::fromJson(const Json& object)
{
    IrAutoPolicy policy;
    if (!object.is_object())
        return policy;
    // The type check comes before get, which would throw on a string or null.
    if (auto it = object.find("controlWeight"); it != object.end() && it->is_number())
        policy.controlWeight = it->get<double>();
    // The match is exact, so "Critical" is recognised and "critical" gives none.
    if (auto it = object.find("recoveryClass"); it != object.end())
        policy.recoveryClass = IrRecoveryClassExtension::fromWireValue(*it);
    return policy;
}

Json IrAutoPolicy::toJson() const
{
    Json out = Json::object();
    out["controlWeight"] = controlWeight ? Json(*controlWeight) : Json(nullptr);
    out["recoveryClass"] = recoveryClass ? Json(str(IrRecoveryClassExtension::wireValue(*recoveryClass))) : Json(nullptr);
    return out;
}

QString IrAutoPolicy::toString() const
{
    return TextForm::braced(QStringLiteral("IrAutoPolicy"))
        .add("controlWeight", controlWeight)
        .add("recoveryClass",
             recoveryClass ? IrRecoveryClassExtension::wireValue(*recoveryClass) : QStringLiteral("null"))
        .text();
}

}  // namespace client
