/*
 * Maps monitoring type codes and alarm severity codes to labels, and older stored Chinese names
 * back to codes. One table, types(), feeds the code list, the label lookup and the stored-value
 * lookup, so a new type is added there once, along with the array sizes.
 */
#include "model/monitoring_type.h"

#include "base/l10n/gen/app_l10n.h"

#include <array>

namespace client {

namespace {

struct MonitoringType {
    const char* code;
    // A pointer to the label's getter, not its text, so the table holds no language and the
    // caller's AppL10n decides at each lookup.
    QString (l10n::AppL10n::*label)() const;
    std::array<const char*, 2> storedNames;  // simplified, then traditional (nullptr when the same)
};

const std::array<MonitoringType, 13>& types()
{
    using T = l10n::AppL10n;
    // Built on first use and kept for the program's life. The row order is the order
    // monitoringTypeCodes returns.
    static const std::array<MonitoringType, 13> kTypes{{
        {"FOUNDATION_PIT", &T::monitoringTypeFoundationPit, {"基坑", nullptr}},
        {"DAM", &T::monitoringTypeDam, {"大坝", "大壩"}},
        {"SLOPE", &T::monitoringTypeSlope, {"边坡", "邊坡"}},
        {"BRIDGE", &T::monitoringTypeBridge, {"桥梁", "橋樑"}},
        {"TUNNEL", &T::monitoringTypeTunnel, {"隧道", nullptr}},
        {"PIPELINE", &T::monitoringTypePipeline, {"管道", nullptr}},
        {"SETTLEMENT", &T::monitoringTypeSettlement, {"建筑沉降", "建築沉降"}},
        {"METRO", &T::monitoringTypeMetro, {"地铁", "地鐵"}},
        {"MINING", &T::monitoringTypeMining, {"矿山", "礦山"}},
        {"ANCIENT_BUILDING", &T::monitoringTypeAncientBuilding, {"古建筑", "古建築"}},
        {"TOWER", &T::monitoringTypeTower, {"塔类", "塔類"}},
        {"WHARF", &T::monitoringTypeWharf, {"码头", "碼頭"}},
        {"CUSTOM", &T::monitoringTypeCustom, {"自定义", "自定義"}},
    }};
    return kTypes;
}

}  // namespace

const QStringList& monitoringTypeCodes()
{
    static const QStringList kCodes = [] {
        QStringList codes;
        for (const auto& type : types())
            codes.append(QString::fromLatin1(type.code));
        return codes;
    }();
    return kCodes;
}

QString monitoringTypeLabel(const l10n::AppL10n& t, const std::optional<QString>& code)
{
    if (!code)
        return {};
    for (const auto& type : types()) {
        if (*code == QLatin1String(type.code))
            return (t.*type.label)();
    }
    return *code;
}

// Trims before comparing, so " 边坡 " gives "SLOPE". An unknown text is also returned, so a result
// is not proof of a known code.
std::optional<QString> monitoringTypeCodeFromStoredValue(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    const QString text = value->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    for (const auto& type : types()) {
        if (text == QLatin1String(type.code))
            return text;
        for (const char* name : type.storedNames) {
            // The null test skips types whose two spellings are the same. The names are UTF-8,
            // unlike the plain ASCII codes.
            if (name && text == QString::fromUtf8(name))
                return QString::fromLatin1(type.code);
        }
    }
    return text;
}

QString alarmSeverityLabel(const l10n::AppL10n& t, const QString& code)
{
    // INDETERMINATE is shown with the info label. Matching is case-sensitive, so "critical" would
    // come back unchanged.
    if (code == QLatin1String("INDETERMINATE"))
        return t.alarmSeverityInfo();
    if (code == QLatin1String("WARNING"))
        return t.alarmSeverityWarning();
    if (code == QLatin1String("MINOR"))
        return t.alarmSeverityMinor();
    if (code == QLatin1String("MAJOR"))
        return t.alarmSeverityMajor();
    if (code == QLatin1String("CRITICAL"))
        return t.alarmSeverityCritical();
    return code;
}

}  // namespace client
