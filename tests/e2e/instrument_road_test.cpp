// The instrument road from the instrument list: the T8D found at the hotspot address
// opened on its home screen, one parameter saved, the Wi-Fi panel looked at (no
// stored password shown), the T8L target manager and one initialization; a fusion
// added and calibrated; a firmware update followed to its restart; and an M9L added
// by hand, its manager's step move and one initialization.

#include "office_fixture.h"

#include "model/target.h"
#include "state/target_bloc.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/device_home/measurement/cruise_stepper.h"
#include "ui/device_home/device_connection_set.h"
#include "ui/device_home/device_overview.h"
#include "ui/device_home/network/setting_wifi.h"
#include "ui/device_home/setting_params.h"
#include "ui/device_home/setting_tab.h"
#include "ui/discovery/device_discovery_page.h"
#include "ui/discovery/device_item.h"
#include "ui/discovery/device_save.h"
#include "ui/pages/fusion/fusion_manage_page.h"
#include "ui/pages/fusion/fusion_save_page.h"
#include "ui/pages/ota/ota_update_page.h"
#include "view_models/fusion/fusion_save_model.h"
#include "view_models/ota/ota_update_model.h"
#include "ui/target_manager/m9/m9_initialization_dialog.h"
#include "ui/target_manager/m9/m9_target_manage.h"
#include "ui/target_manager/ptz/ptz_tab.h"
#include "ui/target_manager/t8l/t8l_batch_dialogs.h"
#include "ui/target_manager/t8l/t8l_target_manage.h"
#include "ui/target_manager/widgets/target_operate_bar.h"
#include "view_models/setting_options.h"
#include "support/sample_target.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTabBar>

namespace e2e {
namespace {

// The id has to match the card that the hotspot fake gets in the list, because openFromTheList
// looks the card up by this id and then compares its port with the hotspot's.
const QString kT8l = QStringLiteral("T8L0301");
// Cloud-side id of the instrument opened at the hotspot address. The firmware test asserts that
// the cloud holds a device under it before changing the record, and the fusion test expects it as
// the relation's "from" end.
const QString kCloudId = QStringLiteral("d0000000-0000-4000-8000-000000000003");
const QString kProfileId = QStringLiteral("p0000000-0000-4000-8000-000000000001");
const QString kPackageId = QStringLiteral("f0000000-0000-4000-8000-000000000001");
const QString kSlaveId = QStringLiteral("d0000000-0000-4000-8000-000000000031");
const QString kSlaveName = QStringLiteral("T8L0305");
// The same constant goes into the fake's stored Wi-Fi config, the fixture's `secrets` and the
// search in lookAtTheWifiPanel. If the config held another string, that search would pass without
// having looked for the stored one.
const QString kWifiPassword = QStringLiteral("Stored-Ap-5521");

// Each test signs in, opens an instrument from the list, switches to the settings tab and runs its
// steps from there. Steps that open a page of their own end with goBack, so that the next one can
// click a tile again. A fatal assertion leaves only the helper it stands in, so calls are wrapped
// in ASSERT_NO_FATAL_FAILURE to stop the caller too. At the end the recorded writes are compared
// as whole lists, so an unexpected write fails the test as well as a missing one.
class InstrumentRoad : public OfficeRoad {
protected:
    // Seeds the hotspot fake before the test body signs in, so that the app's first read of the
    // instrument already finds this model, target and Wi-Fi state.
    InstrumentRoad()
    {
        // The Wi-Fi tile shows for the T8D family only; the T8L screen manages its targets.
        hotspot.clientAttributes["model"] = "T8D";
        hotspot.sharedAttributes["model"] = "T8D";
        // Differs from the 200 that saveOneParameter types, so that the save has a change to send.
        hotspot.sharedAttributes["wyBrightnessThr"] = 225;
        client::Json targets = client::Json::array();
        // The single target is relied on later: initializeOnTheT8lManager expects exactly one row
        // in its dialog and "A" as the targetId sent. A second target here would break that count.
        targets.push_back(client::Target::create(QStringLiteral("1"), client::DisplayRect{100, 100, 200, 200},
                                                 QStringLiteral("A"))
                              .convertToJson());
        hotspot.targets = targets;
        // Braced pairs that begin with a string become JSON objects, and nullptr becomes JSON
        // null. wlan1 carries the access point: its ssid "T8L-AP" is the text lookAtTheWifiPanel
        // waits for, and its config holds the password that must not show.
        hotspot.wifi = {{"wifi", true},
                        {"status",
                         {{"wlan0", {{"present", true}, {"up", false}, {"ipAddress", nullptr}, {"macAddress", nullptr},
                                     {"defaultRoute", false}}},
                          {"wlan1", {{"present", true}, {"up", true}, {"ipAddress", "127.0.0.3"},
                                     {"macAddress", "02:00:00:00:00:01"}, {"defaultRoute", false}}}}},
                        {"config",
                         {{"wlan0", {{"enabled", false}, {"ssid", ""}}},
                          {"wlan1", {{"enabled", true}, {"ssid", "T8L-AP"}, {"password", kWifiPassword.toStdString()}}}}}};
        secrets << kWifiPassword;
    }

    // The instrument tab finds the hotspot's instrument; its card opens the home screen.
    // `inTheCloud`: the card is tapped once the platform's record of the instrument has
    // joined it, as an engineer waits for its cloud status; tapped before, the home
    // screen rightly knows no cloud id and offers no cloud tiles.
    void openFromTheList(const QString& id, const support::FakeInstrument& peer, bool inTheCloud = false)
    {
        ASSERT_NO_FATAL_FAILURE(openTab(shell::AppTab::wyHome));
        auto* list = waitForPage<client::DeviceDiscoveryPage>();
        ASSERT_NE(list, nullptr);
        // A card may exist before its local address is known, so the port is compared as well; an
        // unset port never equals the peer's. Without `inTheCloud` the last condition holds at
        // once, otherwise a missing or empty entityUuid keeps the wait going.
        const auto found = [&] {
            const client::DeviceItem* card = list->card(id);
            return card && card->device().port == std::optional<int>(peer.port())
                   && (!inTheCloud || !card->device().entityUuid.value_or(QString()).isEmpty());
        };
        // The wait is bounded by 120 times 250 ms, which is 30 seconds in all.
        ASSERT_TRUE(advanceUntil(found, 250, 120)) << "the list never showed " << id.toStdString();
        // The card is looked up again by id, so the click does not depend on a pointer from an
        // earlier poll, which a refresh of the list could have made stale.
        click(list->card(id), QPoint(20, 120));
        home = waitForPage<client::DeviceOverview>();
        ASSERT_NE(home, nullptr);
        // The app bar is tested first, and the connection set is asked for its phase only once the
        // bar exists.
        ASSERT_TRUE(support::waitUntil([&] {
            return home->appBar() && home->connectionSet().connection()->state().phase ==
                                         client::WebSocketPhase::connected;
        })) << "the home screen never connected";
        // Being connected does not yet mean that the attributes have been read. They carry the
        // model, on which the Wi-Fi tile depends, so the settings tab must not be used before they
        // are in.
        ASSERT_TRUE(support::waitUntil(
            [&] { return home->connectionSet().device()->state().deviceAttribute.has_value(); }));
        settle();
    }

    void openSettingsTab()
    {
        // Needs `home`, which openFromTheList sets. The click goes to the middle of the tab's own
        // rectangle, as a user's would, instead of setting the current index.
        QTabBar* bar = home->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(client::DeviceOverview::kSettingsTab).center());
        settle();
    }

    // A click on the settings tab's tile `entry` once it shows; `why` tells what its
    // absence means.
    void clickTile(client::SettingEntry entry, const char* why = "")
    {
        // Assigned inside the polled condition, so the pointer clicked below is the one the
        // successful poll found. `why` is appended directly to the tile's label in the message,
        // which is why callers start it with ": ".
        QToolButton* tile = nullptr;
        ASSERT_TRUE(support::waitUntil([&] { return (tile = home->settingTab()->tile(entry)) != nullptr; }))
            << "no tile " << settingEntryLabel(entry).toStdString() << why;
        click(tile);
    }

    // The pop-up a settings tile opens.
    template <typename Panel>
    Panel* openPanel(client::SettingEntry entry, QPointer<client::PopupWrap>& popup)
    {
        clickTile(entry);
        // This function returns a value, so it can't use the ASSERT macros, which expand to a
        // plain return. It checks the test's failure state instead and hands back null, and the
        // caller's ASSERT_NE on the panel then ends the step.
        if (HasFatalFailure())
            return nullptr;
        Panel* panel = waitForShown<Panel>();
        EXPECT_NE(panel, nullptr) << "the tile opened no panel";
        // The direct parent is tried first, then the loop climbs through the ancestors until one
        // is a PopupWrap. If none is, `popup` stays null, which callers check. It is a QPointer so
        // that they can later see the pop-up destroyed through isNull().
        popup = panel ? qobject_cast<client::PopupWrap*>(panel->parentWidget()) : nullptr;
        for (QWidget* up = panel; up && !popup; up = up->parentWidget())
            popup = qobject_cast<client::PopupWrap*>(up);
        return panel;
    }

    // The brightness threshold stepped to 200 and confirmed: one write, "successful".
    void saveOneParameter()
    {
        QPointer<client::PopupWrap> popup;
        auto* panel = openPanel<client::SettingParams>(client::SettingEntry::parameterConfig, popup);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(popup, nullptr);
        QTabBar* tabs = panel->tabs();
        // Clicks through the tabs until the threshold field shows, so the test does not depend on
        // which tab holds it. The tab count bounds the loop, so a field that never shows can't
        // hang the test.
        for (int i = 0; i < tabs->count() && !panel->threshold()->isVisible(); ++i) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            settle();
        }
        QSpinBox* number = panel->threshold()->number();
        number->setFocus();
        // Selecting everything makes the typed digits replace the old number; otherwise they would
        // be inserted into it. Return then makes the spin box take the text before the confirm
        // button is clicked.
        number->selectAll();
        QTest::keyClicks(number, QStringLiteral("200"));
        QTest::keyClick(number, Qt::Key_Return);
        click(popup->confirmButton());
        // The pop-up being destroyed is the sign that the save went through. If it stays, the last
        // toast in the message tells what the screen reported.
        ASSERT_TRUE(support::waitUntil([&] { return popup.isNull(); })) << "the panel stayed: " << lastToast().toStdString();
        EXPECT_EQ(lastToast(), QStringLiteral("successful"));
        const QList<support::RpcCall> writes = hotspot.rpcCalls(QStringLiteral("wySetAttributes"));
        ASSERT_EQ(writes.size(), 1);
        // The whole parameter object is compared, so the write may hold the changed attribute and
        // no other.
        EXPECT_EQ(writes[0].params, (client::Json{{"wyBrightnessThr", 200}})) << writes[0].params.dump();
    }

    // The Wi-Fi panel shows the access point's name, never its stored password.
    void lookAtTheWifiPanel()
    {
        QPointer<client::PopupWrap> popup;
        auto* panel = openPanel<client::SettingWifi>(client::SettingEntry::wifiSettings, popup);
        ASSERT_NE(panel, nullptr);
        const client::SettingWifi::Section& ap = panel->section(client::WifiInterface::ap);
        // The name shows that the instrument's answer has filled the panel. Checked earlier, the
        // password field would be empty merely because nothing had been loaded.
        ASSERT_TRUE(support::waitUntil([&] { return ap.ssid->text() == QStringLiteral("T8L-AP"); }));
        // The eye is clicked before looking, so that the checks also cover the field after its
        // visibility has been switched.
        click(ap.eye);
        EXPECT_TRUE(ap.password->text().isEmpty());
        // The search covers the fields and labels under the root widget, not just this panel, and
        // uses contains(), so the password inside a longer text would be found too.
        for (QLineEdit* field : root->findChildren<QLineEdit*>())
            EXPECT_FALSE(field->text().contains(kWifiPassword));
        for (QLabel* label : root->findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(kWifiPassword));
        ASSERT_NE(popup, nullptr);
        click(popup->closeButton());
        // A pop-up that was deleted and one that is merely hidden both count as closed. isNull()
        // comes first because a deleted one can't be asked whether it is visible.
        ASSERT_TRUE(support::waitUntil([&] { return popup.isNull() || !popup->isVisible(); }));
        settle();
    }

    // The target manager's Initialization: the target ticked, confirmed, sent once.
    void initializeOnTheT8lManager()
    {
        ASSERT_NO_FATAL_FAILURE(clickTile(client::SettingEntry::targetManagement));
        auto* manager = waitForShown<client::T8LTargetManage>();
        ASSERT_NE(manager, nullptr) << "the T8L manager never opened";
        ASSERT_TRUE(support::waitUntil([&] { return manager->initializationButton()->isVisible(); }));
        click(manager->initializationButton());
        auto* dialog = waitForShown<client::BatchOperationDialog>();
        ASSERT_NE(dialog, nullptr) << "no initialization dialog";
        ASSERT_EQ(dialog->rows().size(), 1);
        auto* row = qobject_cast<client::BatchTargetRow*>(dialog->rows().first());
        ASSERT_NE(row, nullptr);
        click(row->box());
        // The dialog is fetched afresh after the tick, so the confirm click does not rest on the
        // pointer taken before the row was changed.
        dialog = root->findChild<client::BatchOperationDialog*>();
        ASSERT_NE(dialog, nullptr);
        click(dialog->confirmButton());
        ASSERT_TRUE(support::waitUntil([&] { return !hotspot.rpcCalls(QStringLiteral("initRefTargets")).isEmpty(); }))
            << "no initialization was sent";
        // The answer is read from the first recorded call. That no second one followed is left to
        // the test's comparison of the instrument's writes.
        const client::Json sent = hotspot.rpcCalls(QStringLiteral("initRefTargets")).first().params["targets"];
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]["targetId"], "A");
        ASSERT_NO_FATAL_FAILURE(goBack());
    }

    // The list's add button, the id and address typed, Enter: the card shows.
    void addByHand(const QString& id, const support::FakeInstrument& peer)
    {
        auto* list = waitForPage<client::DeviceDiscoveryPage>();
        ASSERT_NE(list, nullptr);
        click(list->findChild<QToolButton*>(QStringLiteral("discoveryAddTop")));
        auto* form = waitForShown<client::DeviceSave>();
        ASSERT_NE(form, nullptr) << "no add form";
        type(form->idField(), id);
        type(form->ipField(), QStringLiteral("127.0.0.1:%1").arg(peer.port()));
        QTest::keyClick(form->ipField(), Qt::Key_Return);
        // The list being the current page again is what tells that the form was accepted and
        // closed.
        ASSERT_TRUE(support::waitUntil([&] { return qobject_cast<client::DeviceDiscoveryPage*>(router().currentPage()); }))
            << "the form stayed";
        settle();
    }

    // The M9 screen's pan/tilt tab: a 3° step up with speed 20, sent once.
    void stepOnTheM9Manager()
    {
        client::M9TargetManage* manager = nullptr;
        ASSERT_NO_FATAL_FAILURE(openTheM9Manager(manager));
        QTabBar* tabs = manager->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(client::ptz::kPtzTab).center());
        settle();
        client::PtzTab* ptz = manager->ptzTab();
        ASSERT_TRUE(support::waitUntil([&] { return ptz->isVisible(); }));
        type(ptz->stepField(), QStringLiteral("3"));
        type(ptz->speedField(), QStringLiteral("20"));
        click(ptz->directionButton(client::ptz::PtzDirection::up));
        ASSERT_TRUE(support::waitUntil([&] { return !m9.rpcCalls(QStringLiteral("wyMoveMotor")).isEmpty(); }))
            << "no move was sent: " << lastToast().toStdString();
        // The fake records the call before its answer reaches the screen.
        EXPECT_TRUE(support::waitUntil([&] { return lastToast() == QStringLiteral("Send"); }))
            << toasts->texts.join(QStringLiteral(" | ")).toStdString();
        // Back to the settings tab, because initializeOnTheM9Manager opens the manager from its
        // tile again.
        ASSERT_NO_FATAL_FAILURE(goBack());
    }

    // The M9 screen's Initialization: the target's path and point chosen in the
    // dialog, Start: one 720-view calculation, "Successful".
    void initializeOnTheM9Manager()
    {
        client::M9TargetManage* manager = nullptr;
        ASSERT_NO_FATAL_FAILURE(openTheM9Manager(manager));
        QPushButton* start = manager->operateBar()->initializationButton();
        ASSERT_TRUE(support::waitUntil([&] { return start->isVisible(); }));
        click(start);
        auto* dialog = waitForShown<client::M9InitializationDialog>();
        ASSERT_NE(dialog, nullptr) << "no initialization dialog";
        // Path 1 and point 2 are where the test placed the target with support::target("A", 1, 2).
        // The request checked below must carry the same two numbers as its indexes.
        ASSERT_NO_FATAL_FAILURE(chooseInBox(dialog->pathBox(), QStringLiteral("Path 1")));
        ASSERT_NO_FATAL_FAILURE(chooseInBox(dialog->pointBox(), QStringLiteral("Point 2")));
        click(dialog->startButton());
        ASSERT_TRUE(support::waitUntil([&] { return lastToast() == QStringLiteral("Successful"); }))
            << lastToast().toStdString();
        const QList<support::RpcCall> sent = m9.rpcCalls(QStringLiteral("wyCalculateRefTargets720View"));
        ASSERT_EQ(sent.size(), 1);
        const client::Json request = sent[0].params;
        // The request groups targets by position: one cameraTargets entry for path 1, point 2,
        // with its own list of targets that holds "A".
        ASSERT_EQ(request["cameraTargets"].size(), 1u) << request.dump();
        EXPECT_EQ(request["cameraTargets"][0]["cruisingPathIndex"], 1);
        EXPECT_EQ(request["cameraTargets"][0]["cruisingPointIndex"], 2);
        ASSERT_EQ(request["cameraTargets"][0]["targets"].size(), 1u) << request.dump();
        EXPECT_EQ(request["cameraTargets"][0]["targets"][0]["targetId"], "A");
        // The picture the screen asks for after an accepted start.
        services.clock.advance(client::M9InitializationDialog::kPictureDelayMs + 1);
        support::processEvents();
        ASSERT_NO_FATAL_FAILURE(goBack());
    }

    // The target management tile's M9 screen, shown.
    void openTheM9Manager(client::M9TargetManage*& manager)
    {
        // The manager comes back through a reference because a function that uses ASSERT must
        // return void. When the screen never opens it is left null, and the caller's
        // ASSERT_NO_FATAL_FAILURE stops before using it.
        ASSERT_NO_FATAL_FAILURE(clickTile(client::SettingEntry::targetManagement));
        manager = waitForShown<client::M9TargetManage>();
        ASSERT_NE(manager, nullptr) << "the M9 manager never opened";
    }

    // A drop-down list's entry `text`, chosen with the arrow keys as a user can.
    static void chooseInBox(QComboBox* box, const QString& text)
    {
        ASSERT_NE(box, nullptr);
        ASSERT_GE(box->findText(text), 0) << "no " << text.toStdString();
        box->setFocus();
        // The keys only move downwards, so the entry has to lie at or below the current one.
        // count() + 1 presses are allowed: with three entries and none selected, the last is
        // reached after three, within the limit of four.
        for (int i = 0; i <= box->count() && box->currentText() != text; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), text);
        support::processEvents();
    }

    // The fusion tile's list: Add, the other camera as slave, one target pair, the
    // distance typed, Save confirmed; then the new fusion's Calibrate confirmed.
    void addAndCalibrateAFusion()
    {
        ASSERT_NO_FATAL_FAILURE(clickTile(client::SettingEntry::fusion, ": the instrument's cloud id is unknown"));
        auto* list = waitForPage<client::FusionManagePage>();
        ASSERT_NE(list, nullptr);
        click(list->findChild<QPushButton*>(QStringLiteral("addFusion")));
        auto* editor = waitForPage<client::FusionSavePage>();
        ASSERT_NE(editor, nullptr);
        // Buttons are looked up by object name at the moment of each click, so no pointer is held
        // while the editor changes.
        const auto button = [&](const char* name) { return editor->findChild<QPushButton*>(QString::fromLatin1(name)); };
        // Both loading flags could also be false before loading has begun, so the wait asks for
        // device options as well.
        ASSERT_TRUE(support::waitUntil([&] {
            return !editor->model().loadingDevices() && !editor->model().loadingTargets() &&
                   !editor->model().deviceOptions().isEmpty();
        }));
        click(button("slaveDevice"));
        ASSERT_NO_FATAL_FAILURE(pick(kSlaveName));
        // Choosing the slave can start another load of targets, and "B" can be picked only once
        // the slave's own targets are in.
        ASSERT_TRUE(support::waitUntil([&] { return !editor->model().loadingTargets(); }));
        click(button("pendingMaster"));
        ASSERT_NO_FATAL_FAILURE(pick(QStringLiteral("A")));
        click(button("pendingSlave"));
        ASSERT_NO_FATAL_FAILURE(pick(QStringLiteral("B")));
        click(button("addPair"));
        settle();
        type(editor->findChild<QLineEdit*>(QStringLiteral("distance")), QStringLiteral("7.5"));
        type(editor->findChild<QLineEdit*>(QStringLiteral("heightDiff")), QStringLiteral("0"));
        click(button("save"));
        ASSERT_NO_FATAL_FAILURE(answer(true, QStringLiteral("Confirm Save")));
        // Compared with the list page found at the start: saving must lead back to that very page,
        // not to a new one.
        ASSERT_TRUE(support::waitUntil([&] { return router().currentPage() == list; }))
            << "the editor stayed: " << lastToast().toStdString();
        settle();
        // Filled by the polled lambda, since the new card may appear some time after the editor
        // closes. With several cards the last one's button would be kept; the test creates one
        // fusion.
        QPushButton* calibrate = nullptr;
        ASSERT_TRUE(support::waitUntil([&] {
            for (QWidget* card : list->findChildren<QWidget*>(QStringLiteral("fusionItemCard"))) {
                if (auto* found = card->findChild<QPushButton*>(QStringLiteral("calibrate")))
                    calibrate = found;
            }
            return calibrate != nullptr;
        })) << "the list does not show the new fusion";
        click(calibrate);
        ASSERT_NO_FATAL_FAILURE(answer(true, QStringLiteral("Confirm Calibration?")));
        ASSERT_TRUE(support::waitUntil([&] { return lastToast() == QStringLiteral("Calibration command sent"); }))
            << lastToast().toStdString();
        ASSERT_NO_FATAL_FAILURE(goBack());
    }

    // The firmware tile's page: the package picked, Start confirmed, the pause, the
    // platform's reports to "UPDATED", and the restart the page then asks for.
    void updateTheFirmware()
    {
        ASSERT_NO_FATAL_FAILURE(
            clickTile(client::SettingEntry::firmwareUpgrade, ": the instrument's cloud id is unknown"));
        auto* page = waitForPage<client::OtaUpdatePage>();
        ASSERT_NE(page, nullptr);
        auto* selector = page->findChild<QPushButton*>(QStringLiteral("firmwareSelector"));
        // A click on a disabled button does nothing, so the selector has to be enabled first.
        ASSERT_TRUE(support::waitUntil([&] { return selector && selector->isEnabled(); }));
        click(selector);
        // The entry's text is the title and version of the package that the test stores, joined by
        // a space.
        ASSERT_NO_FATAL_FAILURE(pick(QStringLiteral("Quorvane T8 2.1")));
        click(page->findChild<QPushButton*>(QStringLiteral("startUpdate")));
        ASSERT_NO_FATAL_FAILURE(answer(true));
        // The pause runs on the test's clock, so it has to be advanced by hand, and after the
        // confirmation that starts it.
        services.clock.advance(client::OtaUpdateModel::kAssignDelayMs);
        // The page goes through several reported states before the final one, so this wait gets a
        // longer limit, 10000, than the others.
        ASSERT_TRUE(support::waitUntil([&] { return page->model().updateState() == QStringLiteral("UPDATED"); }, 10000))
            << "the page follows to " << page->model().updateState().toStdString();
        // This second confirmation answers the page's question about the restart, not the one
        // about starting the update.
        ASSERT_NO_FATAL_FAILURE(answer(true));
        ASSERT_TRUE(support::waitUntil([&] { return !hotspot.rpcCalls(QStringLiteral("wyReboot")).isEmpty(); }))
            << "no restart was sent";
        ASSERT_NO_FATAL_FAILURE(goBack());
    }

    // Stays without a model unless a test sets one, which only the M9L test does; there it is
    // entered by hand with its address.
    support::FakeInstrument m9{QStringLiteral("M9L0001"), QStringLiteral("M9L")};
    // Set by openFromTheList, which must therefore run before the settings helpers. It turns null
    // by itself when the screen is destroyed.
    QPointer<client::DeviceOverview> home;
};

// The three steps share one open home screen, each starting on the settings tab where the one
// before ended. They work on the instrument directly, so the cloud must have recorded no write.
TEST_F(InstrumentRoad, T8lParametersWifiAndInitialization)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openFromTheList(kT8l, hotspot));
    ASSERT_NO_FATAL_FAILURE(openSettingsTab());
    ASSERT_NO_FATAL_FAILURE(saveOneParameter());
    ASSERT_NO_FATAL_FAILURE(lookAtTheWifiPanel());
    ASSERT_NO_FATAL_FAILURE(initializeOnTheT8lManager());

    EXPECT_EQ(instrumentWrites(hotspot), (Writes{QStringLiteral("wySetAttributes"), QStringLiteral("initRefTargets")}));
    EXPECT_EQ(cloudWrites(), Writes{});
    endChecks();
}

// Both ends of the fusion are prepared in the cloud before signing in: the slave's device record
// and a target list for each camera. The stored distances 3 and 5 and the height 0.5 differ from
// the 7.5 and 0 typed in the editor, so finding 7.5 in the relation shows that the typed number
// was used.
TEST_F(InstrumentRoad, AddsAndCalibratesAFusion)
{
    client::Json slave{{"name", kSlaveName.toStdString()}, {"type", "T8L"}};
    slave["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), kSlaveId);
    cloud.putDevice(slave);
    cloud.setAttribute(QStringLiteral("DEVICE"), kCloudId, QStringLiteral("SERVER_SCOPE"), QStringLiteral("targets"),
                       client::Json::parse(R"([{"targetId": "A", "actualMeasureDistance": 3, "heightDiff": 0.5}])"));
    cloud.setAttribute(QStringLiteral("DEVICE"), kSlaveId, QStringLiteral("SERVER_SCOPE"), QStringLiteral("targets"),
                       client::Json::parse(R"([{"targetId": "B", "actualMeasureDistance": 5}])"));

    ASSERT_NO_FATAL_FAILURE(signIn());
    // Waits for the cloud id, without which the home screen has no fusion tile.
    ASSERT_NO_FATAL_FAILURE(openFromTheList(kT8l, hotspot, true));
    ASSERT_NO_FATAL_FAILURE(openSettingsTab());
    ASSERT_NO_FATAL_FAILURE(addAndCalibrateAFusion());

    // Saving posts the relation, and the confirmed calibration then posts a telemetry value for
    // the master. The order matters in this comparison.
    EXPECT_EQ(cloudWrites(),
              (Writes{QStringLiteral("POST /api/relation"),
                      QStringLiteral("POST /api/plugins/telemetry/DEVICE/%1/timeseries/ANY").arg(kCloudId)}));
    const auto relations = cloud.http().requestsTo(QStringLiteral("/api/relation"));
    // last() must not be called on an empty list, so this check comes first.
    ASSERT_FALSE(relations.isEmpty());
    const client::Json relation = relations.last().json();
    EXPECT_EQ(relation["from"]["id"], kCloudId.toStdString());
    EXPECT_EQ(relation["to"]["id"], kSlaveId.toStdString());
    EXPECT_EQ(relation["type"], "3D_Fusion");
    EXPECT_EQ(relation["additionalInfo"]["c1_c2_d"], 7.5);
    EXPECT_EQ(cloud.latestPoint(QStringLiteral("DEVICE"), kCloudId, QStringLiteral("calibrate3D"))->second, true);
    // Calibration is requested through the cloud's telemetry, so nothing may have been written to
    // the instrument itself.
    EXPECT_EQ(instrumentWrites(hotspot), Writes{});
    endChecks();
}

// The package is tied to the device by a shared profile id, put into both records before signing
// in. The update itself shows up as two writes: the device saved in the cloud with its new
// firmwareId, and one restart sent to the instrument.
TEST_F(InstrumentRoad, UpdatesTheFirmwareAndRestarts)
{
    // The instrument's cloud record names its profile, which holds one package.
    std::optional<client::Json> record = cloud.device(kCloudId);
    // The record is a copy, so it has to be put back after the change. Reading through an empty
    // optional would be undefined, hence the fatal check.
    ASSERT_TRUE(record);
    (*record)["deviceProfileId"] = support::FakeCloud::entityId(QStringLiteral("DEVICE_PROFILE"), kProfileId);
    cloud.putDevice(*record);
    client::Json package{{"title", "Quorvane T8"}, {"version", "2.1"}, {"type", "FIRMWARE"}, {"createdTime", 2000}};
    package["id"] = support::FakeCloud::entityId(QStringLiteral("OTA_PACKAGE"), kPackageId);
    package["deviceProfileId"] = support::FakeCloud::entityId(QStringLiteral("DEVICE_PROFILE"), kProfileId);
    cloud.putOtaPackage(package);
    // Has to be set up before the update starts, because updateTheFirmware waits for the state
    // "UPDATED", which these reports bring.
    cloud.reportFirmwareUpdates(5);

    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openFromTheList(kT8l, hotspot, true));
    ASSERT_NO_FATAL_FAILURE(openSettingsTab());
    ASSERT_NO_FATAL_FAILURE(updateTheFirmware());

    EXPECT_EQ(cloudWrites(), (Writes{QStringLiteral("POST /api/device")}));
    // A record without firmwareId gives a null value here, whose "id" compares unequal, so the
    // test reports a mismatch instead of throwing.
    EXPECT_EQ(cloud.device(kCloudId)->value("firmwareId", client::Json())["id"], kPackageId.toStdString());
    EXPECT_EQ(instrumentWrites(hotspot), (Writes{QStringLiteral("wyReboot")}));
    endChecks();
}

// The instrument is set up first, then typed in and opened through its card. It is opened without
// waiting for a cloud record, since the two steps need none.
TEST_F(InstrumentRoad, AnM9lAddedByHandMakesAStepMove)
{
    m9.clientAttributes["model"] = "M9L";
    m9.sharedAttributes["model"] = "M9L";
    // One target on camera 0 at point 2 of path 1: what an initialization runs on.
    client::Target deck = support::target(QStringLiteral("A"), 1, 2);
    deck.roi = client::ROI{10, 20, 30, 40, 1, 1};
    m9.targets = client::Json::array({deck.convertToJson()});
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openTab(shell::AppTab::wyHome));
    ASSERT_NO_FATAL_FAILURE(addByHand(m9.deviceId(), m9));
    ASSERT_NO_FATAL_FAILURE(openFromTheList(m9.deviceId(), m9));
    ASSERT_NO_FATAL_FAILURE(openSettingsTab());
    ASSERT_NO_FATAL_FAILURE(stepOnTheM9Manager());
    ASSERT_NO_FATAL_FAILURE(initializeOnTheM9Manager());

    EXPECT_EQ(instrumentWrites(m9),
              (Writes{QStringLiteral("wyMoveMotor"), QStringLiteral("wyCalculateRefTargets720View")}));
    // The hotspot's instrument is running too, so this shows that the commands went to the
    // instrument that was opened and not to the other one.
    EXPECT_EQ(instrumentWrites(hotspot), Writes{});
    EXPECT_EQ(cloudWrites(), Writes{});
    endChecks();
}

}  // namespace
}  // namespace e2e
