// The asset management's two tabs driven as a user does, over a FakeCloud project
// with bound devices and monitoring points: their rows, their filter, their loads
// and their actions on the platform.

#include "project_pages/asset_fixture.h"

#include "base/async.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/workorder_draft.h"
#include "store/wy_device_repository.h"
#include "ui/components/pull_to_refresh.h"
#include "ui/pages/project/asset_manage_list.h"
#include "ui/pages/project/device_manage_tab.h"
#include "ui/pages/project/point_manage_tab.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using client::AssetDeviceItem;
using client::AssetMonitoringPointItem;
using client::DeviceManageTab;
using client::Json;
using client::PointManageTab;
using client::WyDeviceStatus;
using project_pages_test::uuid;

// The search goes through the whole widget tree below the card, so a text is found wherever the
// layout nests its label. Button captions are not in the result, because a QPushButton is no
// QLabel.
QStringList textsOf(const QWidget* card)
{
    QStringList out;
    for (const QLabel* label : card->findChildren<QLabel*>())
        out << label->text();
    return out;
}

// The caption must match exactly, and the first match wins. A card without such a button gives
// null, and the tests pass the result straight on to a mouse click, so a renamed action shows up
// here first.
QPushButton* link(const QWidget* card, const QString& text)
{
    for (QPushButton* button : card->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Adds to the asset fixture what both tabs need: one way to open a tab and wait for its first
// load, and the path of a device's attribute read, used to make that read fail.
class AssetTabs : public project_pages_test::AssetFixture {
protected:
    // Works for either tab because both offer isLoading() and list(). The tab comes back with its
    // first load finished, so tests can read rows and cards at once and take loadCount() as their
    // baseline.
    template <typename Tab>
    Tab& open()
    {
        // The window is the parent and deletes the tab with itself. Tests that open several tabs
        // in a loop delete each one earlier, which also takes it out of the window.
        auto* tab = new Tab(*services, info, &window);
        tab->resize(window.size());
        tab->show();
        // Checked before any event is processed, so the load must have started by the time show()
        // returns, and the spinner must already stand in for the missing rows.
        EXPECT_TRUE(tab->isLoading());
        EXPECT_TRUE(tab->list()->showsSpinner()) << "nothing shown yet";
        EXPECT_TRUE(support::waitUntil([tab] { return !tab->isLoading(); }));
        // Lets work queued by the end of the load run before a test looks at the cards or clicks
        // on them.
        support::processEvents();
        return *tab;
    }

    // Filled with one device's id, the path names the attribute read of that device alone, so the
    // other devices in the same load are still read normally.
    QString attributesPath(const QString& id) const
    {
        return QStringLiteral("/api/plugins/telemetry/DEVICE/%1/values/attributes").arg(id);
    }
};

// ---- the device tab ---------------------------------------------------------------

struct DeviceRow {
    QString serial;
    // What the card is titled with. It equals the serial where the device has no usable display
    // name.
    QString shown;
    WyDeviceStatus status;
    bool active;
};

// Ten devices give six rows. Numbers 5 and 6 drop out for a blank or absent deviceId, 9 because
// its record is not found, and 10 because its record read fails. The creation times fall from
// 6000, so the rows are expected newest first.
TEST_F(AssetTabs, DeviceRowsFollowTheirAttributes)
{
    // The padding is deliberate: the model, serial, display name and status must be trimmed before
    // use, so " 1 " still reads as measuring and " M9L " as "M9L".
    device(1, " M9L ",
           Json{{"deviceId", " WY01 "}, {"deviceName", " Deck "}, {"wyDeviceStatus", " 1 "}, {"active", true}}, 6000);
    // A status outside the known ones, here "7", falls back to idle, while the text "true" counts
    // as active just as the boolean does.
    device(2, "T8L", Json{{"deviceId", "WY02"}, {"wyDeviceStatus", "7"}, {"active", "true"}}, 5000);
    // Only the lower-case text is accepted, so "TRUE" leaves the device offline. A display name of
    // blanks counts as none, and the serial is shown in its place.
    device(3, "T8L", Json{{"deviceId", "WY03"}, {"active", "TRUE"}, {"deviceName", "   "}}, 4000);
    device(4, "T8L", Json{{"deviceId", "WY04"}, {"active", "1"}}, 3000);
    // A serial that was read but is blank removes the device from the list, unlike device 8 below,
    // whose attributes cannot be read at all.
    device(5, "T8L", Json{{"deviceId", "  "}}, 2900);
    device(6, "T8L", Json::object(), 2800);
    // The status may also arrive as a number: 3 reads as testing. With no creation time the row
    // goes behind the dated ones, and its card shows a dash.
    device(7, "T8L", Json{{"deviceId", "WY07"}, {"wyDeviceStatus", 3}}, nullptr);
    // The attributes stored here never reach the tab, because their read fails. The row stays, but
    // as "plat-8", idle and inactive, in spite of the stored WY08 and true.
    const QString unreadable = device(8, "T8L", Json{{"deviceId", "WY08"}, {"active", true}}, 2000);
    const QString missing = device(9, "T8L", Json{{"deviceId", "WY09"}}, 1900);
    const QString failing = device(10, "T8L", Json{{"deviceId", "WY10"}}, 1800);
    // Also contained by the project: a point (an asset), and the device a second time.
    point(1, "P", 10);
    cloud.failNext("GET", attributesPath(unreadable), support::FakeCloud::errorReply(500, 2, QStringLiteral("x")));
    cloud.failNext("GET", QStringLiteral("/api/device/") + missing, support::FakeCloud::notFound());
    cloud.failNext("GET", QStringLiteral("/api/device/") + failing,
                   support::FakeCloud::errorReply(500, 2, QStringLiteral("down")));

    DeviceManageTab& tab = open<DeviceManageTab>();
    const QList<DeviceRow> expected{
        {"WY01", "Deck", WyDeviceStatus::measuring, true}, {"WY02", "WY02", WyDeviceStatus::idle, true},
        {"WY03", "WY03", WyDeviceStatus::idle, false},     {"WY04", "WY04", WyDeviceStatus::idle, false},
        {"plat-8", "plat-8", WyDeviceStatus::idle, false}, {"WY07", "WY07", WyDeviceStatus::testing, false},
    };
    // A fatal check, because the loop below indexes rows() by the expected count and would read
    // past the end of a shorter list.
    ASSERT_EQ(tab.rows().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const AssetDeviceItem& row = tab.rows()[i];
        EXPECT_EQ(row.serial, expected[i].serial) << i;
        EXPECT_EQ(row.shownName(), expected[i].shown) << i;
        EXPECT_EQ(row.wyDeviceStatus, expected[i].status) << i;
        EXPECT_EQ(row.active, expected[i].active) << i;
    }
    EXPECT_EQ(tab.rows()[0].deviceModel(), QStringLiteral("M9L"));
    // Row 4 is device 8. Its shown name comes from the fallback, so the optional display name
    // itself must remain unset.
    EXPECT_FALSE(tab.rows()[4].displayName) << "an unreadable device has no display name";

    const QList<QWidget*> cards = tab.list()->cards();
    ASSERT_EQ(cards.size(), expected.size());
    EXPECT_TRUE(textsOf(cards[0]).contains(QStringLiteral("● Online")));
    EXPECT_TRUE(textsOf(cards[0]).contains(QStringLiteral("Measuring"))) << textsOf(cards[0]).join('|').toStdString();
    EXPECT_TRUE(textsOf(cards[0]).contains(QStringLiteral("Device ID: WY01")));
    EXPECT_TRUE(textsOf(cards[0]).contains(QStringLiteral("Device type: M9L")));
    EXPECT_TRUE(textsOf(cards[3]).contains(QStringLiteral("Offline")));
    EXPECT_TRUE(textsOf(cards[5]).contains(QStringLiteral("Created: -"))) << "no creation time sorts last";
    EXPECT_EQ(tab.list()->footer()->text(), QStringLiteral("-- No more --"));
    EXPECT_TRUE(tab.list()->footer()->isVisible());
    EXPECT_EQ(toastText(), QString()) << "one device failing is no failed load";
}

// The relation query is replaced by one that returns the same Contains relation twice, which must
// give one row and one read of the device.
TEST_F(AssetTabs, ADeviceContainedTwiceIsListedOnce)
{
    const QString id = device(1, "T8L", Json{{"deviceId", "WY01"}});
    Json relation = Json::object();
    relation["from"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), projectId);
    relation["to"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), id);
    relation["type"] = "Contains";
    relation["typeGroup"] = "COMMON";
    cloud.serve("GET", QStringLiteral("/api/relations"), [relation](const support::RecordedRequest&) {
        return support::FakeResponse::json(Json::array({relation, relation}));
    });
    DeviceManageTab& tab = open<DeviceManageTab>();
    EXPECT_EQ(tab.rows().size(), 1);
    // Counting the reads as well as the rows shows that the duplicate costs no second fetch, not
    // merely that a second row is hidden.
    EXPECT_EQ(requests("GET", QStringLiteral("/api/device/") + id), 1);
}

struct EmptyCase {
    // The filter text typed by the user. Whether it is empty decides which of the two lines is
    // shown when no row is left.
    const char* keyword;
    bool withDevice;
    const char* line;
};

TEST_F(AssetTabs, TheEmptyLineSaysWhetherAFilterIsOn)
{
    // The order matters: the device created for the second case stays in the cloud, so the case
    // that needs a project without devices has to run first.
    const EmptyCase cases[] = {{"", false, "No devices"}, {"zzz", true, "No matching devices"}};
    for (const EmptyCase& row : cases) {
        if (row.withDevice)
            device(1, "T8L", Json{{"deviceId", "WY01"}});
        DeviceManageTab& tab = open<DeviceManageTab>();
        // The result is checked right after this call without waiting, so a new filter must apply
        // to the loaded rows at once and not by way of another load.
        tab.setInputs(QString::fromLatin1(row.keyword), 0);
        EXPECT_TRUE(tab.list()->emptyLabel()->isVisible()) << row.keyword;
        EXPECT_EQ(tab.list()->emptyLabel()->text(), QString::fromLatin1(row.line));
        EXPECT_FALSE(tab.list()->footer()->isVisible());
        // Each pass opens its own tab, so this one is removed before the next is created in the
        // same window.
        delete &tab;
    }
}

TEST_F(AssetTabs, AFailedRelationQueryIsToldAndLeavesAnEmptyList)
{
    // The project does hold a device, so the empty list below can only come from the failed query.
    device(1, "T8L", Json{{"deviceId", "WY01"}});
    cloud.failNext("GET", QStringLiteral("/api/relations"), support::FakeCloud::errorReply(500, 2, QStringLiteral("x")));
    DeviceManageTab& tab = open<DeviceManageTab>();
    EXPECT_EQ(toastText(), QStringLiteral("Failed to load device data"));
    EXPECT_TRUE(tab.rows().isEmpty());
    EXPECT_TRUE(logs.contains(QStringLiteral("加载设备数据失败: ")));
}

// The first load is held at its relation query while a second one runs to its end. When the first
// is then released, its answer names WY01, but the list must keep the second load's WY02.
TEST_F(AssetTabs, OfTwoQuickLoadsTheLaterOneWinsWhicheverEndsLast)
{
    const QString first = device(1, "T8L", Json{{"deviceId", "WY01"}});
    const QString second = device(2, "T8L", Json{{"deviceId", "WY02"}});
    // Builds a relation answer that names a single device, so the row left at the end tells which
    // load produced it.
    const auto contains = [this](const QString& id) {
        Json relation = Json::object();
        relation["from"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), projectId);
        relation["to"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), id);
        relation["type"] = "Contains";
        relation["typeGroup"] = "COMMON";
        return Json::array({relation});
    };
    DeviceManageTab& tab = open<DeviceManageTab>();
    ASSERT_EQ(tab.rows().size(), 2);

    // Shared with the handler by reference. The first request after this point is held back, and
    // later ones are answered at once.
    int calls = 0;
    cloud.serve("GET", QStringLiteral("/api/relations"), [&](const support::RecordedRequest&) {
        ++calls;
        return calls == 1 ? support::FakeResponse::json(contains(first)).held()
                          : support::FakeResponse::json(contains(second));
    });
    tab.list()->refresher()->trigger();
    // Waiting for the held request makes sure the refresh has taken the first answer. Were the
    // second load started earlier, the two could swap answers and the test would prove nothing.
    ASSERT_TRUE(support::waitUntil([&] { return cloud.http().heldCount() == 1; }));
    // Called directly and not awaited, so the test goes on while the earlier load is still open.
    client::launch(tab.loadData(), QStringLiteral("second load"));
    ASSERT_TRUE(support::waitUntil([&] { return tab.rows().size() == 1; }));
    EXPECT_EQ(tab.rows()[0].serial, QStringLiteral("WY02"));
    EXPECT_EQ(tab.list()->cards().size(), 1);

    // Connected after the second load has put its row on show, so that the wait below is for the
    // end of the load that was overtaken.
    int ended = 0;
    QObject::connect(&tab, &DeviceManageTab::loadEnded, &tab, [&ended] { ++ended; });
    cloud.http().releaseHeld();
    // The overtaken load must still report its end. Without this wait the checks below could pass
    // before its late answer had been handled.
    ASSERT_TRUE(support::waitUntil([&] { return ended == 1; }));
    ASSERT_EQ(tab.rows().size(), 1);
    EXPECT_EQ(tab.rows()[0].serial, QStringLiteral("WY02")) << "the overtaken load changed nothing";
    EXPECT_FALSE(tab.isLoading());
}

// The press has to do three things: open the overview with the serial, point the instrument client
// at the platform's id, and record that id on the row already saved for this serial.
TEST_F(AssetTabs, PressingACardOpensTheInstrumentThroughTheRelay)
{
    const QString id = device(1, "T8L", Json{{"deviceId", "WY01"}, {"deviceName", "Deck"}});
    // Saved beforehand under a name other than the platform's "Deck", so that an update of the row
    // can be told from an overwrite.
    support::await(services->deviceRepository().saveDevice(QStringLiteral("WY01"), std::nullopt,
                                                           QStringLiteral("Mine"), false, true));
    DeviceManageTab& tab = open<DeviceManageTab>();
    ASSERT_EQ(tab.list()->cards().size(), 1);
    QWidget* card = tab.list()->cards()[0];
    // Four pixels below the top edge, so that the press is meant for the card itself. A child
    // button under the pointer would take it instead.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 4));
    ASSERT_TRUE(support::waitUntil([this] { return !screens.opened.isEmpty(); }));
    EXPECT_EQ(screens.opened[0].name, QStringLiteral("device_overview"));
    EXPECT_EQ(screens.opened[0].inputs.value("deviceId", ""), "WY01");
    // The screen receives the serial WY01, whereas the client is addressed by the platform id.
    // Mixing up the two would still open the screen, so both are checked.
    EXPECT_EQ(services->instrument().deviceUuid(), std::optional<QString>(id));
    const auto saved = support::await(services->deviceRepository().getSavedDeviceById(QStringLiteral("WY01")));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, QStringLiteral("Mine")) << "an existing row keeps its name";
    EXPECT_EQ(saved->entityUuid, std::optional<QString>(id));
}

// The device has two relations, Contains from the project and Measures to a point. Unbinding must
// remove the first and leave the second, along with the device's attributes.
TEST_F(AssetTabs, UnbindDeletesOnlyTheContainsRelation)
{
    const QString id = device(1, "T8L", Json{{"deviceId", "WY01"}, {"deviceName", "Deck"}});
    const QString p = point(1, "P1", 10);
    relate("DEVICE", id, "ASSET", p, "Measures", channel("T1"));
    DeviceManageTab& tab = open<DeviceManageTab>();

    // The answer has to be set before the click, since the dialog is answered while the click's
    // action runs. A declined dialog must send no DELETE.
    dialogs.confirmAnswer = false;
    QTest::mouseClick(link(tab.list()->cards()[0], QStringLiteral("Unbind")), Qt::LeftButton);
    support::processEvents();
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Confirm Unbind"));
    EXPECT_EQ(dialogs.confirms[0].message, QStringLiteral("Unbind device \"Deck\"?"));
    EXPECT_EQ(requests("DELETE", QStringLiteral("/api/relation")), 0);

    dialogs.confirmAnswer = true;
    QTest::mouseClick(link(tab.list()->cards()[0], QStringLiteral("Unbind")), Qt::LeftButton);
    // Both conditions are needed: an empty list could also be seen while the reload after the
    // unbind is still running.
    ASSERT_TRUE(support::waitUntil([&] { return tab.rows().isEmpty() && !tab.isLoading(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Unbound successfully"));
    // Each comparison adds 0 or 1, so the sum is the number of Measures relations left in the
    // cloud.
    int measures = 0;
    for (const Json& r : cloud.relations())
        measures += r.value("type", "") == "Measures";
    EXPECT_EQ(measures, 1);
    EXPECT_TRUE(cloud.attribute(QStringLiteral("DEVICE"), id, QStringLiteral("SERVER_SCOPE"),
                                QStringLiteral("deviceName")));
}

TEST_F(AssetTabs, AFailedUnbindIsToldAndReloadsNothing)
{
    device(1, "T8L", Json{{"deviceId", "WY01"}});
    DeviceManageTab& tab = open<DeviceManageTab>();
    // Taken as a baseline because opening the tab has already loaded. The later check asks for no
    // further load, not for a fixed number.
    const int loads = tab.loadCount();
    cloud.failNext("DELETE", QStringLiteral("/api/relation"), support::FakeCloud::errorReply(500, 2, QStringLiteral("x")));
    dialogs.confirmAnswer = true;
    QTest::mouseClick(link(tab.list()->cards()[0], QStringLiteral("Unbind")), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([this] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Unbind failed"));
    EXPECT_EQ(tab.loadCount(), loads);
    EXPECT_EQ(tab.rows().size(), 1);
}

struct EditCase {
    const char* displayName;  // attribute deviceName; null: none
    const char* label;        // the record's label; null: none
    // The name the editor is opened with: the trimmed attribute if there is one, else the record's
    // label, else "plat-1".
    const char* initial;
    // The answer the editor gives when it closes. True must bring exactly one more load, false
    // none.
    bool saved;
};

// The three cases walk down the fallback for the name: " Deck " beats "Lab" and is trimmed, "Lab"
// is used without a display name, and with neither the editor starts from "plat-1".
TEST_F(AssetTabs, EditOpensTheDeviceEditorAndATrueResultReloads)
{
    const EditCase cases[] = {{" Deck ", "Lab", "Deck", true}, {nullptr, "Lab", "Lab", false},
                              {nullptr, nullptr, "plat-1", true}};
    for (const EditCase& row : cases) {
        Json attributes{{"deviceId", "WY01"}};
        if (row.displayName)
            attributes["deviceName"] = row.displayName;
        const QString id = device(1, "T8L", attributes);
        // The record is copied, changed and put back, because the label is a field of the device
        // record and not an attribute.
        if (row.label) {
            Json record = *cloud.device(id);
            record["label"] = row.label;
            cloud.putDevice(record);
        }
        // The cloud and the device number are the same in each pass, so the name is written over
        // here and not left to whatever the first case stored.
        if (!row.displayName)
            cloud.setAttribute(QStringLiteral("DEVICE"), id, QStringLiteral("SERVER_SCOPE"), QStringLiteral("deviceName"),
                               "");
        DeviceManageTab& tab = open<DeviceManageTab>();
        const int loads = tab.loadCount();
        // Cleared so that index 0 below is the screen opened in this pass.
        screens.opened.clear();
        screens.answers[QStringLiteral("device_modify")] = row.saved;
        QTest::mouseClick(link(tab.list()->cards()[0], QStringLiteral("Edit")), Qt::LeftButton);
        ASSERT_TRUE(support::waitUntil([&] { return !screens.opened.isEmpty(); }));
        EXPECT_EQ(screens.opened[0].name, QStringLiteral("device_modify"));
        EXPECT_TRUE(screens.opened[0].hasContext);
        EXPECT_EQ(screens.opened[0].inputs.value("displayName", ""), row.initial);
        EXPECT_EQ(screens.opened[0].inputs.value("projectId", ""), client::str(projectId));
        // The result is ignored on purpose. After a false answer no load starts and the condition
        // holds at once, so the count below is what decides.
        support::waitUntil([&] { return !tab.isLoading(); });
        support::processEvents();
        EXPECT_EQ(tab.loadCount(), loads + (row.saved ? 1 : 0)) << row.initial;
        delete &tab;
    }
}

TEST_F(AssetTabs, AWorkOrderAboutADeviceStartsFromItsDraft)
{
    const QString id = device(1, "T8L", Json{{"deviceId", "WY01"}, {"deviceName", "Deck"}});
    DeviceManageTab& tab = open<DeviceManageTab>();
    const int loads = tab.loadCount();
    // A true answer is what makes the Edit action reload. Giving it here shows that this action
    // takes no notice of it.
    screens.answers[QStringLiteral("workorder_editor")] = true;
    QTest::mouseClick(link(tab.list()->cards()[0], QStringLiteral("Create Work Order")), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([&] { return !screens.opened.isEmpty(); }));
    EXPECT_EQ(screens.opened[0].name, QStringLiteral("workorder_editor"));
    // The draft travels as JSON, so it is read back and compared as a whole, which also catches a
    // field that should have stayed at its default.
    const auto draft = client::WorkorderSaveDraft::fromJson(screens.opened[0].inputs["draft"]);
    client::WorkorderSaveDraft expected;
    expected.title = QStringLiteral("Deck");
    expected.refs = {client::WorkorderRefSelection{QStringLiteral("DEVICE"), id, QStringLiteral("Deck"), {}}};
    EXPECT_EQ(draft, expected);
    support::processEvents();
    EXPECT_EQ(tab.loadCount(), loads) << "the editor's result is not used";
}

// ---- the monitoring-point tab -----------------------------------------------------

TEST_F(AssetTabs, PointRowsNameTheirDeviceAndTarget)
{
    // This device has a serial but no display name, and the row bound to it is expected to show
    // "plat-1", not WY01.
    const QString deck = device(1, "M9L", Json{{"deviceId", "WY01"}});
    const QString pump = looseDevice(2, "Pump");
    const QString other = looseDevice(3, "Other");
    // The record's own device name wins over the relation's device.
    const QString named = point(1, "Named", 6000, Json{{"deviceLabel", "Deck A"}, {"fields", Json::array({"dx", "DY"})}});
    // The padded key must appear as "T1", and the record's "Deck A" must win although the relation
    // comes from "Other".
    relate("DEVICE", other, "ASSET", named, "Measures", channel(" T1 "));
    const QString whole = point(2, "Whole", 5000);
    Json deviceBinding = Json::object();
    // A binding to the device as a whole has no channel, so the key is a dash and the card leaves
    // out the target part.
    deviceBinding["device"] = Json{{"fields", Json::array({"temp"})}};
    relate("DEVICE", pump, "ASSET", whole, "Measures", deviceBinding);
    point(3, "Loose", 4000);
    const QString text = point(4, "Text", 3000);
    // This builds a JSON string holding the text of an object, not the object itself. The tab must
    // parse such a binding too, and so find the key T9.
    relate("DEVICE", deck, "ASSET", text, "Measures", Json(R"({"channel":{"key":"T9"}})"));

    PointManageTab& tab = open<PointManageTab>();
    struct Expected {
        const char* label;
        const char* device;
        const char* key;
        const char* bound;
    };
    const Expected expected[] = {
        {"Named", "Deck A", "T1", "Bound device: Deck A (Target: T1)"},
        {"Whole", "Pump", "-", "Bound device: Pump"},
        {"Loose", "-", "-", "Bound device: -"},
        {"Text", "plat-1", "T9", "Bound device: plat-1 (Target: T9)"},
    };
    // Fatal, because the loop indexes both the fixed array and the cards by the row number.
    ASSERT_EQ(tab.rows().size(), std::size(expected));
    const QList<QWidget*> cards = tab.list()->cards();
    for (qsizetype i = 0; i < tab.rows().size(); ++i) {
        const AssetMonitoringPointItem& row = tab.rows()[i];
        EXPECT_EQ(row.point.label, QString::fromLatin1(expected[i].label));
        EXPECT_EQ(row.deviceName, QString::fromLatin1(expected[i].device)) << expected[i].label;
        EXPECT_EQ(row.channelKey, QString::fromLatin1(expected[i].key)) << expected[i].label;
        EXPECT_EQ(cards[i]->findChild<QLabel*>(QStringLiteral("boundDevice"))->text(),
                  QString::fromLatin1(expected[i].bound));
    }
    QStringList tags;
    for (const QLabel* tag : cards[0]->findChild<QWidget*>(QStringLiteral("metrics"))->findChildren<QLabel*>())
        tags << tag->text();
    // The metrics keep the order and the letter case of the record's fields. A point without
    // fields gets a single dash, as the third card shows next.
    EXPECT_EQ(tags, (QStringList{"dx", "DY"}));
    tags.clear();
    for (const QLabel* tag : cards[2]->findChild<QWidget*>(QStringLiteral("metrics"))->findChildren<QLabel*>())
        tags << tag->text();
    EXPECT_EQ(tags, QStringList{"-"});
}

TEST_F(AssetTabs, ThreePointsOnOneUnnamedDeviceReadItOncePerLoad)
{
    const QString deck = looseDevice(1, "Deck");
    for (int n = 1; n <= 3; ++n)
        relate("DEVICE", deck, "ASSET", point(n, "P", n), "Measures", channel("T1"));
    // The points' one read of their shared device fails, so the tab must find the name.
    const QString path = QStringLiteral("/api/device/") + deck;
    // Exactly one failure is queued, so the first read of the device fails and the next one
    // succeeds.
    cloud.failNext("GET", path, support::FakeCloud::errorReply(500, 2, QStringLiteral("busy")), 1);
    PointManageTab& tab = open<PointManageTab>();
    ASSERT_EQ(tab.rows().size(), 3);
    for (const AssetMonitoringPointItem& row : tab.rows())
        EXPECT_EQ(row.deviceName, QStringLiteral("Deck"));
    // One failed read plus one successful one. With three points on the device, a read for each
    // row would give a higher count.
    EXPECT_EQ(requests("GET", path), 1 + 1);
}

TEST_F(AssetTabs, AFailedPointQueryIsTold)
{
    point(1, "P", 1);
    cloud.failNext("GET", QStringLiteral("/api/relations"), support::FakeCloud::errorReply(500, 2, QStringLiteral("x")));
    PointManageTab& tab = open<PointManageTab>();
    EXPECT_EQ(toastText(), QStringLiteral("Failed to load monitoring point data"));
    EXPECT_TRUE(tab.rows().isEmpty());
    // The plain line is expected, not one about a filter, because no filter has been set.
    EXPECT_EQ(tab.list()->emptyLabel()->text(), QStringLiteral("No monitoring points"));
}

// The deletion is tried twice, first refused by the platform and then accepted, so that both the
// kept row and the removed one are covered.
TEST_F(AssetTabs, DeletingAPointRemovesItsAssetOnly)
{
    const QString deck = device(1, "M9L", Json{{"deviceId", "WY01"}});
    const QString p = point(1, "Pier", 1);
    relate("DEVICE", deck, "ASSET", p, "Measures", channel("T1"));
    PointManageTab& tab = open<PointManageTab>();

    cloud.failNext("DELETE", QStringLiteral("/api/asset/") + p,
                   support::FakeCloud::errorReply(500, 2, QStringLiteral("locked")));
    dialogs.confirmAnswer = true;
    QTest::mouseClick(link(tab.list()->cards()[0], QStringLiteral("Delete")), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([this] { return !toastText().isEmpty(); }));
    // The platform's own reason follows the fixed prefix, so the two parts are checked separately.
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Delete failed: "))) << toastText().toStdString();
    EXPECT_TRUE(toastText().contains(QStringLiteral("locked")));
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Delete this monitoring point?"));
    EXPECT_EQ(dialogs.confirms[0].message, QStringLiteral("This action cannot be undone. Delete \"Pier\"?"));
    EXPECT_TRUE(dialogs.confirms[0].danger);
    EXPECT_EQ(tab.rows().size(), 1);

    // The queued failure is used up and the dialog still answers yes, so this same click now goes
    // through.
    QTest::mouseClick(link(tab.list()->cards()[0], QStringLiteral("Delete")), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([&] { return tab.rows().isEmpty() && !tab.isLoading(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Deleted successfully"));
    EXPECT_FALSE(cloud.asset(p));
    // The platform drops the point's relations with it; the tab deletes none itself.
    EXPECT_TRUE(cloud.http().requestsTo(QStringLiteral("/api/relation")).isEmpty()) << "the tab deletes a relation";
    // Three relations existed: project to device, project to point, and device to point. The two
    // that touch the point are gone, which leaves one.
    ASSERT_EQ(cloud.relations().size(), 1);
    EXPECT_EQ(cloud.relations()[0]["to"]["id"], deck.toStdString()) << "the project keeps its device";
}

TEST_F(AssetTabs, PointEditAndWorkOrderOpenTheirScreens)
{
    const QString p = point(1, "Pier", 1);
    PointManageTab& tab = open<PointManageTab>();
    const int loads = tab.loadCount();
    screens.answers[QStringLiteral("monitoring_point_editor")] = true;
    QTest::mouseClick(link(tab.list()->cards()[0], QStringLiteral("Edit")), Qt::LeftButton);
    // Waits for the reload to finish, because the next click looks up the first card again and
    // needs the list in its final state.
    ASSERT_TRUE(support::waitUntil([&] { return tab.loadCount() == loads + 1 && !tab.isLoading(); }));
    ASSERT_EQ(screens.opened.size(), 1);
    EXPECT_EQ(screens.opened[0].name, QStringLiteral("monitoring_point_editor"));
    EXPECT_TRUE(screens.opened[0].hasContext);

    QTest::mouseClick(link(tab.list()->cards()[0], QStringLiteral("Create Work Order")), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([&] { return screens.opened.size() == 2; }));
    const auto draft = client::WorkorderSaveDraft::fromJson(screens.opened[1].inputs["draft"]);
    client::WorkorderSaveDraft expected;
    expected.title = QStringLiteral("Pier");
    // The reference is of kind POINT although the id is that of the point's asset.
    expected.refs = {client::WorkorderRefSelection{QStringLiteral("POINT"), p, QStringLiteral("Pier"), {}}};
    EXPECT_EQ(draft, expected);
}

}  // namespace
