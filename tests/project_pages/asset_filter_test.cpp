// What the asset tabs' shared keyword keeps of the rows they hold.

#include "view_models/office/asset_items.h"

#include <gtest/gtest.h>

namespace {

using client::AssetDeviceItem;
using client::AssetMonitoringPointItem;

// Passing std::nullopt as display gives a device without a name of its own, so the filter has to
// cope with a missing name. The type is stored as given, blanks included.
AssetDeviceItem deviceRow(const char* serial, std::optional<QString> display, const char* type)
{
    AssetDeviceItem row;
    row.serial = QString::fromLatin1(serial);
    row.displayName = std::move(display);
    row.device.type = QString::fromLatin1(type);
    return row;
}

// The name is "id" plus the label, so "Beta" is named "idBeta". That lets the keyword "idbeta"
// prove a match on the name, as no other column holds that text.
AssetMonitoringPointItem pointRow(const char* label, const char* device, const char* key, QStringList fields)
{
    client::MonitoringPoint point{cloud::AssetId(QString::fromLatin1(label)), QStringLiteral("id") + label,
                                  QString::fromLatin1(label), std::nullopt, std::move(fields), 0};
    return AssetMonitoringPointItem{point, QString::fromLatin1(device), QString::fromLatin1(key)};
}

// The keyword is already trimmed and in lower case, as assetKeyword delivers it. The kept rows are
// listed by serial or label in their original order.
struct FilterCase {
    const char* keyword;
    QStringList kept;
};

TEST(AssetFilter, DevicesMatchOnNameSerialOrTrimmedModel)
{
    const QList<AssetDeviceItem> rows{deviceRow("WY01", QStringLiteral("Deck"), " M9L "),
                                      deviceRow("ZQ-77", std::nullopt, "T8L")};
    // An empty keyword keeps all rows. Matches may start anywhere in a text and ignore the case of
    // the row, but punctuation counts: "zq-" finds "ZQ-77", whereas "q77" finds nothing because
    // the dash stands between.
    const FilterCase cases[] = {{"", {"WY01", "ZQ-77"}}, {"m9", {"WY01"}},  {"m9l", {"WY01"}}, {"deck", {"WY01"}},
                                {"zq-", {"ZQ-77"}},      {"t8", {"ZQ-77"}}, {"w", {"WY01"}},   {"q77", {}}};
    for (const FilterCase& row : cases) {
        QStringList kept;
        for (const AssetDeviceItem& item : client::filterAssetDevices(rows, QString::fromLatin1(row.keyword)))
            kept << item.serial;
        EXPECT_EQ(kept, row.kept) << row.keyword;
    }
}

TEST(AssetFilter, PointsMatchOnLabelNameDeviceTargetOrMetricCode)
{
    const QList<AssetMonitoringPointItem> rows{pointRow("Alpha", "Deck", "T1", {"DX", "settle"}),
                                               pointRow("Beta", "-", "-", {}), pointRow("Gamma", "Pump", "-", {"rain"})};
    // The "-" shown for an absent device or target is searched like other text, so "-" keeps Beta
    // and Gamma but not Alpha, which has both. "ett" matches inside the metric code "settle".
    const FilterCase cases[] = {{"", {"Alpha", "Beta", "Gamma"}},
                                {"-", {"Beta", "Gamma"}},
                                {"dx", {"Alpha"}},
                                {"ett", {"Alpha"}},
                                {"t1", {"Alpha"}},
                                {"pump", {"Gamma"}},
                                {"idbeta", {"Beta"}},
                                {"zz", {}}};
    for (const FilterCase& row : cases) {
        QStringList kept;
        for (const AssetMonitoringPointItem& item : client::filterAssetPoints(rows, QString::fromLatin1(row.keyword)))
            kept << item.point.label;
        EXPECT_EQ(kept, row.kept) << row.keyword;
    }
}

TEST(AssetFilter, TheKeywordIsTheTrimmedLowerCasedText)
{
    EXPECT_EQ(client::assetKeyword(QStringLiteral("  ABC \t")), QStringLiteral("abc"));
    EXPECT_EQ(client::assetKeyword(QStringLiteral("   ")), QString());
    // Zero and negative times count as no date and show a dash instead of a day around 1970.
    EXPECT_EQ(client::formatAssetDate(0), QStringLiteral("-"));
    EXPECT_EQ(client::formatAssetDate(-5), QStringLiteral("-"));
}

}  // namespace
