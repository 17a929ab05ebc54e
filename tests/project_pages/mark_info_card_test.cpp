// The floor plan's mark card as a user meets it: the metric codes and latest values
// it reads, both faces' rows, and its actions from a tap on the plan: the point's
// data overview and editor, delete and unbind (yes, no, failure, the tab closed
// meanwhile) and opening an instrument with and without its saved row.

#include "project_pages/pages_fixture.h"

#include "instrument/rpc/wy_api_client.h"
#include "store/wy_device_repository.h"
#include "ui/components/modal_overlay.h"
#include "ui/pages/project/data_tab.h"
#include "ui/pages/project/floor_plan_box.h"
#include "ui/pages/project/mark_info_card.h"
#include "view_models/office/data_tab_marks.h"
#include "view_models/office/mark_latest_values.h"

#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

using client::Json;
using client::MarkInfoCardContent;
using project_pages_test::uuid;

// Turns the narrow strings of the case tables and the non-Latin log messages into Qt strings
// without losing characters.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// ---- the codes and the values ---------------------------------------------------

struct FieldsRow {
    // Doubles as the name of the generated test, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Nothing here means that the attribute is not stored at all, which differs from an empty
    // text.
    std::optional<cloud::KvValue> stored;
    QStringList codes;
};

class MarkFields : public testing::TestWithParam<FieldsRow> {};

TEST_P(MarkFields, GiveTheCodesInStoredOrder)
{
    EXPECT_EQ(client::markMetricCodes(GetParam().stored), GetParam().codes);
}

// A text holding a JSON list gives its elements in order, and elements that are not texts turn
// into their JSON form: 5 becomes "5" and null becomes "null". A text that is not JSON counts as
// one code. Valid JSON of another kind, such as an object, a number or a quoted string, gives
// none, and so does a stored value that is no text.
INSTANTIATE_TEST_SUITE_P(
    Forms, MarkFields,
    testing::Values(FieldsRow{"jsonList", QString(R"(["dy","dx"])"), {"dy", "dx"}},
                    FieldsRow{"listElementsAsTexts", QString(R"(["dx", 5, null])"), {"dx", "5", "null"}},
                    FieldsRow{"plainText", QString("disp x"), {"disp x"}},
                    FieldsRow{"jsonObject", QString(R"({"dx": 1})"), {}},
                    FieldsRow{"jsonNumber", QString("5"), {}},
                    FieldsRow{"jsonString", QString(R"("dx")"), {}},
                    FieldsRow{"emptyText", QString(""), {}},
                    FieldsRow{"absent", std::nullopt, {}},
                    FieldsRow{"notAText", cloud::KvValue(qint64(5)), {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ValueRow {
    const char* name;
    cloud::KvValue value;
    // Tells a JSON value apart from an ordinary text, as both arrive as a string.
    bool isJson;
    std::optional<double> number;
};

class MarkValues : public testing::TestWithParam<ValueRow> {};

TEST_P(MarkValues, ReadNumbersAndNumericTextsOnly)
{
    // Compared exactly, which works because 3, 1.5, 1.25 and -0.5 have exact binary forms.
    EXPECT_EQ(client::markMetricValue(GetParam().value, GetParam().isJson), GetParam().number);
}

// Texts are read as numbers with outer spaces ignored, so " 1.25 " gives 1.25. A boolean is not
// turned into 0 or 1, and neither words nor an empty text become zero: they have no value.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MarkValues,
    testing::Values(ValueRow{"integer", qint64(3), false, 3.0}, ValueRow{"real", 1.5, false, 1.5},
                    ValueRow{"paddedText", QString(" 1.25 "), false, 1.25},
                    ValueRow{"negativeText", QString("-0.5"), false, -0.5},
                    ValueRow{"wordText", QString("high"), false, std::nullopt},
                    ValueRow{"trueText", QString("true"), false, std::nullopt},
                    ValueRow{"emptyText", QString(""), false, std::nullopt},
                    ValueRow{"boolean", true, false, std::nullopt},
                    ValueRow{"json", QString("[1]"), true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the card over the fake platform ----------------------------------------------

// Dialogs whose questions the test answers, with the App's own bottom sheet.
class ScriptedDialogs final : public client::ScreenDialogs {
public:
    // Records the question and answers at once with the value set at that moment, so a test must
    // set answer before the click that leads here.
    QCoro::Task<bool> confirm(QWidget*, client::ConfirmRequest request) override
    {
        confirms.append(request);
        co_return answer;
    }
    QCoro::Task<std::optional<int>> pickRow(QWidget*, client::WheelRequest) override { co_return std::nullopt; }
    // Opens a real sheet over the window, so that cards can be found, clicked and closed as in
    // use, and notes the height cap it was asked for.
    QCoro::Task<QVariant> openSheet(QWidget* anchor, QWidget* sheet, double heightCap) override
    {
        caps.append(heightCap);
        return client::openBottomSheet(anchor, sheet, heightCap);
    }
    QCoro::Task<std::optional<QString>> pickFile(QWidget*, client::FileRequest) override { co_return std::nullopt; }

    // No by default, so a question that a test did not expect can't lead to a write.
    bool answer = false;
    QList<client::ConfirmRequest> confirms;
    QList<double> caps;
};

class MarkCard : public project_pages_test::PagesFixture {
protected:
    // Sets up a project with one floor plan. The plan refers to its picture by the link the cloud
    // returned on storing it; without a matching link the picture would not load and openTab()
    // would wait in vain.
    MarkCard()
    {
        // Installed on the window before any tab or card exists, so that the questions and sheets
        // opened from it come to the scripted object.
        client::installDialogs(&window, &scripted);
        projectId = project(1, QStringLiteral("Harbour Bridge"));
        const Json image = cloud.putImage(QStringLiteral("plan"), planBytes());
        Json plan = Json::object();
        plan["id"] = "plan-1";
        plan["name"] = "Ground";
        plan["publicLink"] = image["publicLink"];
        plan["imageWidth"] = 800;
        plan["imageHeight"] = 400;
        attribute(projectId, "floorPlans", Json::array({plan}));
    }

    // Makes a point with its mark at (10 n, 20) percent, so point 1 is tapped at (10, 20) and
    // point 2 at (20, 20). Without fields the attribute stays absent. Call it before openTab(),
    // which loads the marks.
    QString point(int n, const QString& label, std::optional<Json> fields = std::nullopt)
    {
        const QString id = pointAsset(n, label);
        if (fields)
            attribute(id, "fields", *fields);
        place("ASSET", id, 10.0 * n, 20);
        return id;
    }

    // Makes a device with its mark at (10 n, 60) percent, in a row of its own below the points, so
    // a point and a device of the same number do not overlap. The serial goes into a server
    // attribute and is distinct from the platform id that is returned.
    QString device(int n, const QString& serial)
    {
        const QString id = uuid('d', n);
        Json record = Json::object();
        record["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), id);
        record["name"] = client::str(QStringLiteral("Deck %1").arg(n));
        record["type"] = "M7";
        cloud.putDevice(record);
        cloud.setAttribute(QStringLiteral("DEVICE"), id, QStringLiteral("SERVER_SCOPE"), QStringLiteral("deviceId"),
                           client::str(serial));
        place("DEVICE", id, 10.0 * n, 60);
        return id;
    }

    // A mark needs two things: the project's "Contains" relation to the entity and the entity's
    // own position attribute. Unbinding removes the first and leaves the second, which a test
    // below depends on.
    void place(const char* type, const QString& id, double x, double y)
    {
        Json r = Json::object();
        r["from"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), projectId);
        r["to"] = support::FakeCloud::entityId(QString::fromLatin1(type), id);
        r["type"] = "Contains";
        r["typeGroup"] = "COMMON";
        cloud.putRelation(r);
        Json at = Json::object();
        at["x"] = x;
        at["y"] = y;
        cloud.setAttribute(QString::fromLatin1(type), id, QStringLiteral("SERVER_SCOPE"),
                           QStringLiteral("floorPlanMarker"), at);
    }

    // The tab with its marks and picture in, devices shown too.
    void openTab()
    {
        const client::ProjectInfo project =
            support::await(client::ProjectInfo::queryById(services->cloud(), cloud::AssetId(projectId)));
        tab = std::make_unique<client::DataTab>(*services, project, 0, 0, &window);
        tab->resize(800, 600);
        tab->show();
        // A fatal assertion leaves just this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well. Both the marks and the picture must be in
        // before a mark can be tapped.
        ASSERT_TRUE(support::waitUntil([&] {
            return !tab->marks().isLoading() && tab->plan()->state() == client::FloorPlanBox::State::shown;
        }));
        // The chip switches the device marks on; a tap on a device's position would miss without
        // it.
        QTest::mouseClick(tab->deviceChip(), Qt::LeftButton);
    }

    // Taps the mark at (x, y) percent and waits for its card.
    MarkInfoCardContent* tap(double x, double y)
    {
        // Worked out from the current geometry, so a tap still lands after the window or the tab
        // was resized.
        const QPoint at = tab->plan()->geometry().markerRect(QPointF(x, y)).center().toPoint();
        QTest::mouseClick(tab->plan(), Qt::LeftButton, {}, at);
        // Not fatal, so the result can be null after a timeout and callers must check it.
        EXPECT_TRUE(support::waitUntil([&] { return shownCard() != nullptr; }));
        return shownCard();
    }

    // Null when no sheet is open and also when the topmost one holds something other than a card.
    [[nodiscard]] MarkInfoCardContent* shownCard() const
    {
        client::ModalOverlay* overlay = client::ModalOverlay::topmost(&window);
        return overlay ? qobject_cast<MarkInfoCardContent*>(overlay->content()) : nullptr;
    }

    static QPushButton* button(MarkInfoCardContent* card, const QString& label)
    {
        for (QPushButton* each : card->buttons()) {
            if (each->text() == label)
                return each;
        }
        ADD_FAILURE() << "no button " << label.toStdString();
        return nullptr;
    }

    // Counts the requests that list relations by their source, which loading the marks sends.
    // Tests take the number after the tab has opened and compare later, so a difference of one
    // means one reload.
    [[nodiscard]] int listings() const
    {
        const auto all = cloud.http().requestsTo(QStringLiteral("/api/relations"));
        return int(std::count_if(all.begin(), all.end(), [](const auto& request) {
            return request.query.hasQueryItem(QStringLiteral("fromId"));
        }));
    }

    [[nodiscard]] qsizetype valueReads(const QString& id) const
    {
        const QString base = QStringLiteral("/api/plugins/telemetry/ASSET/%1/values/").arg(id);
        return cloud.http().requestsTo(base + QStringLiteral("attributes")).size()
               + cloud.http().requestsTo(base + QStringLiteral("timeseries")).size();
    }

    // A card made directly, for its rows.
    std::unique_ptr<MarkInfoCardContent> card(client::MarkInfo details, const QString& id = uuid('b', 99))
    {
        // Read before details is moved into the inputs below. Anything but a device, including
        // empty details, is treated as an asset.
        const bool device = std::holds_alternative<client::DeviceMarkInfo>(details);
        client::MarkCardInputs inputs{
            .context = &window,
            .entityId = device ? cloud::EntityId(cloud::DeviceId(id)) : cloud::EntityId(cloud::AssetId(id)),
            .details = std::move(details),
            .project = client::ProjectInfo{cloud::AssetId(projectId), QStringLiteral("Harbour")}};
        return std::make_unique<MarkInfoCardContent>(*services, std::move(inputs));
    }

    static QStringList labels(const QList<QPushButton*>& buttons)
    {
        QStringList shown;
        for (const QPushButton* each : buttons)
            shown.append(each->text());
        return shown;
    }

    // The window's dialogs point to this object; it is declared before tab, so the tab is
    // destroyed first and can still reach it.
    ScriptedDialogs scripted;
    QString projectId;
    // Held by pointer so that a test can destroy the tab while a request is on its way.
    std::unique_ptr<client::DataTab> tab;
};

using Row = MarkInfoCardContent::InfoRow;
using Tile = MarkInfoCardContent::Tile;

// The target is shown as stored, so " T-1 " keeps its spaces, but one made up of spaces is left
// out with its row. The device row stays even without a device and then reads "N/A".
TEST_F(MarkCard, PointFaceShowsTheBindingAndTheTargetOnlyWhenNotBlank)
{
    struct Case {
        std::optional<QString> device;
        std::optional<QString> key;
        QList<Row> rows;
    };
    const QList<Case> cases{
        {QStringLiteral("WY0101"), QStringLiteral(" T-1 "),
         {{"Bound Device", "WY0101"}, {"Monitoring Target", " T-1 "}}},
        {QStringLiteral("WY0101"), QStringLiteral("  "), {{"Bound Device", "WY0101"}}},
        {std::nullopt, std::nullopt, {{"Bound Device", "N/A"}}},
    };
    for (const Case& each : cases) {
        const auto shown = card(client::PointMarkInfo{QStringLiteral("Pier 3"), each.device, each.key});
        EXPECT_EQ(shown->title(), QStringLiteral("Pier 3"));
        EXPECT_EQ(shown->infoRows(), each.rows);
        EXPECT_EQ(labels(shown->buttons()), (QStringList{"View Monitoring Data", "Edit", "Delete"}));
        EXPECT_EQ(shown->onlineText(), QString());
    }
}

// A device without a name is titled by its serial, here "SN-7". Everything shown comes from the
// details handed in, which is why no request may go out.
TEST_F(MarkCard, DeviceFaceShowsStateTypeAndStatusAndLoadsNothing)
{
    struct Case {
        bool active;
        const char* name;
        client::WyDeviceStatus status;
        const char* title;
        const char* online;
        const char* statusLabel;
    };
    const QList<Case> cases{
        {true, "Deck camera", client::WyDeviceStatus::idle, "Deck camera", "Online", "Idle"},
        {false, "", client::WyDeviceStatus::initializing, "SN-7", "Offline", "Initializing"},
        {true, "x", client::WyDeviceStatus::measuring, "x", "Online", "Measuring"},
        {true, "x", client::WyDeviceStatus::testing, "x", "Online", "Testing"},
        {true, "x", client::WyDeviceStatus::accuracyCalibration, "x", "Online", "Accuracy calibrating"},
    };
    // Taken after the fixture's own set-up, so that just the requests made by the cards would
    // change it.
    const qsizetype before = cloud.http().requests().size();
    for (const Case& each : cases) {
        client::DeviceMarkInfo info;
        info.active = each.active;
        info.deviceName = text(each.name);
        info.deviceId = QStringLiteral("SN-7");
        info.cloudId = uuid('d', 7);
        info.model = QStringLiteral("M9L");
        info.wyDeviceStatus = each.status;
        const auto shown = card(info, uuid('d', 7));
        EXPECT_EQ(shown->title(), text(each.title));
        EXPECT_EQ(shown->onlineText(), text(each.online));
        EXPECT_EQ(shown->infoRows(), (QList<Row>{{"Device Type", "M9L"}, {"Device Status", text(each.statusLabel)}}));
        EXPECT_EQ(labels(shown->buttons()), (QStringList{"View Monitoring Data", "Unbind"}));
        EXPECT_TRUE(shown->tiles().isEmpty());
    }
    // Gives a request that was merely scheduled the chance to go out before the count is compared.
    support::processEvents();
    EXPECT_EQ(cloud.http().requests().size(), before) << "a device card reads nothing";

    // Details that are neither a point nor a device give a card with no rows and no actions.
    const auto empty = card(client::MarkInfo{});
    EXPECT_TRUE(empty->buttons().isEmpty());
    EXPECT_TRUE(empty->infoRows().isEmpty());
}

// Two reads in a row: the point's stored codes, then the latest values of those codes. "dx" has
// 2.5 at 1000 and the text "1.25" at 2000, so the later one shows, with three decimals, as 1.250.
// "dz" is rounded from -0.12345 to -0.123. "dy" has no value and "flag" holds a boolean, so both
// show "--".
TEST_F(MarkCard, PointTilesShowTheLatestValueOfEachStoredCode)
{
    struct Case {
        const char* name;
        std::optional<Json> fields;
        QList<Tile> tiles;
        const char* note;
    };
    const QList<Case> cases{
        {"array", Json::array({"dx", "dy", "flag", "dz"}),
         {{"dx", "1.250", " mm"}, {"dy", "--", " mm"}, {"flag", "--", " mm"}, {"dz", "-0.123", " mm"}},
         ""},
        {"plainText", Json("dx"), {{"dx", "1.250", " mm"}}, ""},
        {"none", std::nullopt, {}, "No monitoring data"},
    };
    int n = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // A new point for each case keeps the request counts below apart, as the path contains the
        // point's id.
        const QString id = point(++n, QStringLiteral("P"), each.fields);
        cloud.addPoint(QStringLiteral("ASSET"), id, QStringLiteral("dx"), 1000, Json(2.5));
        cloud.addPoint(QStringLiteral("ASSET"), id, QStringLiteral("dx"), 2000, Json("1.25"));
        cloud.addPoint(QStringLiteral("ASSET"), id, QStringLiteral("flag"), 2000, Json(true));
        cloud.addPoint(QStringLiteral("ASSET"), id, QStringLiteral("dz"), 2000, Json(-0.12345));
        const auto shown = card(client::PointMarkInfo{QStringLiteral("P"), std::nullopt, std::nullopt}, id);
        ASSERT_TRUE(support::waitUntil([&] { return !shown->isLoading(); }));
        EXPECT_EQ(shown->tiles(), each.tiles);
        EXPECT_EQ(shown->telemetryNote(), text(each.note));
        const auto latest = cloud.http().requestsTo(
            QStringLiteral("/api/plugins/telemetry/ASSET/%1/values/timeseries").arg(id));
        if (each.tiles.isEmpty()) {
            EXPECT_TRUE(latest.isEmpty()) << "no codes, no second read";
            continue;
        }
        // One request fetches the values of all codes together.
        ASSERT_EQ(latest.size(), 1);
        QStringList codes;
        for (const Tile& tile : each.tiles)
            codes.append(tile.code);
        // The keys are asked for in stored order, the same order as the tiles. Decoding is needed
        // because the commas may be escaped in the query.
        EXPECT_EQ(latest[0].query.queryItemValue(QStringLiteral("keys"), QUrl::FullyDecoded), codes.join(QLatin1Char(',')));
        // Asks the platform to keep the value types, so a number arrives as a number and a boolean
        // can be told from a text.
        EXPECT_EQ(latest[0].query.queryItemValue(QStringLiteral("useStrictDataTypes")), QStringLiteral("true"));
    }
}

TEST_F(MarkCard, SpinsWhileLoadingAndAfterAFailureLogsAndShowsNoValues)
{
    const QString id = point(1, QStringLiteral("P"), Json::array({"dx"}));
    const QString latestPath = QStringLiteral("/api/plugins/telemetry/ASSET/%1/values/timeseries").arg(id);
    // Holds the second read, the one for the values, so that the card stays in its loading state
    // for as long as the test looks at it.
    cloud.holdWhen(latestPath, [](const support::RecordedRequest&) { return true; });
    const auto loading = card(client::PointMarkInfo{QStringLiteral("P"), std::nullopt, std::nullopt}, id);
    ASSERT_TRUE(support::waitUntil([&] { return cloud.http().heldCount() == 1; }));
    EXPECT_TRUE(loading->isLoading());
    EXPECT_TRUE(loading->showsSpinner());
    // No note while loading, or the user would read "No monitoring data" before the answer is in.
    EXPECT_EQ(loading->telemetryNote(), QString());
    cloud.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([&] { return !loading->isLoading(); }));
    EXPECT_FALSE(loading->showsSpinner());
    // The code is known though it has no value yet, so there is a tile with "--" and not the note.
    EXPECT_EQ(loading->tiles(), (QList<Tile>{{"dx", "--", " mm"}}));

    const QString other = point(2, QStringLiteral("Q"), Json::array({"dx"}));
    // Here the first read fails. The codes stay unknown, so there is nothing to make tiles from
    // and the card falls back to the note.
    cloud.failNext("GET", QStringLiteral("/api/plugins/telemetry/ASSET/%1/values/attributes").arg(other),
                   support::FakeCloud::errorReply(500, 2, QStringLiteral("down")));
    const auto failed = card(client::PointMarkInfo{QStringLiteral("Q"), std::nullopt, std::nullopt}, other);
    ASSERT_TRUE(support::waitUntil([&] { return !failed->isLoading(); }));
    EXPECT_TRUE(logs.contains(text("加载监测数据失败: ")));
    EXPECT_TRUE(failed->tiles().isEmpty());
    EXPECT_EQ(failed->telemetryNote(), QStringLiteral("No monitoring data"));
}

// Both actions close the card and then open a screen. The second tap makes a new card, as the
// first one is gone after its button was used.
TEST_F(MarkCard, ATappedPointOpensItsDataOverviewOrItsEditor)
{
    const QString id = point(1, QStringLiteral("Pier 3"), Json::array({"dx"}));
    ASSERT_NO_FATAL_FAILURE(openTab());
    MarkInfoCardContent* shown = tap(10, 20);
    ASSERT_NE(shown, nullptr);
    // The sheet may take at most 85 percent of the window's height; one entry means one sheet was
    // opened.
    EXPECT_EQ(scripted.caps, QList<double>{0.85});
    EXPECT_EQ(shown->title(), QStringLiteral("Pier 3"));
    EXPECT_LE(shown->height(), int(window.height() * 0.85));
    ASSERT_TRUE(support::waitUntil([&] { return !shown->isLoading(); }));
    QTest::mouseClick(button(shown, QStringLiteral("View Monitoring Data")), Qt::LeftButton);
    // Checked right after the click, before any event runs, so the card has to close within the
    // click itself, ahead of the screen being opened.
    EXPECT_EQ(shownCard(), nullptr) << "closed first";
    ASSERT_TRUE(support::waitUntil([&] { return screens.opened.size() == 1; }));
    EXPECT_EQ(screens.opened[0].name, QStringLiteral("point_detail"));
    EXPECT_TRUE(screens.opened[0].hasContext);
    EXPECT_EQ(screens.opened[0].inputs["pointIds"], Json::array({client::str(id)}));
    EXPECT_EQ(screens.opened[0].inputs["projectId"], client::str(projectId));

    shown = tap(10, 20);
    ASSERT_NE(shown, nullptr);
    // Clicked without waiting for the values, so the action has to work while the card is still
    // loading.
    QTest::mouseClick(button(shown, QStringLiteral("Edit")), Qt::LeftButton);
    EXPECT_EQ(shownCard(), nullptr);
    ASSERT_TRUE(support::waitUntil([&] { return screens.opened.size() == 2; }));
    EXPECT_EQ(screens.opened[1].name, QStringLiteral("monitoring_point_editor"));
    EXPECT_TRUE(scripted.confirms.isEmpty());
}

// A card takes the height its content needs up to the cap. Sixty codes are far too many for it, so
// the tall card ends exactly at the cap and the rest is reached by scrolling.
TEST_F(MarkCard, ATallCardStopsAtTheCapAndItsMiddleScrolls)
{
    Json many = Json::array();
    for (int i = 0; i < 60; ++i)
        many.push_back(client::str(QStringLiteral("m%1").arg(i)));
    point(1, QStringLiteral("Short"));
    point(2, QStringLiteral("Tall"), many);
    ASSERT_NO_FATAL_FAILURE(openTab());
    // A window of 700 pixels gives a cap of 700 * 0.85 = 595. The size is set before the first
    // tap, since the cards are laid out against it.
    window.resize(480, 700);
    const int cap = int(window.height() * 0.85);
    MarkInfoCardContent* shown = tap(10, 20);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(support::waitUntil([&] { return !shown->isLoading(); }));
    support::processEvents();
    EXPECT_LT(shown->height(), cap);
    EXPECT_EQ(shown->width(), window.width());
    // Closed before the next tap, because the sheet's overlay lies above the plan.
    QTest::mouseClick(shown->closeButton(), Qt::LeftButton);

    shown = tap(20, 20);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(support::waitUntil([&] { return !shown->isLoading(); }));
    // Waited for rather than checked once, as the tiles appear after loading and the height
    // follows with the next layout.
    ASSERT_TRUE(support::waitUntil([&] { return shown->height() == cap; }));
    auto* scroll = shown->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // A range above zero means the content is taller than the visible part, so nothing is cut off
    // without a way to reach it.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(shown->tiles().size(), 60);
}

TEST_F(MarkCard, TheCloseCrossAndATapBesideTheCardChangeNothing)
{
    point(1, QStringLiteral("Pier 3"));
    ASSERT_NO_FATAL_FAILURE(openTab());
    // Taken after the tab has loaded, so its own listing is already included and a later one would
    // stand out.
    const int before = listings();
    MarkInfoCardContent* shown = tap(10, 20);
    ASSERT_NE(shown, nullptr);
    QTest::mouseClick(shown->closeButton(), Qt::LeftButton);
    EXPECT_EQ(shownCard(), nullptr);
    shown = tap(10, 20);
    ASSERT_NE(shown, nullptr);
    // The click goes to the overlay near its top left corner, while the card sits at the bottom
    // edge.
    QTest::mouseClick(client::ModalOverlay::topmost(&window), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(shownCard(), nullptr);
    support::processEvents();
    EXPECT_TRUE(screens.opened.isEmpty());
    EXPECT_EQ(listings(), before);
    // The point's asset is still on the platform, so closing the card has deleted nothing.
    EXPECT_TRUE(cloud.asset(uuid('b', 1)).has_value());
}

// One run of an action that asks first: unbind chooses between the device's Unbind and the point's
// Delete, yes is the user's answer, and fails makes the platform refuse the write.
struct ChangeRow {
    const char* name;
    bool unbind;
    bool yes;
    bool fails;
};

class MarkCardChange : public MarkCard, public testing::WithParamInterface<ChangeRow> {};

// Goes from the tap through the question to one of three ends: No writes nothing, a refused write
// keeps the card open, and success closes it and reloads the marks once.
TEST_P(MarkCardChange, AsksThenWritesReloadsOrKeepsTheCardOpen)
{
    const ChangeRow& row = GetParam();
    // Both marks exist in each case, so an action on one can be checked to have left the other
    // alone.
    const QString pointId = point(1, QStringLiteral("Pier 3"));
    const QString deviceId = device(2, QStringLiteral("SN0002"));
    ASSERT_NO_FATAL_FAILURE(openTab());
    const int before = listings();
    // Unbinding deletes the relation between project and device and keeps the device, whereas
    // deleting a point removes the asset itself.
    const QString path = row.unbind ? QStringLiteral("/api/relation") : QStringLiteral("/api/asset/") + pointId;
    if (row.fails)
        cloud.failNext("DELETE", path, support::FakeCloud::errorReply(500, 2, QStringLiteral("down")));
    scripted.answer = row.yes;

    MarkInfoCardContent* shown = row.unbind ? tap(20, 60) : tap(10, 20);
    ASSERT_NE(shown, nullptr);
    // Becomes null when the card is destroyed, which the plain pointer can't tell; the success
    // branch waits for that.
    const QPointer<MarkInfoCardContent> guard(shown);
    QTest::mouseClick(button(shown, row.unbind ? QStringLiteral("Unbind") : QStringLiteral("Delete")), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([&] { return scripted.confirms.size() == 1; }));
    const client::ConfirmRequest asked = scripted.confirms[0];
    if (row.unbind) {
        EXPECT_EQ(asked.title, QStringLiteral("Confirm Unbind"));
        EXPECT_EQ(asked.message, QStringLiteral("Unbind device \"Deck 2\"?"));
        EXPECT_FALSE(asked.danger);
    } else {
        EXPECT_EQ(asked.title, QStringLiteral("Confirm Delete"));
        EXPECT_EQ(asked.message, QStringLiteral("Delete monitoring point \"Pier 3\"?"));
        // Deleting is asked as a dangerous action and unbinding is not, since the device survives
        // it.
        EXPECT_TRUE(asked.danger);
    }
    const QString done = row.unbind ? QStringLiteral("Unbound successfully") : QStringLiteral("Deleted successfully");
    const QString failed = row.unbind ? QStringLiteral("Unbind failed") : QStringLiteral("failed");
    // Counts by method, so other requests on the same path do not pass for the delete.
    const auto writes = [&] {
        const auto all = cloud.http().requestsTo(path);
        return std::count_if(all.begin(), all.end(), [](const auto& r) { return r.method == "DELETE"; });
    };

    if (!row.yes) {
        // Lets a write or a reload that was wrongly started show up before the counts are checked.
        support::processEvents();
        EXPECT_EQ(writes(), 0);
        EXPECT_EQ(shownCard(), shown) << "still open";
        EXPECT_EQ(listings(), before);
        return;
    }
    if (row.fails) {
        ASSERT_TRUE(support::waitUntil([&] { return toastText() == failed; }));
        EXPECT_EQ(shownCard(), shown) << "a failure keeps the card";
        EXPECT_TRUE(logs.contains(row.unbind ? text("解绑失败: ") : text("删除失败: ")));
        // Nothing changed on the platform, so the marks are not fetched again.
        EXPECT_EQ(listings(), before);
        return;
    }
    // The equality also rules out a second reload: the count may rise by one and no more.
    ASSERT_TRUE(support::waitUntil([&] { return toastText() == done && listings() == before + 1; }));
    EXPECT_EQ(shownCard(), nullptr);
    // The marks can be read once the reload is over; before that they may still be the old ones.
    ASSERT_TRUE(support::waitUntil([&] { return guard.isNull() && !tab->marks().isLoading(); }));
    EXPECT_EQ(writes(), 1);
    if (row.unbind) {
        const auto request = cloud.http().requestsTo(path).last();
        // A relation is named by its source, target and type together, so all three must be right
        // or another link would be removed.
        EXPECT_EQ(request.query.queryItemValue(QStringLiteral("fromId")), projectId);
        EXPECT_EQ(request.query.queryItemValue(QStringLiteral("toId")), deviceId);
        EXPECT_EQ(request.query.queryItemValue(QStringLiteral("relationType")), QStringLiteral("Contains"));
        EXPECT_TRUE(cloud.device(deviceId).has_value());
        // The position stays on the device after unbinding, so the mark disappears because the
        // relation is gone.
        EXPECT_TRUE(cloud.attribute(QStringLiteral("DEVICE"), deviceId, QStringLiteral("SERVER_SCOPE"),
                                    QStringLiteral("floorPlanMarker")));
        // Two marks were placed and one is left.
        EXPECT_EQ(tab->marks().marks().size(), 1) << "the point is left";
    } else {
        EXPECT_FALSE(cloud.asset(pointId).has_value());
        EXPECT_TRUE(cloud.device(deviceId).has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, MarkCardChange,
                         testing::Values(ChangeRow{"deleteYes", false, true, false},
                                         ChangeRow{"deleteNo", false, false, false},
                                         ChangeRow{"deleteFails", false, true, true},
                                         ChangeRow{"unbindYes", true, true, false},
                                         ChangeRow{"unbindNo", true, false, false},
                                         ChangeRow{"unbindFails", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tab is destroyed while its delete is still unanswered. When the answer arrives there is
// nobody to tell, so neither a toast nor a reload may follow, and the delete itself still takes
// effect.
TEST_F(MarkCard, ATabClosedDuringADeleteIsLeftAlone)
{
    const QString pointId = point(1, QStringLiteral("Pier 3"));
    ASSERT_NO_FATAL_FAILURE(openTab());
    const int before = listings();
    // Holds the delete alone, so that other requests for the same asset would still be answered.
    cloud.holdWhen(QStringLiteral("/api/asset/") + pointId,
                   [](const support::RecordedRequest& request) { return request.method == "DELETE"; });
    scripted.answer = true;
    MarkInfoCardContent* shown = tap(10, 20);
    ASSERT_NE(shown, nullptr);
    QTest::mouseClick(button(shown, QStringLiteral("Delete")), Qt::LeftButton);
    // Makes sure the request is really under way; destroying the tab earlier would test something
    // else.
    ASSERT_TRUE(support::waitUntil([&] { return cloud.http().heldCount() == 1; }));
    tab.reset();
    cloud.http().releaseHeld();
    // Shows that the answer was given after the tab had gone, and so that the checks below come
    // late enough.
    ASSERT_TRUE(support::waitUntil([&] { return !cloud.asset(pointId).has_value(); }));
    support::processEvents();
    EXPECT_EQ(toastText(), QString());
    EXPECT_EQ(listings(), before) << "no reload";
}

// Opening a device from the plan needs a saved row for its serial. An unknown serial gets a new
// row, a known one keeps its row untouched, and a serial that can't be saved is refused.
TEST_F(MarkCard, ATappedDeviceOpensAsAnInstrumentKeepingASavedRow)
{
    const QString fresh = device(1, QStringLiteral("SN0001"));
    const QString known = device(2, QStringLiteral("SN0002"));
    const QString odd = device(3, QStringLiteral(".."));
    // Saved with another cloud id and a name of its own, so that any overwriting by the mark's
    // data would be seen in the comparison below.
    support::await(services->deviceRepository().saveDevice(QStringLiteral("SN0002"), QStringLiteral("old-cloud"),
                                                           QStringLiteral("Kept name"), false, true));
    // Read back so that later checks compare with what was really stored, including the fields the
    // call does not name.
    const auto keptBefore = support::await(services->deviceRepository().getSavedDeviceById(QStringLiteral("SN0002")));
    ASSERT_TRUE(keptBefore);
    ASSERT_NO_FATAL_FAILURE(openTab());

    struct Case {
        double x;
        QString serial;
        QString cloudId;
    };
    // Devices 1 and 2 have their marks at 10 and 20 percent across.
    const QList<Case> cases{{10, QStringLiteral("SN0001"), fresh}, {20, QStringLiteral("SN0002"), known}};
    for (const Case& each : cases) {
        MarkInfoCardContent* shown = tap(each.x, 60);
        ASSERT_NE(shown, nullptr);
        QTest::mouseClick(button(shown, QStringLiteral("View Monitoring Data")), Qt::LeftButton);
        ASSERT_TRUE(support::waitUntil([&] { return shownCard() == nullptr; }));
        ASSERT_TRUE(support::waitUntil([&] { return !screens.opened.isEmpty(); }));
        // Taken out of the list, so the next round's wait for a non-empty list can't be met by
        // this opening.
        const auto opened = screens.opened.takeFirst();
        EXPECT_EQ(opened.name, QStringLiteral("device_overview"));
        EXPECT_EQ(opened.inputs["deviceId"], client::str(each.serial));
        // The instrument is given the platform id from the mark, also for the second device, whose
        // row was saved with "old-cloud".
        EXPECT_EQ(services->instrument().deviceUuid(), std::optional<QString>(each.cloudId));
    }
    const auto made = support::await(services->deviceRepository().getSavedDeviceById(QStringLiteral("SN0001")));
    ASSERT_TRUE(made);
    // A new row has no name of its own yet and takes the serial, not the platform name "Deck 1".
    EXPECT_EQ(made->name, QStringLiteral("SN0001"));
    EXPECT_EQ(made->entityUuid, std::optional<QString>(fresh));
    const auto kept = support::await(services->deviceRepository().getSavedDeviceById(QStringLiteral("SN0002")));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name, QStringLiteral("Kept name")) << "an existing row is left as it is";
    EXPECT_EQ(kept->entityUuid, keptBefore->entityUuid);
    EXPECT_EQ(kept->ipAddress, keptBefore->ipAddress);
    EXPECT_EQ(kept->port, keptBefore->port);
    // Even the time last seen is unchanged, so the row was not written again with equal data.
    EXPECT_EQ(kept->lastSeenTime, keptBefore->lastSeenTime);

    // A serial that may not become a saved row is refused and the card stays.
    MarkInfoCardContent* shown = tap(30, 60);
    ASSERT_NE(shown, nullptr);
    QTest::mouseClick(button(shown, QStringLiteral("View Monitoring Data")), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([&] { return toastText() == QStringLiteral("Unknown device UUID. Cannot connect."); }));
    // Unlike the other two devices, the refusal comes before the card is closed, so the user still
    // sees what was tapped.
    EXPECT_EQ(shownCard(), shown);
    EXPECT_TRUE(screens.opened.isEmpty());
    // The instrument was not switched to the refused device either; the refusal comes before that
    // step.
    EXPECT_NE(services->instrument().deviceUuid(), std::optional<QString>(odd));
    EXPECT_FALSE(support::await(services->deviceRepository().getSavedDeviceById(QStringLiteral(".."))));
}

}  // namespace
