#pragma once

// The fusion editor's rules that need no screen: number texts, the target options
// read from an instrument's "targets" attribute, the form checks and the relation a
// checked fusion is saved as.

#include "base/json.h"
#include "cloud/model/entity_relation.h"
#include "model/fusion_additional_info.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

namespace client {

// One instrument offered as master or slave.
struct FusionDeviceOption {
    QString id;    // the cloud device id, never empty
    QString name;  // trimmed, never empty

    bool operator==(const FusionDeviceOption&) const = default;
};

// One target of an instrument.
struct DeviceTargetOption {
    QString targetId;  // trimmed, never empty
    double distance = 0;  // metres, finite and greater than 0
    double heightDiff = 0;  // metres, finite

    bool operator==(const DeviceTargetOption&) const = default;
};

inline const QString kFusionRelationType = QStringLiteral("3D_Fusion");

// The whole number without decimals when the value lies within 0.00001 of it (halves
// away from zero), else the value with three decimals.
[[nodiscard]] QString formatNumber(double value);

// The trimmed text as a decimal number in the C form ("1,5" does not parse; "nan" and
// "inf" do); none when it does not parse.
[[nodiscard]] std::optional<double> parseDecimal(const QString& text);
// The trimmed text as a whole number ("2.5" does not parse).
[[nodiscard]] std::optional<qint64> parseWholeNumber(const QString& text);

// The options of a "targets" value already read from its text: an array of target
// objects, or an object holding one under "targets". Ids from "targetId", else "id"
// (a number as its decimal text), trimmed; distances and heights from numbers or
// number texts; a target without a finite distance above 0 is dropped, a later one
// with the same id wins; sorted by id code unit by code unit.
[[nodiscard]] QList<DeviceTargetOption> targetOptionsFrom(const Json& value);

// The key of a pair's rotation input: "<master target>::<slave target>".
[[nodiscard]] QString pairControllerKey(const FusionSaveInitialPair& pair);

// What the checks read.
struct FusionFormInput {
    std::optional<QString> masterDeviceId;
    std::optional<QString> slaveDeviceId;
    QList<FusionSaveInitialPair> pairs;
    QString distanceText;
    QString heightText;
    QString windowText;
    QMap<QString, QString> rotationTexts;  // by pairControllerKey
};

// The message of the first failing check, in the active language, or the fusion to
// save with the parsed values.
[[nodiscard]] std::variant<QString, FusionSaveInitialData> validateFusionForm(const FusionFormInput& input);

// The "3D_Fusion" COMMON relation from the master's device to the slave's with the
// record as its additionalInfo object. Throws JsonError when a value is not finite.
[[nodiscard]] cloud::EntityRelation fusionRelation(const FusionSaveInitialData& data);

}  // namespace client
