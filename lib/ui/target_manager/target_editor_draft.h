#pragma once

// What the target editor's form holds, how it is filled from a target and how a save
// checks it and turns it into the target that is sent.

#include "model/target.h"
#include "state/same_object.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace client {

// The five target models offered, in picker order.
[[nodiscard]] const QStringList& targetModels();

// A length as the form shows it: the shortest decimal that reads back the same, with
// at least one decimal place ("50.0", "12.25").
[[nodiscard]] QString lengthText(double value);
// A weight with at most 6 decimals, trailing zeros and point dropped ("0.5", "1").
[[nodiscard]] QString weightText(double value);

struct TargetEditorDraft {
    QString targetId;  // as typed
    QString targetModel;
    QString distance;
    QString height;
    QString weight;
    bool basePoint = false;
    bool skipMeasurement = false;
    bool selfAdaption = false;
    std::optional<qint64> cruisingPath;
    std::optional<qint64> cruisingPoint;
    QString role;  // "MP", "RP" or "CP"
    std::optional<QString> linkId;

    // Distance "" and height "0" when the target has none; the weight "" without a
    // policy weight; the role normalised.
    [[nodiscard]] static TargetEditorDraft fromTarget(const Target& target);
};

// The checked numbers of a draft.
struct CheckedDraft {
    QString targetId;  // trimmed
    double distance = 0;
    double heightDiff = 0;
    std::optional<double> weight;  // none: left empty
};

// The id (characters and uniqueness, only when creating), the altitude difference,
// the distance and the weight, in this order: the text of the first failure, or the
// checked values. Distance and altitude must be finite as well: a NaN or an infinity
// cannot go out as JSON.
[[nodiscard]] std::variant<QString, CheckedDraft> checkDraft(const TargetEditorDraft& draft, bool creating,
                                                             const QList<SameObject<Target>>& known);

// The opened target with the draft's values. An absent path or point clears the
// field; an absent link keeps the old one. A weight gives a policy with recovery
// class Ignored; no weight keeps a policy (then without weight, Ignored) only when the
// target had one.
[[nodiscard]] Target draftTarget(const Target& opened, const TargetEditorDraft& draft, const CheckedDraft& checked);

}  // namespace client
