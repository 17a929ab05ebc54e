// One instrument card on its own: the reachability probe against fake instruments on
// loopback, the cloud "active" attribute, the focal lengths of the cached
// calibrations, and deletion with and without the instrument's folders.

#include "base/app_paths.h"
#include "discovery_page/page_fixture.h"
#include "model/wy_device_attribute.h"
#include "store/wy_device_repository.h"

#include <QDir>
#include <QFile>

namespace discoverypage {
namespace {

using client::DeviceItem;
using client::DiscoveredDevice;

// Both fakes listen on loopback, so the port alone tells one instrument from another. The id is a
// separate argument because a card may point at an address where a different id answers.
DiscoveredDevice at(const QString& id, const support::FakeInstrument& instrument)
{
    DiscoveredDevice device(id);
    device.ipAddress = QStringLiteral("127.0.0.1");
    device.port = instrument.port();
    return device;
}

// Holds one card, the repository it reads from, two fake instruments and counters for the actions
// it triggers. The card gets the fixture's fake clock, so probes happen when a test advances that
// clock, while network answers need real time in the event loop.
class Card : public PageFixture {
protected:
    Card() { window.show(); }

    ~Card() override
    {
        // The window belongs to a base class and would delete its child card only after this
        // class's repository is gone, so the card is deleted here first. A test that deletes the
        // card itself must set the pointer to null, since deleting null does nothing but deleting
        // twice would crash.
        delete card;
        // The card's saved-row read comes back before the database goes.
        support::spinFor(100);
    }

    // The actions only count their calls, so a test sees that a button fired without a page behind
    // it. Call it once per test: the destructor deletes just the card stored last.
    DeviceItem* make(DiscoveredDevice device)
    {
        client::DeviceItemActions actions;
        actions.onTap = [this] { ++taps; };
        actions.onDelete = [this] { ++deletes; };
        actions.onTogglePin = [this] { ++pins; };
        card = new DeviceItem(std::move(device), actions, *services, repository);
        window.layout()->addWidget(card);
        return card;
    }

    // Lets the probe loop start and one probe at `instrument` complete.
    void probe(support::FakeInstrument& instrument, qint64 advanceMs = 2000)
    {
        // The count is taken before the clock moves, so a request that the advance triggers is
        // seen as a new one.
        const qsizetype before = instrument.http().requestsTo(QStringLiteral("/api/attribute")).size();
        services.clock.advance(advanceMs);
        // A failed ASSERT leaves this helper only; the calling test carries on with its next line.
        ASSERT_TRUE(support::waitUntil(
            [&] { return instrument.http().requestsTo(QStringLiteral("/api/attribute")).size() > before; }));
        // The fake records a request on arrival, before the card has the answer. This real-time
        // wait lets the reply travel back and update the card.
        support::spinFor(150);
    }

    // Counts the requests received so far, for tests that need to show that no further probe was
    // made.
    [[nodiscard]] qsizetype probes(support::FakeInstrument& instrument) const
    {
        return instrument.http().requestsTo(QStringLiteral("/api/attribute")).size();
    }

    // Built from the same services the card receives, so what a test writes through this
    // repository is what the card reads. The base class must have created the services before this
    // initialiser runs, which C++ guarantees.
    client::WyDeviceRepository repository{services->deviceDatabase(), services->instrument(),
                                          client::AppPaths(services.roots()), services->network().get(),
                                          services.clock};
    support::FakeInstrument instrument{QStringLiteral("WY7001")};
    support::FakeInstrument other{QStringLiteral("WY7002")};
    DeviceItem* card = nullptr;
    int taps = 0;
    int deletes = 0;
    int pins = 0;
};

// One answer from the instrument and whether the card should then count as reachable. Each row
// gets a fresh fixture, so attributes and handlers set for one row don't carry over to the next.
struct ProbeRow {
    const char* name;
    bool atHotspot;           // the record has no address or port
    const char* answeredId;   // what the instrument answers as data.client.deviceId
    int status;               // 0: the canned answer
    bool reachable;
};

class Probe : public Card, public testing::WithParamInterface<ProbeRow> {};

// Sets up the answering fake before the card exists, lets one probe finish, then compares both the
// card's state and its label with the row.
TEST_P(Probe, AvailableOnlyWhenTheAddressAnswersWithTheCardsId)
{
    const ProbeRow& r = GetParam();
    // A record without an address is expected to be probed at the hotspot fake. Waiting on the
    // same target makes the test fail by timeout if the card asks elsewhere.
    support::FakeInstrument& target = r.atHotspot ? hotspot : instrument;
    target.clientAttributes = client::Json{{"deviceId", r.answeredId}};
    // The handler replaces the whole answer, so in the 500 row the matching id set above never
    // reaches the card.
    if (r.status != 0)
        target.onHttp("GET", QStringLiteral("/api/attribute"), support::FakeResponse::text("busy", r.status));
    make(r.atHotspot ? DiscoveredDevice(QStringLiteral("WY7001")) : at(QStringLiteral("WY7001"), instrument));
    probe(target);
    EXPECT_EQ(card->isReachable(), r.reachable);
    // isVisibleTo(card) tells whether the label would show if the card did, so the result doesn't
    // depend on the window being on screen.
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("deviceAvailableTag"))->isVisibleTo(card), r.reachable);
}

// The ids must match exactly: "wy7001" answered to a card for "WY7001" counts as another
// instrument. The names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, Probe,
    testing::Values(ProbeRow{"matching_id", false, "WY7001", 0, true},
                    ProbeRow{"another_instrument_at_the_address", false, "WY9999", 0, false},
                    ProbeRow{"id_differs_in_case", false, "wy7001", 0, false},
                    ProbeRow{"error_status", false, "WY7001", 500, false},
                    ProbeRow{"no_address_goes_to_the_hotspot", true, "WY7001", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows one card through three records: the same address with a new name, a new address with the
// wrong instrument, and that address once the right instrument answers there.
TEST_F(Card, AnAddressChangeRestartsTheProbeAndANameChangeDoesNot)
{
    instrument.clientAttributes = client::Json{{"deviceId", "WY7001"}};
    other.clientAttributes = client::Json{{"deviceId", "WY7002"}};
    make(at(QStringLiteral("WY7001"), instrument));
    probe(instrument);
    ASSERT_TRUE(card->isReachable());

    // The running loop sleeps at least 2.5 s after its probe: a restarted one would
    // probe within 2 s.
    DiscoveredDevice renamed = card->device();
    renamed.name = QStringLiteral("Bridge north");
    card->setDevice(renamed);
    const qsizetype before = probes(instrument);
    services.clock.advance(2000);
    // A request that must not happen can't be waited for, so the test gives it 150 ms of real time
    // to show up before comparing the counts.
    support::spinFor(150);
    EXPECT_EQ(probes(instrument), before);
    EXPECT_TRUE(card->isReachable());
    EXPECT_EQ(card->displayName(), QStringLiteral("Bridge north"));

    // Moved to an address where another instrument answers: the tag goes at once and
    // stays, and the old address is not asked again.
    DiscoveredDevice moved = renamed;
    moved.port = other.port();
    card->setDevice(moved);
    // No events run between setDevice and this check, so the card must drop its reachable state
    // inside the call, not at the next probe.
    EXPECT_FALSE(card->isReachable());
    const qsizetype oldAddress = probes(instrument);
    probe(other);
    EXPECT_FALSE(card->isReachable());
    services.clock.advance(6000);
    support::spinFor(150);
    EXPECT_EQ(probes(instrument), oldAddress);

    // The instrument arrives there: available at the next probe.
    other.clientAttributes = client::Json{{"deviceId", "WY7001"}};
    probe(other, 6000);
    EXPECT_TRUE(card->isReachable());
}

// The hanging handler lets the request arrive, which is all probe() waits for, but sends no
// answer. The card is then deleted with the probe still open, and the test passes if the later
// clock step and events don't crash.
TEST_F(Card, AProbeAnsweredAfterTheCardWentChangesNothing)
{
    instrument.onHttp("GET", QStringLiteral("/api/attribute"), support::FakeResponse::hang());
    make(at(QStringLiteral("WY7001"), instrument));
    probe(instrument);
    delete card;
    card = nullptr;
    services.clock.advance(10000);
    support::processEvents();
    SUCCEED();
}

// The active value is JSON, not bool, so that a row can hold true, the text "true" or null.
struct OnlineRow {
    const char* name;
    bool withEntity;
    client::Json active;  // null: not set on the platform
    bool online;
};

class Online : public Card, public testing::WithParamInterface<OnlineRow> {};

// The cloud holds the device in all rows. In no_cloud_id its attribute is even true, yet the card
// stays offline because its record has no id to ask with.
TEST_P(Online, OnlineOnlyForATrueActiveServerAttribute)
{
    const OnlineRow& r = GetParam();
    logIn();
    cloud.putDevice(client::Json{{"id", support::FakeCloud::entityId("DEVICE", QString::fromLatin1(kEntity))},
                                 {"name", "WY7001"},
                                 {"type", "P4"}});
    if (!r.active.is_null())
        cloud.setAttribute(QStringLiteral("DEVICE"), QString::fromLatin1(kEntity), QStringLiteral("SERVER_SCOPE"),
                           QStringLiteral("active"), r.active);
    DiscoveredDevice device(QStringLiteral("WY7001"));
    if (r.withEntity)
        device.entityUuid = QString::fromLatin1(kEntity);
    // Taken after the login, so that the login's own requests don't end the wait below.
    const qsizetype before = cloud.http().requests().size();
    make(device);
    if (r.withEntity) {
        ASSERT_TRUE(support::waitUntil([&] { return cloud.http().requests().size() > before; }));
        support::spinFor(150);
    } else {
        // Without a cloud id there may be no request to wait for, so the logged failure marks the
        // end of the query. The text must match the logged message exactly.
        ASSERT_TRUE(support::waitUntil([&] { return logs.contains(QStringLiteral("查询设备在线状态失败：")); }));
    }
    EXPECT_EQ(card->isOnline(), r.online);
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("deviceOnlineTag"))->isVisibleTo(card), r.online);
}

// Only the JSON boolean true means online: the text "true" gives false. With nullptr the attribute
// is never set on the fake cloud.
INSTANTIATE_TEST_SUITE_P(Rows, Online,
                         testing::Values(OnlineRow{"active_true", true, true, true},
                                         OnlineRow{"active_false", true, false, false},
                                         OnlineRow{"active_as_text", true, "true", false},
                                         OnlineRow{"no_attribute", true, nullptr, false},
                                         OnlineRow{"no_cloud_id", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first query has to fail before the login, otherwise it might still be running when the
// attribute appears. After that a new name leaves the card offline, and adding the cloud id brings
// it online without a new card.
TEST_F(Card, OnlineIsAskedAgainOnlyWhenTheCloudIdChanges)
{
    make(DiscoveredDevice(QStringLiteral("WY7001")));
    ASSERT_TRUE(support::waitUntil([&] { return logs.contains(QStringLiteral("查询设备在线状态失败：")); }));
    logIn();
    cloud.setAttribute(QStringLiteral("DEVICE"), QString::fromLatin1(kEntity), QStringLiteral("SERVER_SCOPE"),
                       QStringLiteral("active"), true);
    DiscoveredDevice named = card->device();
    named.name = QStringLiteral("renamed");
    card->setDevice(named);
    support::spinFor(150);
    EXPECT_FALSE(card->isOnline());

    DiscoveredDevice linked = named;
    linked.entityUuid = QString::fromLatin1(kEntity);
    card->setDevice(linked);
    EXPECT_TRUE(support::waitUntil([&] { return card->isOnline(); }));
}

// The row and the cached attribute are both written before the card is made, so its read finds
// them. The list is given as camera 2 (16 mm), then camera 1 (8 mm), and must read "8mm 16mm",
// which shows sorting by camera id.
TEST_F(Card, FocalLengthsComeFromTheCachedCalibrationsInCameraOrder)
{
    saveRow(QStringLiteral("WY7001"), QStringLiteral("WY7001"));
    client::WyDeviceAttribute attribute;
    client::FactoryCalibration second;
    second.cameraId = 2;
    second.focalLength = 16;
    client::FactoryCalibration first;
    first.cameraId = 1;
    first.focalLength = 8;
    attribute.cameraFactoryCalibrations = client::CalibrationList({second, first});
    support::await(repository.cacheDeviceAttribute(QStringLiteral("WY7001"), attribute));
    make(DiscoveredDevice(QStringLiteral("WY7001")));
    ASSERT_TRUE(support::waitUntil([&] { return !card->focalLengths().isEmpty(); }));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("deviceFocalLine"))->text(),
              QStringLiteral("Focal Length: 8mm 16mm"));
}

TEST_F(Card, WithoutCalibrationsTheFocalLineIsEmpty)
{
    saveRow(QStringLiteral("WY7001"), QStringLiteral("WY7001"));
    make(DiscoveredDevice(QStringLiteral("WY7001")));
    // The focal line is empty before the read as well as after it, so the wait is needed for the
    // checks to cover the state after loading.
    support::spinFor(200);
    EXPECT_TRUE(card->focalLengths().isEmpty());
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("deviceFocalLine"))->text(), QString());
}

TEST_F(Card, TheTitleFallsBackToTheIdAndTheBadgeColourFollowsTheId)
{
    DiscoveredDevice device(QStringLiteral("WY7001"));
    // This leaves the optional name set but holding an empty string, which is not the same as no
    // name. The title must fall back to the id here too.
    device.name = QString();
    make(device);
    EXPECT_EQ(card->displayName(), QStringLiteral("WY7001"));
    auto* title = card->findChild<QLabel*>(QStringLiteral("deviceTitle"));
    EXPECT_EQ(title->text(), QStringLiteral("WY7001"));
    // A name longer than two lines ends in an ellipsis; the whole name is its tooltip.
    DiscoveredDevice named = device;
    // 26 characters repeated 12 times, less the trailing space, give 311, far more than two lines
    // of a card hold.
    named.name = QStringLiteral("Very long instrument name ").repeated(12).trimmed();
    card->setDevice(named);
    support::processEvents();
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
    EXPECT_LT(title->text().size(), named.name->size());
    EXPECT_EQ(title->toolTip(), *named.name);
    // The colour must be the same on every call for one id. The check that two ids differ covers
    // this pair only; it doesn't promise a separate colour for each id.
    EXPECT_EQ(client::badgeColor(QStringLiteral("WY7001")), client::badgeColor(QStringLiteral("WY7001")));
    EXPECT_NE(client::badgeColor(QStringLiteral("WY7001")), client::badgeColor(QStringLiteral("WY7002")));
    EXPECT_EQ(client::badgeColor(QStringLiteral("WY7001")).alpha(), 255);
}

struct DeleteRow {
    const char* name;
    const char* id;
    bool tick;
    bool foldersGone;
};

class Delete : public Card, public testing::WithParamInterface<DeleteRow> {
protected:
    // The file makes the folder non-empty, so removing it takes a recursive delete. It also serves
    // as the proof that a neighbour's folder kept its contents.
    void makeFolder(const QString& path)
    {
        ASSERT_TRUE(QDir().mkpath(path));
        QFile file(path + QStringLiteral("/kept.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
};

// Runs the dialog from question to result: confirming calls the delete action once, and the
// folders go only if the box is ticked and the id is a plain folder name.
TEST_P(Delete, TheBoxRemovesOnlyThatInstrumentsFoldersForAPlainId)
{
    const DeleteRow& r = GetParam();
    const QString id = QString::fromUtf8(r.id);
    const client::AppPaths paths(services.roots());
    const QString databases = paths.getGlobalDatabasesPath();
    const QString pictures = paths.getPicturesRoot();
    // An id such as ".." would name a parent folder when joined to a path, so folders are created
    // only for plain ids.
    const bool plain = client::isPlainFolderName(id);
    if (plain) {
        makeFolder(paths.getDatabasePath(id));
        makeFolder(paths.getImagePath(id));
    }
    makeFolder(databases + QStringLiteral("/WY0002"));
    makeFolder(pictures + QStringLiteral("/WY0002"));
    make(DiscoveredDevice(id));
    card->confirmDelete();
    client::PopupWrap* confirm = dialog("deviceDeleteConfirm");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("deviceDeleteQuestion"))->text(),
              QStringLiteral("Are you sure to delete device \"%1\"?").arg(id));
    confirm->findChild<QCheckBox*>(QStringLiteral("deviceDeleteData"))->setChecked(r.tick);
    confirm->confirmButton()->click();
    // Checked right after the click with no wait, so the action has to run within the click
    // itself.
    EXPECT_EQ(deletes, 1);
    // The page's list drops the card as soon as the row is gone, before the folders.
    delete card;
    card = nullptr;
    if (r.foldersGone) {
        EXPECT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
        EXPECT_EQ(toast(), QStringLiteral("Device and related data have been deleted"));
    } else {
        // No message is expected here, so the test waits a fixed time instead of for a toast.
        support::spinFor(200);
        EXPECT_EQ(toast(), QString());
    }
    EXPECT_TRUE(support::waitUntil([&] { return !dialog("deviceDeleteConfirm"); }));
    if (plain) {
        EXPECT_EQ(QDir(paths.getDatabasePath(id)).exists(), !r.foldersGone);
        EXPECT_EQ(QDir(paths.getImagePath(id)).exists(), !r.foldersGone);
    }
    // Nothing else is touched.
    EXPECT_TRUE(QFile::exists(databases + QStringLiteral("/WY0002/kept.bin")));
    EXPECT_TRUE(QFile::exists(pictures + QStringLiteral("/WY0002/kept.bin")));
    // The id "." would point at the folder that holds all instruments and ".." at the one above
    // it. Checking the roots and the neighbour WY0002 shows that neither was followed.
    EXPECT_TRUE(QDir(services.roots().appSupport).exists());
    EXPECT_TRUE(QDir(services.roots().documents).exists());
}

// The last four rows tick the box and still expect no folder removal and no message, while the
// delete action itself runs as usual. "a\\b" is a, one backslash, b.
INSTANTIATE_TEST_SUITE_P(Rows, Delete,
                         testing::Values(DeleteRow{"ticked", "WY7001", true, true},
                                         DeleteRow{"not_ticked", "WY7001", false, false},
                                         DeleteRow{"slash", "a/b", true, false},
                                         DeleteRow{"backslash", "a\\b", true, false},
                                         DeleteRow{"dot", ".", true, false},
                                         DeleteRow{"dot_dot", "..", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counters are read straight after each click. The dialog is reached by name because
// confirmDelete returns while it is still open.
TEST_F(Card, CancelDeletesNothingAndTheButtonsRunTheirActions)
{
    make(DiscoveredDevice(QStringLiteral("WY7001")));
    card->confirmDelete();
    dialog("deviceDeleteConfirm")->cancelButton()->click();
    EXPECT_EQ(deletes, 0);
    card->findChild<QToolButton*>(QStringLiteral("devicePin"))->click();
    EXPECT_EQ(pins, 1);
    // Without an edit action the card has no edit button.
    EXPECT_FALSE(card->findChild<QToolButton*>(QStringLiteral("deviceEdit"))->isVisibleTo(card));
}

}  // namespace
}  // namespace discoverypage
