/*
 * Holds the fixed model table and answers capability questions from it. Each question goes through
 * fromModel, which scans the table for the upper-cased key, and the accessors then return the
 * row's value or a fallback. The table is built on first use and not changed afterwards.
 */
#include "model/device_capabilities.h"

namespace client {

const std::vector<DeviceSpec>& DeviceSpec::all()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. A new row needs its key in upper case, or the lookup can't match it.
    static const std::vector<DeviceSpec> rows = [] {
        const auto row = [](const char* key, const char* label, int cameras, int lights, bool rotatable,
                            std::vector<int> motors) {
            return DeviceSpec{QString::fromLatin1(key), QString::fromLatin1(label), cameras, lights, rotatable,
                              std::move(motors)};
        };
        return std::vector<DeviceSpec>{
            row("P4", "P4", 1, 1, false, {}),
            row("P4-MAX", "P4-MAX", 1, 1, false, {}),
            row("P4-MINI", "P4-MINI", 1, 1, false, {}),
            row("T8L", "T8-L", 2, 2, false, {}),
            row("T8L6K", "T8-L-6K", 2, 2, false, {}),
            row("T8F", "T8-F", 2, 2, false, {}),
            row("T8Q", "T8-Q", 2, 2, false, {}),
            row("T8DN", "T8-DN", 2, 2, false, {}),
            row("T8D", "T8-D", 2, 2, false, {}),
            row("T8D-MINI", "T8-D-MINI", 2, 2, false, {}),
            row("T8Q6K", "T8-Q-6K", 2, 2, false, {}),
            row("M7", "M7", 1, 1, true, {1, 2}),
            row("M9L6K", "M9-L-6K", 2, 2, true, {1, 2}),
            row("M9L", "M9-L", 2, 2, true, {1, 2}),
            row("N5", "N5", 1, 1, true, {2}),
        };
    }();
    return rows;
}

std::optional<DeviceSpec> DeviceSpec::fromModel(const QString& model)
{
    // The whole key must match, so "m9l" finds M9L and not M9L6K, and row order does not affect
    // the result.
    const QString key = model.toUpper();
    for (const DeviceSpec& row : all()) {
        if (row.model == key)
            return row;
    }
    return std::nullopt;
}

bool DeviceSpec::isKnownModel(const QString& model)
{
    return fromModel(model).has_value();
}

bool DeviceSpec::checkRotatable(const QString& model)
{
    const auto row = fromModel(model);
    return row ? row->rotatable : false;
}

int DeviceSpec::getCameraCount(const QString& model)
{
    const auto row = fromModel(model);
    return row ? row->cameraCount : 1;
}

int DeviceSpec::getLightCount(const QString& model)
{
    const auto row = fromModel(model);
    // The fallback of 4 is higher than any row's count, and equals the member's default in the
    // header.
    return row ? row->lightCount : 4;
}

std::vector<int> DeviceSpec::getAvailableMotors(const QString& model)
{
    const auto row = fromModel(model);
    // An empty result also comes back for known models without motors, such as P4; isKnownModel
    // tells the two cases apart.
    return row ? row->availableMotors : std::vector<int>{};
}

}  // namespace client
