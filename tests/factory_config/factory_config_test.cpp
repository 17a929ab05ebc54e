// The factory configuration panel against a fake instrument's "/api/device_profile":
// the read and the entry it selects, Confirm while busy, the write's body and how a
// write ends.

#include "instrument/rpc/wy_api_client.h"
#include "model/device_capabilities.h"
#include "support/await.h"
#include "support/device_holders.h"
#include "support/fake_instrument.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/popup_wrap.h"
#include "ui/device_home/factory_config/setting_config.h"
#include "view_models/setting_config_form.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace configtest {
namespace {

using client::Json;
// The read and the write share this path, so the tests tell them apart by method, GET or POST.
const QString kProfile = QStringLiteral("/api/device_profile");

// Each test gets its own fake instrument, device holder and shown window. A test first scripts the
// instrument, then calls open(), and works the panel through clicks; writes() and toast() tell
// what came of it. Replies set after open() may come too late for the read.
class FactoryConfig : public testing::Test {
public:
    FactoryConfig()
    {
        // The services must point at the fake before a panel opens, because the panel starts its
        // read on opening.
        services->instrument().rebase(instrument.baseUrl());
        window.resize(920, 800);
        window.show();
    }

    // Opens the panel on a device whose model is P4 and returns it. With waitForRead false it
    // returns while the read may still be running, which a test needs when it holds the reply
    // back.
    client::SettingConfig* open(bool waitForRead = true)
    {
        client::WyDeviceAttribute attribute;
        attribute.model = QStringLiteral("P4");
        holders.device.add(client::UpdateDeviceAttributes{attribute});
        // The attribute is waited for, not assumed, so later checks can read deviceAttribute
        // without testing it again.
        EXPECT_TRUE(support::waitUntil([&] { return holders.device.state().deviceAttribute.has_value(); }));
        popup = client::showSettingConfig(&window, holders.device, *services);
        panel = qobject_cast<client::SettingConfig*>(popup->child());
        if (waitForRead) {
            EXPECT_TRUE(support::waitUntil([&] { return !panel->form().busy(); }));
        }
        return panel;
    }

    static void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // The entry with `label`, chosen in the open menu.
    void choose(const QString& label)
    {
        // Goes through the popup list as a user does, so the panel hears of the choice by the
        // menu's own signals and not by an index set from code.
        QComboBox* menu = panel->modelMenu();
        const int index = menu->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        menu->showPopup();
        QAbstractItemView* list = menu->view();
        ASSERT_TRUE(support::waitUntil([&] { return list->isVisible(); }));
        // The list may be longer than its popup. Scrolling first brings the row into view, so the
        // centre of its visualRect is a point that can be clicked; that rectangle is in the
        // viewport's coordinates, hence the click on the viewport.
        list->scrollTo(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(index, 0)).center());
    }
    // The profile requests the fake recorded, less the reads, in the order they were recorded. The
    // list is empty when nothing was posted.
    [[nodiscard]] QList<support::RecordedRequest> writes()
    {
        QList<support::RecordedRequest> posts;
        for (const support::RecordedRequest& r : instrument.http().requestsTo(kProfile)) {
            if (r.method == "POST")
                posts.append(r);
        }
        return posts;
    }
    [[nodiscard]] QString toast() const { return support::toastText(window); }

    support::TestServices services;
    support::FakeInstrument instrument;
    // Built from services, so it must stay declared after it; members are destroyed in reverse
    // order, the holders before the services.
    support::DeviceHolders holders{services, QStringLiteral("WY0001")};
    QWidget window;
    // Becomes null when the popup is deleted, which is how the tests see that the panel has
    // closed.
    QPointer<client::PopupWrap> popup;
    QPointer<client::SettingConfig> panel;
};

TEST_F(FactoryConfig, ListsTheModelTableByLabelInTableOrder)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("Factory Config"));
    const QComboBox* menu = panel->modelMenu();
    const std::vector<client::DeviceSpec>& table = client::DeviceSpec::all();
    ASSERT_EQ(menu->count(), 15);
    for (int i = 0; i < menu->count(); ++i) {
        EXPECT_EQ(menu->itemText(i), table[size_t(i)].label);
        EXPECT_EQ(menu->itemData(i).toString(), table[size_t(i)].model);
    }
    // A fixed row beside the loop: comparing the menu with the table alone would still pass if the
    // table itself were reordered.
    EXPECT_EQ(menu->itemText(4), QStringLiteral("T8-L-6K"));
    EXPECT_EQ(menu->width(), client::SettingConfig::kMenuWidth);
    EXPECT_EQ(menu->placeholderText(), QStringLiteral("Select Device Model"));
}

// What the read selects and says.
struct ReadCase {
    const char* name;
    support::FakeResponse reply;
    int selected;        // -1: the hint shows
    // Not the same as having an entry selected: a model the list lacks leaves the hint showing,
    // yet Confirm is enabled.
    bool canConfirm;
    // Empty when the read must say nothing.
    const char* toast;
};

class ProfileRead : public FactoryConfig, public testing::WithParamInterface<ReadCase> {};

// The reply is scripted before open(), which then waits until the form is no longer busy. The
// menu, the Confirm button and the toast are checked together for each row.
TEST_P(ProfileRead, SelectsTheModelReadOrShowsTheHint)
{
    const ReadCase& c = GetParam();
    instrument.onHttp("GET", kProfile, c.reply);
    ASSERT_NE(open(), nullptr);
    // Only an expected toast is waited for. When none is expected, the events are run once and the
    // last check compares with the empty text, so a stray toast still fails the row.
    if (*c.toast) {
        EXPECT_TRUE(support::waitUntil([&] { return toast() == QLatin1String(c.toast); }));
    }
    support::processEvents();
    EXPECT_EQ(panel->modelMenu()->currentIndex(), c.selected);
    EXPECT_EQ(popup->confirmButton()->isEnabled(), c.canConfirm);
    EXPECT_TRUE(panel->modelMenu()->isEnabled()) << "a model can still be chosen";
    EXPECT_EQ(toast(), QLatin1String(c.toast));
}

// Wraps data as a successful reply of the instrument. Null is kept as a value: envelope(nullptr)
// has the key "data" holding null, unlike a reply without it.
Json envelope(const Json& data)
{
    return {{"code", "200"}, {"msg", "success"}, {"data", data}};
}

// Matching is by exact key: "M9L6K" selects row 12, while "t8l" and "X1" select nothing but still
// allow Confirm. A reply with no model is no failure and stays silent; a model of 7, a body that
// is no object and status 500 all say "Failed", the last although its body names P4, which is in
// the list.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileRead,
    testing::Values(
        ReadCase{"known", support::FakeResponse::json(envelope({{"model", "M9L6K"}})), 12, true, ""},
        ReadCase{"lowerCase", support::FakeResponse::json(envelope({{"model", "t8l"}})), -1, true, ""},
        ReadCase{"unknown", support::FakeResponse::json(envelope({{"model", "X1"}})), -1, true, ""},
        ReadCase{"noModel", support::FakeResponse::json(envelope(Json::object())), -1, false, ""},
        ReadCase{"nullData", support::FakeResponse::json(envelope(nullptr)), -1, false, ""},
        ReadCase{"modelNotText", support::FakeResponse::json(envelope({{"model", 7}})), -1, false, "Failed"},
        ReadCase{"bodyNotAnObject", support::FakeResponse::text("ok"), -1, false, "Failed"},
        ReadCase{"errorStatus", support::FakeResponse::json(envelope({{"model", "P4"}}), 500), -1, false, "Failed"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(FactoryConfig, ConfirmDuringTheReadDoesNothing)
{
    instrument.onHttp("GET", kProfile, instrument.ok(instrument.profile).held());
    ASSERT_NE(open(false), nullptr);
    // One held request proves that the read has reached the instrument and is unanswered, so the
    // checks below fall within the busy time.
    ASSERT_TRUE(support::waitUntil([&] { return instrument.http().heldCount() == 1; }));
    EXPECT_FALSE(popup->confirmButton()->isEnabled());
    EXPECT_FALSE(panel->modelMenu()->isEnabled());
    // Called directly because a disabled button passes no click on; this tests the panel's own
    // refusal.
    panel->confirm();
    support::processEvents();
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_FALSE(popup.isNull());
    instrument.http().releaseHeld();
    EXPECT_TRUE(support::waitUntil([&] { return popup->confirmButton()->isEnabled(); }));
    EXPECT_EQ(panel->modelMenu()->currentText(), QStringLiteral("P4"));
}

// The write carries the instrument's own serial number and manufacturer, or neither.
struct WriteCase {
    const char* name;
    Json profile;  // what the instrument's read returns
    Json body;     // what the write must carry
};

class ProfileWrite : public FactoryConfig, public testing::WithParamInterface<WriteCase> {};

// The menu shows labels but the write carries keys: choosing "M9-L" must send "M9L". After the
// write the panel closes, the toast shows on the window, and the holder takes the new model.
TEST_P(ProfileWrite, SendsTheChosenKeyWithTheInstrumentsOwnIdentity)
{
    const WriteCase& c = GetParam();
    instrument.profile = c.profile;
    ASSERT_NE(open(), nullptr);
    choose(QStringLiteral("M9-L"));
    ASSERT_EQ(panel->form().chosenModel(), QStringLiteral("M9L"));
    tap(popup->confirmButton());
    EXPECT_TRUE(support::waitUntil([&] { return popup.isNull(); })) << "the panel closes after the write";
    EXPECT_EQ(toast(), QStringLiteral("successful"));
    ASSERT_EQ(writes().size(), 1);
    EXPECT_EQ(writes().first().json(), c.body);
    // The holder may take the new model after the panel has closed, so this is waited for.
    EXPECT_TRUE(support::waitUntil(
        [&] { return holders.device.state().deviceAttribute->model == QStringLiteral("M9L"); }));
}

// The whole body is compared, so extra keys fail too: "firmware" is read but must not be sent
// back, and with no identity read the two keys must be absent, not null or empty.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileWrite,
    testing::Values(
        WriteCase{"echoesTheInstrument",
                  {{"model", "P4"}, {"serialNumber", "P4_WY0001"}, {"manufacturer", "Fake Instruments Ltd"},
                   {"firmware", "1.0"}},
                  {{"model", "M9L"}, {"serialNumber", "P4_WY0001"}, {"manufacturer", "Fake Instruments Ltd"}}},
        WriteCase{"noIdentityRead", {{"model", "P4"}}, {{"model", "M9L"}}}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// A write that fails says so, closes all the same, and leaves the holder's model.
struct FailedWriteCase {
    const char* name;
    support::FakeResponse reply;
};

class FailedWrite : public FactoryConfig, public testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrite, SaysFailedAndKeepsTheHoldersModel)
{
    // Only POST is scripted; the read keeps the fake's usual answer, so the panel opens as normal.
    instrument.onHttp("POST", kProfile, GetParam().reply);
    ASSERT_NE(open(), nullptr);
    choose(QStringLiteral("N5"));
    tap(popup->confirmButton());
    EXPECT_TRUE(support::waitUntil([&] { return popup.isNull(); }));
    EXPECT_EQ(toast(), QStringLiteral("failed"));
    // One write and no more: a failed write is not tried again.
    EXPECT_EQ(writes().size(), 1);
    // Lets a late update of the holder arrive before its model is checked to be still P4.
    support::processEvents();
    EXPECT_EQ(holders.device.state().deviceAttribute->model, QStringLiteral("P4"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailedWrite,
    testing::Values(FailedWriteCase{"refusedBody", support::FakeInstrument::refusal("500", QStringLiteral("denied"))},
                    FailedWriteCase{"errorStatus", support::FakeResponse::text("no", 503)}),
    [](const testing::TestParamInfo<FailedWriteCase>& info) { return std::string(info.param.name); });

TEST_F(FactoryConfig, CancelWritesNothing)
{
    ASSERT_NE(open(), nullptr);
    // A choice is made first, so that there is a change which Cancel has to drop.
    choose(QStringLiteral("T8-Q"));
    tap(popup->cancelButton());
    EXPECT_TRUE(support::waitUntil([&] { return popup.isNull(); }));
    support::processEvents();
    EXPECT_TRUE(writes().isEmpty());
}

}  // namespace
}  // namespace configtest
