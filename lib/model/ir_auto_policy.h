#pragma once

// A target's settings for the instrument's automatic infrared fill-light control.

#include "base/json.h"

#include <QString>

#include <optional>

namespace client {

enum class IrRecoveryClass { critical, auxiliary, ignored };

struct IrRecoveryClassExtension final {
    IrRecoveryClassExtension() = delete;

    // The member whose wire text ("Critical", "Auxiliary", "Ignored") equals the
    // value's text form exactly; anything else, null included, gives none.
    [[nodiscard]] static std::optional<IrRecoveryClass> fromWireValue(const Json& value);
    [[nodiscard]] static QString wireValue(IrRecoveryClass value);
    [[nodiscard]] static QString toString(IrRecoveryClass value);  // "IrRecoveryClass.critical"
};

// No field-wise equality.
struct IrAutoPolicy final {
    std::optional<double> controlWeight;
    std::optional<IrRecoveryClass> recoveryClass;

    // Never fails: values of the wrong kind give none.
    [[nodiscard]] static IrAutoPolicy fromJson(const Json& object);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace client
