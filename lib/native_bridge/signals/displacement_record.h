#pragma once

// Rows the native library read, native to App, under "DisplacementRecord".

#include "native_bridge/signals/displacement_record_model.h"

#include <string>
#include <vector>

namespace bindings {

struct DisplacementRecord {
    std::vector<DisplacementRecordModel> records;

    void serialize(BinarySerializer& writer) const;
    static DisplacementRecord deserialize(BinaryDeserializer& reader);
    [[nodiscard]] std::string toString() const { return "DisplacementRecord"; }

    bool operator==(const DisplacementRecord&) const = default;
};

}  // namespace bindings
