// The page's actions on its cards: search, open with the cloud source paused,
// pin, delete, rename through the cloud relay, and the manual add form.

#include "discovery_page/page_fixture.h"
#include "instrument/rpc/wy_api_client.h"
#include "ui/discovery/device_save.h"
#include "ui/discovery/device_search.h"

#include <QLineEdit>
#include <QTest>

namespace discoverypage {
namespace {

using client::DiscoveredDevice;

// Passing std::nullopt leaves a field unset, which the search rows need in order to cover records
// without a name, address or model.
DiscoveredDevice record(const char* id, std::optional<QString> name, std::optional<QString> ip,
                        std::optional<QString> model)
{
    DiscoveredDevice device{QString::fromLatin1(id)};
    device.name = std::move(name);
    device.ipAddress = std::move(ip);
    device.model = std::move(model);
    return device;
}

// The expected ids are compared as a list, so a row fixes their order as well as which ones match.
struct SearchRow {
    const char* name;
    const char* query;
    QStringList ids;
};

class Search : public testing::TestWithParam<SearchRow> {};

// Calls the filter function directly, without a page. The third record has no address and the
// second no name or model, so the rows also show what missing fields contribute to the joined
// text.
TEST_P(Search, MatchesTheJoinedFieldsLowerCased)
{
    const QList<DiscoveredDevice> devices{
        record("WY0001", QStringLiteral("Bridge North"), QStringLiteral("127.0.0.5"), QStringLiteral("P4")),
        record("WY0002", std::nullopt, QStringLiteral("127.0.0.6"), std::nullopt),
        record("SN42", QStringLiteral("Dam"), std::nullopt, QStringLiteral("M7")),
    };
    QStringList ids;
    for (const DiscoveredDevice& device : client::filterDevices(devices, QString::fromUtf8(GetParam().query)))
        ids << device.id;
    EXPECT_EQ(ids, GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(Rows, Search,
                         testing::Values(SearchRow{"empty_keeps_all", "", {"WY0001", "WY0002", "SN42"}},
                                         SearchRow{"any_case", "bridge", {"WY0001"}},
                                         SearchRow{"id_as_name_and_id", "0.6wy0002", {"WY0002"}},
                                         SearchRow{"name_into_address", "north127", {"WY0001"}},
                                         SearchRow{"id_into_model", "sn42m7", {"SN42"}},
                                         SearchRow{"address", "127.0.0", {"WY0001", "WY0002"}},
                                         SearchRow{"blank_is_literal", " ", {"WY0001"}},
                                         SearchRow{"untrimmed", " dam", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the whole page on saved rows. Tests save their rows first, then open the page, then act on
// its cards and read the result from the list, the database row or the toast.
class Actions : public PageFixture {
protected:
    // Each row is named after its id, "WY0001 name" for instance. It returns once scanning has
    // begun and all the cards are there, so tests can use a card at once.
    void openWith(std::initializer_list<const char*> rows)
    {
        for (const char* id : rows)
            saveRow(QString::fromLatin1(id), QString::fromLatin1(id) + QStringLiteral(" name"));
        open();
        ASSERT_TRUE(support::waitUntil([&] { return page->isScanning() && page->cards().size() == qsizetype(rows.size()); }));
    }

    // Looks the card up anew on each call, so a test doesn't hold on to a pointer while the list
    // changes.
    [[nodiscard]] client::DeviceItem* card(const char* id) const { return page->card(QString::fromLatin1(id)); }

    // The cloud source's queries; the login's query for the system dictionaries is not one.
    [[nodiscard]] qsizetype cloudQueries() const
    {
        auto queries = cloud.http().requestsTo(QStringLiteral("/api/entitiesQuery/find"));
        // Login sends its own query to the same path. Dropping those with the assetType filter
        // lets tests compare with exact counts such as 1 and 2.
        queries.removeIf([](const support::RecordedRequest& r) { return r.json()["entityFilter"]["type"] == "assetType"; });
        return queries.size();
    }
};

// The list, the no-match panel and the empty panel are separate states: a search that finds
// nothing must not look like a page without devices. The checks follow setText directly, so
// filtering has to happen within that call.
TEST_F(Actions, ASearchWithoutMatchShowsOnlyItsOwnPanel)
{
    openWith({"WY0001", "WY0002"});
    EXPECT_EQ(find<QLabel>("discoveryCount")->text(), QStringLiteral("Found 2 devices"));
    find<QToolButton>("discoverySearch")->click();
    EXPECT_TRUE(page->isSearching());
    auto* field = find<QLineEdit>("discoverySearchField");
    field->setText(QStringLiteral("0002"));
    EXPECT_EQ(ids(), QStringList{"WY0002"});
    // The count follows the filtered list, not all devices, and uses the singular for one.
    EXPECT_EQ(find<QLabel>("discoveryCount")->text(), QStringLiteral("Found 1 device"));
    EXPECT_TRUE(shown("discoveryClear"));

    field->setText(QStringLiteral("nothing like it"));
    EXPECT_TRUE(shown("discoveryNoMatch"));
    EXPECT_FALSE(shown("discoveryList"));
    EXPECT_FALSE(shown("discoveryEmpty"));
    EXPECT_TRUE(ids().isEmpty());

    // Clear keeps the search open; the back arrow leaves it and shows everything.
    find<QToolButton>("discoveryClear")->click();
    EXPECT_TRUE(page->isSearching());
    EXPECT_EQ(ids().size(), 2);
    // Text is entered again so that leaving the search has something to clear; the back arrow must
    // empty the field as well as close the search.
    field->setText(QStringLiteral("0001"));
    find<QToolButton>("discoveryBack")->click();
    EXPECT_FALSE(page->isSearching());
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(ids().size(), 2);
}

// Counts cloud queries in three phases: one before opening, no more while the instrument's screen
// is open, and a second after it closes.
TEST_F(Actions, OpeningAnInstrumentPausesTheCloudSourceUntilItsScreenCloses)
{
    logIn();
    saveRow(QStringLiteral("WY0001"), QStringLiteral("Bridge"), std::nullopt, std::nullopt, QString::fromLatin1(kEntity));
    open();
    ASSERT_TRUE(support::waitUntil([&] { return page->isScanning() && page->cards().size() == 1; }));
    services.clock.advance(3000);
    ASSERT_TRUE(support::waitUntil([&] { return cloudQueries() == 1; }));

    // The point lies on the card away from its buttons, so the click opens the instrument instead
    // of running an action.
    QTest::mouseClick(card("WY0001"), Qt::LeftButton, {}, QPoint(20, 120));
    ASSERT_TRUE(support::waitUntil([&] { return router->depth() == 2; }));
    EXPECT_EQ(services->instrument().deviceUuid(), QString::fromLatin1(kEntity));
    // A 3 s step was enough for the first query, so 60 s without another shows that the source is
    // paused and not merely waiting.
    services.clock.advance(60000);
    support::spinFor(100);
    EXPECT_EQ(cloudQueries(), 1);
    // The other sources and the page's list go on meanwhile.
    EXPECT_TRUE(page->service().isDiscovering());

    router->pop();
    ASSERT_TRUE(support::waitUntil([&] { return router->depth() == 1; }));
    // Lets the page react to the closed screen before the clock moves. A wait started only after
    // the advance would not benefit from those 3 s.
    support::spinFor(50);
    services.clock.advance(3000);
    EXPECT_TRUE(support::waitUntil([&] { return cloudQueries() == 2; }));
}

TEST_F(Actions, OpeningACardWithoutCloudIdClearsTheSharedOne)
{
    openWith({"WY0001"});
    // A leftover value is planted first, so finding no id afterwards proves that opening the card
    // cleared it, not that it was never set.
    services->instrument().setDeviceUuid(QStringLiteral("left-over"));
    QTest::mouseClick(card("WY0001"), Qt::LeftButton, {}, QPoint(20, 120));
    ASSERT_TRUE(support::waitUntil([&] { return router->depth() == 2; }));
    EXPECT_EQ(services->instrument().deviceUuid(), std::nullopt);
}

// Unpinned, WY0002 comes first. Pinning puts WY0001 ahead of it, and unpinning must bring back the
// starting order.
TEST_F(Actions, PinningMovesTheCardFirstAndUnpinningClearsIt)
{
    openWith({"WY0001", "WY0002"});
    ASSERT_EQ(ids(), (QStringList{"WY0002", "WY0001"}));
    card("WY0001")->findChild<QToolButton*>(QStringLiteral("devicePin"))->click();
    ASSERT_TRUE(support::waitUntil([&] { return ids() == QStringList{"WY0001", "WY0002"}; }));
    // The time comes from the fake clock, which nothing advances in this test, so the stored value
    // can be compared exactly.
    EXPECT_EQ(row(QStringLiteral("WY0001")).value(QStringLiteral("pin_time")).toLongLong(), services.clock.nowMs());
    card("WY0001")->findChild<QToolButton*>(QStringLiteral("devicePin"))->click();
    ASSERT_TRUE(support::waitUntil([&] { return ids() == QStringList{"WY0002", "WY0001"}; }));
    // Unpinned is stored as null, not as 0.
    EXPECT_TRUE(row(QStringLiteral("WY0001")).value(QStringLiteral("pin_time")).isNull());
}

// WY0003 is saved with an empty name, so the message has to use its id. The other row must stay,
// and the deleted one reads back as an empty map.
TEST_F(Actions, DeletingRemovesTheRowAndNamesItsIdWhenUnnamed)
{
    saveRow(QStringLiteral("WY0001"), QStringLiteral("Bridge"));
    saveRow(QStringLiteral("WY0003"), QString());
    open();
    ASSERT_TRUE(support::waitUntil([&] { return page->cards().size() == 2; }));
    card("WY0003")->confirmDelete();
    dialog("deviceDeleteConfirm")->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return ids() == QStringList{"WY0001"}; }));
    EXPECT_TRUE(row(QStringLiteral("WY0003")).isEmpty());
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("Deleted device \"WY0003\""); }));
}

// Adds a helper that brings the page to an open rename dialog. Tests set the relay's answer before
// calling it, and then only fill in the field and confirm.
class Rename : public Actions {
protected:
    // Logs in and links the row to a cloud id, because the new name travels through the cloud
    // relay to that id. The field must start with the current name.
    void openRenaming()
    {
        logIn();
        saveRow(QStringLiteral("WY0001"), QStringLiteral("Bridge"), std::nullopt, std::nullopt,
                QString::fromLatin1(kEntity));
        open();
        ASSERT_TRUE(support::waitUntil([&] { return page->cards().size() == 1; }));
        auto* edit = card("WY0001")->findChild<QToolButton*>(QStringLiteral("deviceEdit"));
        ASSERT_TRUE(edit->isVisibleTo(card("WY0001")));
        edit->click();
        ASSERT_NE(dialog("renameDialog"), nullptr);
        field = dialog("renameDialog")->findChild<QLineEdit*>(QStringLiteral("renameField"));
        EXPECT_EQ(field->text(), QStringLiteral("Bridge"));
    }

    QLineEdit* field = nullptr;
};

// The name is entered with blanks around it and stored as "Bridge south". Exactly one
// setDeviceName call may reach the instrument, and the dialog closes after it succeeds.
TEST_F(Rename, ARelayedRenameStoresTheNewName)
{
    cloud.relayTo(QString::fromLatin1(kEntity), [](const client::Json&) {
        return support::FakeResponse::json(client::Json{{"code", "200"}, {"msg", "success"}, {"data", nullptr}});
    });
    openRenaming();
    field->setText(QStringLiteral("  Bridge south "));
    dialog("renameDialog")->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return dialog("renameDialog") == nullptr; }));
    const auto relayed = cloud.relayed(QString::fromLatin1(kEntity));
    ASSERT_EQ(relayed.size(), 1);
    EXPECT_EQ(relayed[0].value("method", std::string()), "setDeviceName");
    EXPECT_TRUE(support::waitUntil([&] { return row(QStringLiteral("WY0001")).value(QStringLiteral("name")) == QStringLiteral("Bridge south"); }));
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("successful"); }));
}

TEST_F(Rename, ARefusalKeepsTheDialogAndTheName)
{
    // The refusal is in the answer's own code and message fields. The message has to reach the
    // user within the toast.
    cloud.relayTo(QString::fromLatin1(kEntity), [](const client::Json&) {
        return support::FakeResponse::json(client::Json{{"code", "500"}, {"msg", "name locked"}, {"data", nullptr}});
    });
    openRenaming();
    field->setText(QStringLiteral("Other"));
    dialog("renameDialog")->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return toast().startsWith(QStringLiteral("failed:")); }));
    EXPECT_TRUE(toast().contains(QStringLiteral("name locked"))) << toast().toStdString();
    // The dialog stays open so that the user can try again, and the stored name stays as it was
    // because the instrument didn't accept the new one.
    EXPECT_NE(dialog("renameDialog"), nullptr);
    EXPECT_EQ(row(QStringLiteral("WY0001")).value(QStringLiteral("name")), QStringLiteral("Bridge"));
}

// Both cases are decided after trimming. "   " becomes empty, which is an error that keeps the
// dialog open; " Bridge " equals the current name, so the dialog simply closes. Neither may send a
// relay call.
TEST_F(Rename, BlankAndUnchangedNamesSendNothing)
{
    openRenaming();
    field->setText(QStringLiteral("   "));
    dialog("renameDialog")->confirmButton()->click();
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("Device name cannot be empty"); }));
    EXPECT_NE(dialog("renameDialog"), nullptr);
    field->setText(QStringLiteral(" Bridge "));
    dialog("renameDialog")->confirmButton()->click();
    EXPECT_TRUE(support::waitUntil([&] { return dialog("renameDialog") == nullptr; }));
    EXPECT_TRUE(cloud.relayed(QString::fromLatin1(kEntity)).isEmpty());
}

// The button exists on the card but is hidden, so the test checks its visibility and not whether
// it can be found.
TEST_F(Actions, LoggedOutCardsOfferNoRename)
{
    openWith({"WY0001"});
    EXPECT_FALSE(card("WY0001")->findChild<QToolButton*>(QStringLiteral("deviceEdit"))->isVisibleTo(card("WY0001")));
}

class ManualAdd : public Actions {
protected:
    // Returns null if the page on top isn't the form. The checks are EXPECT because ASSERT can't
    // be used in a function that returns a value.
    client::DeviceSave* openForm()
    {
        open();
        EXPECT_TRUE(support::waitUntil([&] { return page->isScanning(); }));
        find<QToolButton>("discoveryFab")->click();
        EXPECT_TRUE(support::waitUntil([&] { return router->depth() == 2; }));
        return qobject_cast<client::DeviceSave*>(router->currentPage());
    }
};

// The first fields are what is typed, the stored ones what the database must hold. Rows that leave
// out the port get 0 and so expect the default port.
struct AddRow {
    const char* name;
    const char* id;
    const char* deviceName;
    const char* ip;
    const char* storedId;
    const char* storedName;
    const char* storedIp;  // null: the hotspot default
    int storedPort = 0;    // 0: the hotspot default
};

class AddEntry : public ManualAdd, public testing::WithParamInterface<AddRow> {};

// Waits for the card under the trimmed id, which shows that the new row reached the list, and then
// reads that row. The form must close by itself and report success.
TEST_P(AddEntry, StoresTheTrimmedEntry)
{
    const AddRow& r = GetParam();
    client::DeviceSave* form = openForm();
    ASSERT_NE(form, nullptr);
    form->idField()->setText(QString::fromUtf8(r.id));
    form->nameField()->setText(QString::fromUtf8(r.deviceName));
    form->ipField()->setText(QString::fromUtf8(r.ip));
    form->addButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return page->card(QString::fromUtf8(r.storedId)) != nullptr; }));
    const QVariantMap saved = row(QString::fromUtf8(r.storedId));
    EXPECT_EQ(saved.value(QStringLiteral("name")).toString(), QString::fromUtf8(r.storedName));
    // An empty address is stored as the configured hotspot host. The expected value is read from
    // the settings, so the test holds if that default changes.
    EXPECT_EQ(saved.value(QStringLiteral("ip_address")).toString(),
              r.storedIp ? QString::fromUtf8(r.storedIp) : services->network().get().hotspotHost);
    EXPECT_EQ(saved.value(QStringLiteral("port")).toInt(),
              r.storedPort ? r.storedPort : services->network().get().hotspotPort);
    EXPECT_TRUE(support::waitUntil([&] { return router->depth() == 1; }));
    EXPECT_EQ(toast(), QStringLiteral("successful"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AddEntry,
    testing::Values(AddRow{"all_fields", "SN1", "Tunnel", "127.0.0.7", "SN1", "Tunnel", "127.0.0.7"},
                    AddRow{"trimmed", "  SN2 ", " Dam  ", " 127.0.0.8 ", "SN2", "Dam", "127.0.0.8"},
                    AddRow{"blank_name_is_manual", "SN3", "   ", "", "SN3", "SN3(manual)", nullptr},
                    AddRow{"host_name", "SN4", "", "pier-4.local", "SN4", "SN4(manual)", "pier-4.local"},
                    AddRow{"with_port", "SN5", "", "127.0.0.1:18080", "SN5", "SN5(manual)", "127.0.0.1", 18080},
                    AddRow{"highest_port", "SN6", "", "wy6:65535", "SN6", "SN6(manual)", "wy6", 65535}),
    [](const auto& info) { return std::string(info.param.name); });

// Adding an id that is already stored updates its row. The name field is left empty, so "Old"
// gives way to "SN9(manual)"; the address has no port, and 8080 is still expected.
TEST_F(ManualAdd, AnExistingIdIsRenamedAndMoved)
{
    saveRow(QStringLiteral("SN9"), QStringLiteral("Old"), QStringLiteral("127.0.0.2"), 8080);
    client::DeviceSave* form = openForm();
    form->idField()->setText(QStringLiteral("SN9"));
    form->ipField()->setText(QStringLiteral("127.0.0.3"));
    form->addButton()->click();
    EXPECT_TRUE(support::waitUntil([&] { return row(QStringLiteral("SN9")).value(QStringLiteral("name")) == QStringLiteral("SN9(manual)"); }));
    EXPECT_EQ(row(QStringLiteral("SN9")).value(QStringLiteral("ip_address")), QStringLiteral("127.0.0.3"));
    EXPECT_EQ(row(QStringLiteral("SN9")).value(QStringLiteral("port")).toInt(), 8080);
}

// An empty error text means that the field must show no error, so each row also checks that the
// other field isn't blamed.
struct RefusedRow {
    const char* name;
    const char* id;
    const char* ip;
    bool buttonEnabled;
    const char* idError;
    const char* ipError;
};

class Refused : public ManualAdd, public testing::WithParamInterface<RefusedRow> {};

// Tries an entry that must be refused and checks the button, both error texts, and that the form
// stays open with no card behind it.
TEST_P(Refused, NothingIsSaved)
{
    const RefusedRow& r = GetParam();
    client::DeviceSave* form = openForm();
    form->idField()->setText(QString::fromUtf8(r.id));
    form->ipField()->setText(QString::fromUtf8(r.ip));
    EXPECT_EQ(form->addButton()->isEnabled(), r.buttonEnabled);
    // Called directly because clicking a disabled button does nothing, and the empty_id row needs
    // to reach the check inside save() as well.
    form->save();
    EXPECT_EQ(form->idError(), QString::fromUtf8(r.idError));
    EXPECT_EQ(form->ipError(), QString::fromUtf8(r.ipError));
    // Gives a save that shouldn't happen time to show up; without the wait the checks below could
    // pass too early.
    support::spinFor(100);
    EXPECT_EQ(router->depth(), 2);
    EXPECT_TRUE(page->cards().isEmpty());
}

constexpr const char* kIpError = "Enter an IPv4 address or a host name, optionally followed by \":\" and a port";
constexpr const char* kPortError = "The port must be a whole number from 1 to 65535";
// The button is disabled only for an empty id; three blanks enable it and are refused on saving.
// The two address messages tell a bad host from a bad port: "::1" fails as a host although it
// contains colons, while "wy.local:" has a valid host and lacks the port. 0 and 65536 lie just
// outside the allowed range, and "10.1.1" isn't accepted as a host name.
INSTANTIATE_TEST_SUITE_P(
    Rows, Refused,
    testing::Values(RefusedRow{"empty_id", "", "", false, "Device ID/Serial Number cannot be empty", ""},
                    RefusedRow{"blank_id", "   ", "", true, "Device ID/Serial Number cannot be empty", ""},
                    RefusedRow{"fragment", "SN1", "127.0.0.1#x", true, "", kIpError},
                    RefusedRow{"part_too_big", "SN1", "999.1.1.1", true, "", kIpError},
                    RefusedRow{"three_parts", "SN1", "10.1.1", true, "", kIpError},
                    RefusedRow{"blank_inside", "SN1", "127.0.0 .1", true, "", kIpError},
                    RefusedRow{"path", "SN1", "127.0.0.1/x", true, "", kIpError},
                    RefusedRow{"user", "SN1", "me@127.0.0.1", true, "", kIpError},
                    RefusedRow{"query", "SN1", "127.0.0.1?a=b", true, "", kIpError},
                    RefusedRow{"ipv6", "SN1", "::1", true, "", kIpError},
                    RefusedRow{"hyphen_edge", "SN1", "-wy.local", true, "", kIpError},
                    RefusedRow{"port_zero", "SN1", "127.0.0.1:0", true, "", kPortError},
                    RefusedRow{"port_too_big", "SN1", "127.0.0.1:65536", true, "", kPortError},
                    RefusedRow{"port_missing", "SN1", "wy.local:", true, "", kPortError},
                    RefusedRow{"port_not_a_number", "SN1", "wy.local:http", true, "", kPortError}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace discoverypage
