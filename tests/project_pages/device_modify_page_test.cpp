// The device edit page driven as a user does: its start values, the project and
// department lists, and the save's end states on the platform.

#include "project_pages/pages_fixture.h"

#include "ui/components/app_bar.h"
#include "ui/pages/project/device_modify_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <set>

namespace {

using client::DeviceModifyPage;
using client::Json;
using project_pages_test::uuid;

// Path of the request that moves a device to another department. Tests look it up in the fake
// cloud's record to see whether the save sent one, and what its body held.
const QString kAssign = QStringLiteral("/r/QevTbResourceRef__batchAssignByTbEntityId");

// Puts one device on the fake cloud and drives one page at a time over it. A test seeds projects
// and relations first, calls open(), makes its picks, then calls save() and compares what the
// cloud holds afterwards.
class DeviceEditing : public project_pages_test::PagesFixture {
protected:
    // Sets the device up twice under one id and name: as a record on the cloud, which the platform
    // side answers from, and as the value that open() hands to the page. The two must agree, or
    // relations and attributes would be looked up under another device.
    explicit DeviceEditing(bool admin = false) : PagesFixture(admin)
    {
        deviceId = uuid('d', 1);
        Json record = Json::object();
        record["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), deviceId);
        record["name"] = "WY0101";
        record["type"] = "wy";
        cloud.putDevice(record);
        device.id = cloud::DeviceId(deviceId);
        device.name = QStringLiteral("WY0101");
    }

    // Adds one relation from the given entity to the device. The default type suits projects and
    // the site alike, since both are stored as assets; they differ in the asset's own type.
    void contains(const QString& from, const char* fromType = "ASSET")
    {
        Json relation = Json::object();
        relation["from"] = support::FakeCloud::entityId(QString::fromLatin1(fromType), from);
        relation["to"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), deviceId);
        relation["type"] = "Contains";
        cloud.putRelation(relation);
    }

    // The sources of the device's "Contains" relations.
    std::set<QString> containers() const
    {
        // A set makes the comparison independent of the order in which relations were written; two
        // relations from one source would count as one.
        std::set<QString> out;
        for (const Json& r : cloud.relations()) {
            // Both conditions matter: the target keeps other entities' relations out, the type
            // keeps out links of another kind.
            if (r["to"].value("id", "") == client::str(deviceId) && r.value("type", "") == "Contains")
                out.insert(client::qs(r["from"].value("id", "")));
        }
        return out;
    }

    // Builds a page from the current value of device, so a test that needs a different device must
    // change it before this call. It returns once the initial data is in, which lets callers click
    // straight away. With no projectId the page is given no project at all.
    DeviceModifyPage& open(std::optional<QString> projectId, const QString& displayName = QString())
    {
        page = new DeviceModifyPage(*services, device,
                                    projectId ? std::optional<cloud::AssetId>(cloud::AssetId(*projectId)) : std::nullopt,
                                    displayName, &window);
        page->resize(window.size());
        page->show();
        // Checked before the wait below, because the wait runs the event loop and the loading
        // state would be gone after it.
        EXPECT_TRUE(page->isLoading());
        EXPECT_FALSE(page->saveButton()->isEnabled()) << "Save waits for the initial data";
        EXPECT_TRUE(support::waitUntil([this] { return !page->isLoading(); }));
        return *page;
    }

    // Clicks Save and gives true if the page reported saved exactly once. Refused checks, failed
    // writes and a repeated signal therefore all read as false; the toast tells which refusal it
    // was.
    bool save()
    {
        // The spy has to be connected before the click, or a signal sent during the click would be
        // missed.
        QSignalSpy saved(page, &DeviceModifyPage::saved);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        support::waitUntil([this] { return !page->isSaving(); });
        // Runs what is still queued after the saving state ends, so that the count below and the
        // caller's look at the toast see the final state.
        support::processEvents();
        return saved.size() == 1;
    }

    // Counts by method as well as path, because one path can serve both reads and writes and a
    // read must not be taken for a write.
    int requests(const QByteArray& method, const QString& path) const
    {
        int n = 0;
        for (const auto& request : cloud.http().requestsTo(path))
            n += request.method == method;
        return n;
    }

    // The save writes the device name here. Tests use the path both to make that write fail and to
    // count the attempts.
    QString attributesPath() const
    {
        return QStringLiteral("/api/plugins/telemetry/DEVICE/%1/attributes/SERVER_SCOPE").arg(deviceId);
    }

    QString deviceId;
    // Copied into the expectations by value of its id and name; the constructor fills it, and the
    // test of a missing id clears the id before opening again.
    cloud::PlatformDevice device;
    // The page of the latest open(). After a test deletes it the pointer is stale until the next
    // open(), so nothing may go through it or save() in between.
    DeviceModifyPage* page = nullptr;
};

// The display name is trimmed first and counts only if something is left: "  Bridge deck " gives
// "Bridge deck", while "   " shrinks to nothing and falls back to the platform's "WY0101", just as
// an empty one does.
TEST_F(DeviceEditing, TheNameStartsFromTheDisplayNameElseThePlatformName)
{
    const QString p1 = project(1, QStringLiteral("North"));
    const std::pair<const char*, const char*> cases[] = {
        {"  Bridge deck ", "Bridge deck"}, {"   ", "WY0101"}, {"", "WY0101"}};
    for (const auto& [given, shown] : cases) {
        open(p1, QString::fromUtf8(given));
        EXPECT_EQ(page->appBar()->title(), QStringLiteral("Edit Device"));
        EXPECT_EQ(page->nameField()->text(), QString::fromUtf8(shown)) << given;
        EXPECT_TRUE(page->saveButton()->isEnabled());
        EXPECT_FALSE(page->departmentRow()->isVisible()) << "not an administrator";
        // Removed before the next round so that two pages never lie in the window together.
        delete page;
    }
}

// Upper case sorts before lower case by character code, 'A' being 65 and 'a' 97, so the order is
// "Alpha", "alpha", "beta". The projects are created in another order, which means the result
// can't come from the order of creation.
TEST_F(DeviceEditing, ProjectsAreSortedByCharacterCodeAndAnUnknownIdTakesTheFirst)
{
    project(1, QStringLiteral("beta"));
    const QString upper = project(2, QStringLiteral("Alpha"));
    project(3, QStringLiteral("alpha"));
    // No project has this number, so the page has to fall back to row 0 of the sorted list, the
    // upper-case "Alpha".
    open(uuid('a', 99));
    QStringList names;
    for (const auto& p : page->projects())
        names << p.name;
    EXPECT_EQ(names, (QStringList{"Alpha", "alpha", "beta"}));
    EXPECT_EQ(page->chosenProjectId(), upper);
    EXPECT_EQ(page->projectSelector()->text(), QStringLiteral("Alpha"));

    // The scripted answer must be in place before the click that opens the picker. Row 2 counts
    // from zero in the sorted list and so means "beta".
    dialogs.rowAnswer = 2;
    QTest::mouseClick(page->projectSelector(), Qt::LeftButton);
    support::processEvents();
    ASSERT_EQ(dialogs.pickers.size(), 1);
    EXPECT_EQ(dialogs.pickers[0].title, QStringLiteral("Select Project"));
    // The picker starts at the row of the project chosen so far, here the fallback in row 0.
    EXPECT_EQ(dialogs.pickers[0].startRow, 0);
    EXPECT_EQ(page->projectSelector()->text(), QStringLiteral("beta"));
}

TEST_F(DeviceEditing, AFailedProjectListIsToldAndLeavesNothingToPick)
{
    // Armed before open(), because the list is requested while the page loads. The loading state
    // still ends after the failure, which is what open() waits for.
    cloud.failNext("POST", QStringLiteral("/api/entitiesQuery/find"),
                   support::FakeCloud::errorReply(500, 2, QStringLiteral("down")));
    open(std::nullopt);
    EXPECT_EQ(toastText(), QStringLiteral("Failed to load project list"));
    EXPECT_EQ(page->projectSelector()->text(), QStringLiteral("Please select"));
    // With an empty list the click tells the user so; the toast changes from the loading failure
    // to this message.
    QTest::mouseClick(page->projectSelector(), Qt::LeftButton);
    support::processEvents();
    EXPECT_EQ(toastText(), QStringLiteral("No available projects"));
    EXPECT_FALSE(save());
    EXPECT_EQ(toastText(), QStringLiteral("Select a project"));
}

// Each half breaks one thing and leaves the rest valid, so the toast can be traced to that one
// check. First the name is blank with a good id, then the name is good and the id is missing.
TEST_F(DeviceEditing, ChecksComeInOrderAndWriteNothing)
{
    const QString p1 = project(1, QStringLiteral("North"));
    open(p1);
    // Spaces rather than an empty text, so the check must look at the trimmed name.
    page->nameField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(save());
    EXPECT_EQ(toastText(), QStringLiteral("Enter device name"));
    delete page;

    // Cleared before opening, since the page receives the device at that moment. The name "WY0101"
    // is still there and passes the name check.
    device.id.reset();
    open(p1);
    EXPECT_FALSE(save());
    EXPECT_EQ(toastText(), QStringLiteral("Invalid device ID. Cannot save."));
    // The record of requests spans the whole test, so this zero covers both refused saves. The
    // path is built from deviceId, which stays set although device.id was cleared.
    EXPECT_EQ(requests("POST", attributesPath()), 0);
}

// One case of the save: which projects hold the device before, what the user does, and which hold
// it after. The numbers in before, opened and after are project numbers, but picked is a picker
// row counted from zero, so row 1 is project 2.
struct EndState {
    const char* name;
    QList<int> before;  // projects containing the device, by number
    int opened;         // the project the page is opened with (99: unknown)
    std::optional<int> picked;  // a picker row chosen before saving
    // Refuses the next removal of a relation; the save is still expected to succeed.
    bool deleteFails;
    // Projects alone; the site is added by the test body for each case.
    QList<int> after;
};

class SaveEndStates : public DeviceEditing, public testing::WithParamInterface<EndState> {};

// Seeds the relations of the row, opens and maybe picks, saves, then compares the complete set of
// containers, so a relation too many fails as surely as one missing.
TEST_P(SaveEndStates, LeaveTheDeviceInTheChosenProject)
{
    const EndState& row = GetParam();
    // Sorted: "Alpha" (1), "Beta" (2).
    project(1, QStringLiteral("Alpha"));
    project(2, QStringLiteral("Beta"));
    Json site = Json::object();
    site["id"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), uuid('s', 1));
    site["name"] = "site";
    site["type"] = "Site";
    cloud.putAsset(site);
    contains(uuid('s', 1));  // not a project: never touched
    for (int n : row.before)
        contains(uuid('a', n));
    // The padded display name doubles as a check that the stored name is trimmed, read back below
    // as "Deck".
    open(uuid('a', row.opened), QStringLiteral(" Deck "));
    if (row.picked) {
        dialogs.rowAnswer = *row.picked;
        QTest::mouseClick(page->projectSelector(), Qt::LeftButton);
        support::processEvents();
    }
    // Armed right before the save so that nothing earlier can use the failure up.
    if (row.deleteFails)
        cloud.failNext("DELETE", QStringLiteral("/api/relation"),
                       support::FakeCloud::errorReply(500, 2, QStringLiteral("cannot delete")));
    // Holds for the failing removal too: an old relation that can't be deleted is logged and does
    // not turn the save into a failure.
    ASSERT_TRUE(save()) << toastText().toStdString();
    EXPECT_EQ(toastText(), QStringLiteral("Saved successfully"));

    // The site is expected in each case, which shows that the page tells projects from other
    // assets before it removes relations.
    std::set<QString> expected{uuid('s', 1)};
    for (int n : row.after)
        expected.insert(uuid('a', n));
    EXPECT_EQ(containers(), expected);
    const auto name = cloud.attribute(QStringLiteral("DEVICE"), deviceId, QStringLiteral("SERVER_SCOPE"),
                                      QStringLiteral("deviceName"));
    ASSERT_TRUE(name);
    EXPECT_EQ((*name)["value"], "Deck") << "trimmed";
    // The log names the project whose relation stayed. It is number 2 because the one case with a
    // failing removal starts in "Beta".
    if (row.deleteFails)
        EXPECT_TRUE(logs.contains(QStringLiteral("删除旧项目关系失败(%1): ").arg(uuid('a', 2))));
}

// In DeleteFailsAfterTheCreate the device starts in project 2 and row 0 picks project 1. The new
// relation is written, the removal of the old one is refused, and {1, 2} remains. Creating before
// deleting keeps the device from ending up in no project when a step fails. In TwoProjects the
// save drops the second project though nothing was picked.
INSTANTIATE_TEST_SUITE_P(
    Relations, SaveEndStates,
    testing::Values(EndState{"OneProjectUnchanged", {1}, 1, std::nullopt, false, {1}},
                    EndState{"TwoProjects", {1, 2}, 1, std::nullopt, false, {1}},
                    EndState{"UnknownIdMovesToTheFirst", {2}, 99, std::nullopt, false, {1}},
                    EndState{"MovedToAnother", {1}, 1, 1, false, {2}},
                    EndState{"DeleteFailsAfterTheCreate", {2}, 2, 0, true, {1, 2}},
                    EndState{"InNoProjectYet", {}, 1, std::nullopt, false, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceEditing, SavingWithoutChangesNeverDeletesTheKeptRelation)
{
    const QString p1 = project(1, QStringLiteral("North"));
    contains(p1);
    open(p1);
    ASSERT_TRUE(save());
    // Comparing containers alone would not notice a relation that was deleted and created again,
    // so the removals are counted as well.
    EXPECT_EQ(requests("DELETE", QStringLiteral("/api/relation")), 0);
    EXPECT_EQ(containers(), std::set<QString>{p1});
    EXPECT_TRUE(cloud.http().requestsTo(kAssign).isEmpty());
    EXPECT_TRUE(cloud.http().requestsTo(QStringLiteral("/r/ZivAuthDept__findPage")).isEmpty())
        << "no ZIV call for a user who is not an administrator";
    EXPECT_TRUE(cloud.http().requestsTo(QStringLiteral("/api/device/info/") + deviceId).isEmpty());
}

// The save writes the name first and stops when that is refused. The device is to move from
// "South" to "North", so a relation touched too early would show in containers().
TEST_F(DeviceEditing, ARefusedNameFailsBeforeAnyRelationIsTouched)
{
    const QString p1 = project(1, QStringLiteral("North"));
    const QString p2 = project(2, QStringLiteral("South"));
    contains(p2);
    open(p2);
    // Row 0 is "North" after sorting, while the page was opened with "South" in row 1.
    dialogs.rowAnswer = 0;
    QTest::mouseClick(page->projectSelector(), Qt::LeftButton);
    support::processEvents();
    cloud.failNext("POST", attributesPath(), support::FakeCloud::errorReply(400, 31, QStringLiteral("no")));
    EXPECT_FALSE(save());
    EXPECT_EQ(toastText(), QStringLiteral("Save failed: the platform refused to store the device name"));
    EXPECT_TRUE(logs.contains(QStringLiteral("保存设备失败: ")));
    // Not even a read of the relations has gone out by then, which places the name write ahead of
    // all relation work.
    EXPECT_TRUE(cloud.http().requestsTo(QStringLiteral("/api/relations")).isEmpty());
    EXPECT_EQ(containers(), std::set<QString>{p2});
    EXPECT_TRUE(page->saveButton()->isEnabled());
    // The armed failure covered one request, so this second save goes through and still carries
    // the project picked before the refusal.
    EXPECT_TRUE(save()) << "the page stays for a retry";
    EXPECT_EQ(containers(), std::set<QString>{p1});
}

// The same device seen by an administrator, with two departments to choose from: row 0 is "Bridges
// Ltd" and row 1 "Slopes Co". The device starts in one project and has no owner until owner() is
// called.
class AdminDeviceEditing : public DeviceEditing {
protected:
    AdminDeviceEditing() : DeviceEditing(true)
    {
        cloud.departments = Json::parse(R"([{"id":"d1","deptName":"Bridges Ltd"},{"id":"d2","deptName":"Slopes Co"}])");
        p1 = project(1, QStringLiteral("North"));
        contains(p1);
    }

    // Reads the stored record back and changes the owner in it, so the id, name and type stay as
    // they were. Call it before open() to have the page show it.
    void owner(const char* id, const char* name)
    {
        Json record = *cloud.device(deviceId);
        record["ownerOrg"] = Json{{"id", id}, {"name", name}};
        cloud.putDevice(record);
    }

    // Sets the answer first and then clicks, as the picker asks for it during the click. When
    // there are no departments the click ends in a toast and the row is not used.
    void pickDepartment(int row)
    {
        dialogs.rowAnswer = row;
        QTest::mouseClick(page->departmentSelector(), Qt::LeftButton);
        support::processEvents();
    }

    QString p1;
};

// The cases build on one another through the stored record: the first has to run while no owner is
// set, and the later ones overwrite it. "Hidden Works" is not among the departments offered, yet
// its name is shown because it comes from the device's own record.
TEST_F(AdminDeviceEditing, TheDepartmentRowShowsTheOwner)
{
    const struct {
        const char* id;
        const char* name;
        const char* shown;
    } cases[] = {
        {nullptr, nullptr, "Please select"},
        {"d2", "Slopes Co", "Slopes Co"},
        {"d9", "Hidden Works", "Hidden Works"},  // an owner the user may not pick
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // A null id leaves the record without an owner, which gives "Please select".
        if (c.id)
            owner(c.id, c.name);
        open(p1);
        EXPECT_TRUE(page->departmentRow()->isVisible());
        EXPECT_EQ(page->departmentSelector()->text(), QString::fromUtf8(c.shown));
        ASSERT_TRUE(save());
        // Requests add up over the rounds, so an assignment sent in an earlier round would fail
        // here too.
        EXPECT_TRUE(cloud.http().requestsTo(kAssign).isEmpty()) << "the department was not changed";
        delete page;
    }
}

// Compares the pick with the department the device has: choosing row 1 again sends nothing,
// choosing row 0 sends one assignment. Both saves run on the same page, which stays usable after
// the first.
TEST_F(AdminDeviceEditing, AssignsAChangedDepartmentOnly)
{
    owner("d2", "Slopes Co");
    open(p1);
    pickDepartment(1);  // the one it has
    ASSERT_TRUE(save());
    EXPECT_TRUE(cloud.http().requestsTo(kAssign).isEmpty());

    pickDepartment(0);
    ASSERT_EQ(dialogs.pickers.last().title, QStringLiteral("Select customer"));
    // Starts at "Slopes Co", the department still chosen from the first round.
    EXPECT_EQ(dialogs.pickers.last().startRow, 1);
    EXPECT_EQ(page->departmentSelector()->text(), QStringLiteral("Bridges Ltd"));
    ASSERT_TRUE(save());
    const auto sent = cloud.http().requestsTo(kAssign);
    ASSERT_EQ(sent.size(), 1);
    const Json body = Json::parse(sent[0].body.toStdString());
    EXPECT_EQ(body["tbEntityIds"], Json::array({client::str(deviceId)}));
    EXPECT_EQ(body["tbEntityType"], "DEVICE");
    EXPECT_EQ(body["targetDeptId"], "d1");
    // Read from the cloud's record, so the request was not only well formed but also carried out
    // by the fake platform.
    EXPECT_EQ((*cloud.device(deviceId))["ownerOrg"]["name"], "Bridges Ltd");
}

TEST_F(AdminDeviceEditing, ARefusedAssignmentIsAFailure)
{
    open(p1);
    pickDepartment(1);
    // Taken away after the page has opened, so the department row is there to be used and the
    // refusal comes at the save.
    cloud.user["roles"] = Json::array();  // the platform no longer takes this user as an administrator
    EXPECT_FALSE(save());
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Save failed: "))) << toastText().toStdString();
    // The request did go out once; the failure is the platform's answer and not a check made by
    // the page.
    EXPECT_EQ(cloud.http().requestsTo(kAssign).size(), 1);
    EXPECT_TRUE(page->saveButton()->isEnabled());
}

TEST_F(AdminDeviceEditing, AFailedDepartmentListIsToldAndLeavesNothingToPick)
{
    // Set before open() because the departments are fetched while the page loads.
    cloud.serveZiv(QStringLiteral("ZivAuthDept__findPage"), support::FakeCloud::zivRefusal(500, QStringLiteral("down")));
    open(p1);
    EXPECT_EQ(toastText(), QStringLiteral("Failed to load customer list"));
    pickDepartment(0);
    EXPECT_EQ(toastText(), QStringLiteral("No available customers"));
}

}  // namespace
