// The detail's reference sections over a FakeCloud holding the demo seed: the three
// sections and who may change them, removes and adds through their dialogs and
// sheets, and opening a reference (project, point, device, alarm).

#include "base/json.h"
#include "instrument/rpc/wy_api_client.h"
#include "store/wy_device_repository.h"
#include "ui/pages/alarm/alarm_card.h"
#include "ui/pages/workorder/workorder_detail_refs.h"
#include "ui/pages/workorder/workorder_ref_selector_sheet.h"
#include "view_models/workorder/workorder_ref_rules.h"
#include "detail_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace workorder_test {
namespace {

using namespace detail_fixture;
using client::WorkorderRefCell;

// Name of the RPC method that adds and removes references. refActions() filters the recorded calls
// by it, so a test can tell a sent change from a cancelled one.
const QString kRefAction = QStringLiteral("QevWorkorder__applyRefAction");
// The role strings serve twice: as the refRole in a reference or an action, and as the key under
// which the sections return their heading, cells and add button.
const QString kAssignee = QStringLiteral("ASSIGNEE");
const QString kRelated = QStringLiteral("RELATED");
const QString kCollaborator = QStringLiteral("COLLABORATOR");

// Builds the answer a selector sheet closes with: the selection as JSON text inside a QVariant,
// not the struct itself. The title is read as UTF-8, and the last field of the selection stays
// empty.
QVariant selected(const char* type, const QString& id, const char* title)
{
    const client::WorkorderRefSelection selection{QString::fromLatin1(type), id, QString::fromUtf8(title), {}};
    return QVariant(client::json::dumpString(selection.toJson()));
}

// Opens the detail page on a work order whose references the test chooses, then drives the
// reference sections through it. Dialogs, sheets and screens are recorded by the fixture, so a
// test queues the answers first and reads the records afterwards.
class Sections : public DetailPage {
protected:
    // Tall enough that every cell is on screen, where a click finds it.
    Sections() { window.resize(900, 2400); }

    // Signs in and serves the record before the page opens, because the page loads the record and
    // settles the rights for the current user. The defaults give the creator without extra roles
    // and an empty alarm list.
    void openWith(const Json& refs, const char* as = "u-creator", const QStringList& roles = {},
                  const Json& alarms = Json::array())
    {
        signInAs(as, roles);
        Json r = record();
        // Replaces the whole array rather than appending, so the cell counts in a test depend on
        // nothing but the references it passed.
        r["refs"] = refs;
        r["relatedAlarms"] = alarms;
        serve(r);
        open();
    }

    // Dereferences the page and its sections unchecked, so openWith() must have run before this,
    // cells() or anything built on them.
    [[nodiscard]] client::WorkorderRefSections& sections() const { return *page->referenceSections(); }
    // Asks the sections anew on each call. Tests call it again after a tap or a toggle instead of
    // relying on an older list.
    [[nodiscard]] QList<WorkorderRefCell*> cells(const QString& role) const { return sections().cells(role); }
    void tap(WorkorderRefCell* cell)
    {
        // QTest would click the middle of the cell if no point were given. The fixed point keeps
        // the click at the top left corner, whatever size the cell has.
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(4, 4));
        // Runs what the click has queued. Work that waits for the cloud may still be going on
        // afterwards, so tests that expect a screen or a toast also use waitUntil().
        support::processEvents();
    }
    [[nodiscard]] QList<Json> refActions() const { return cloud.zivCalls(kRefAction); }
};

TEST_F(Sections, TheThreeSectionsAndTheirRights)
{
    // The RELATED section gets one reference that opens a screen, the project, and one that does
    // not, the user, so that both kinds of cell appear side by side.
    openWith(Json::array({ref("ASSIGNEE", "USER", QStringLiteral("u-assignee")),
                          ref("RELATED", "PROJECT", kProject), ref("RELATED", "USER", QStringLiteral("u-r")),
                          ref("COLLABORATOR", "USER", QStringLiteral("u-collaborator"))}));
    EXPECT_EQ(sections().headingText(kAssignee), QStringLiteral("Assignees"));
    EXPECT_EQ(sections().headingText(kRelated), QStringLiteral("Related Entities"));
    // The collaborator heading carries a count, which tells the user what is inside while the
    // section is closed. The other two headings have none.
    EXPECT_EQ(sections().headingText(kCollaborator), QStringLiteral("Collaborators (1)"));
    // The creator manages collaborators and acts, but is no manager.
    EXPECT_FALSE(sections().addButton(kAssignee));
    ASSERT_TRUE(sections().addButton(kRelated));
    EXPECT_EQ(sections().addButton(kRelated)->text(), QStringLiteral("Add Relation"));
    ASSERT_TRUE(sections().addButton(kCollaborator));
    EXPECT_EQ(sections().addButton(kCollaborator)->text(), QStringLiteral("Add Collaborator"));

    const auto assignees = cells(kAssignee);
    ASSERT_EQ(assignees.size(), 1);
    EXPECT_EQ(assignees[0]->title(), QStringLiteral("Assignee"));
    EXPECT_EQ(assignees[0]->subtitle(), QStringLiteral("u-assignee@example.com"));
    // An empty direction means the cell shows no arrow. The assignee also lacks a remove button,
    // in line with the missing add button for that role.
    EXPECT_EQ(assignees[0]->chevronDirection(), QString());
    EXPECT_FALSE(assignees[0]->removeButton());
    const auto related = cells(kRelated);
    ASSERT_EQ(related.size(), 2);
    EXPECT_EQ(related[0]->title(), QStringLiteral("North Bridge monitoring"));
    // An arrow to the right stands for opening another screen. Alarm cells use down and up
    // instead, because they unfold in place.
    EXPECT_EQ(related[0]->chevronDirection(), QStringLiteral("right"));
    EXPECT_TRUE(related[0]->removeButton());
    EXPECT_EQ(related[1]->chevronDirection(), QString());
    // The missing arrow has to match the behaviour: tapping a user reference opens no screen.
    tap(related[1]);
    EXPECT_TRUE(screens.opened.isEmpty());

    // Collaborators start closed.
    EXPECT_TRUE(cells(kCollaborator).isEmpty());
    sections().toggleCollaborators();
    EXPECT_EQ(cells(kCollaborator).size(), 1);
}

// A user with no part in the work order still sees the sections, but gets no add button in them.
TEST_F(Sections, EmptySectionsAndNoRights)
{
    openWith(Json::array(), "u-stranger");
    EXPECT_TRUE(sections().showsNoRelations(kAssignee));
    EXPECT_TRUE(sections().showsNoRelations(kRelated));
    // The note about missing relations belongs to the open section. While the collaborators are
    // closed only the heading with its zero shows, and the note comes after the toggle.
    EXPECT_FALSE(sections().showsNoRelations(kCollaborator));
    EXPECT_EQ(sections().headingText(kCollaborator), QStringLiteral("Collaborators (0)"));
    sections().toggleCollaborators();
    EXPECT_TRUE(sections().showsNoRelations(kCollaborator));
    for (const QString& role : {kAssignee, kRelated, kCollaborator})
        EXPECT_FALSE(sections().addButton(role)) << role.toStdString();
}

TEST_F(Sections, RemoveOnlyAfterItsDialogAsTheReferenceHoldsIt)
{
    // The id is given with a blank at each end. The action checked below must carry it without
    // them.
    openWith(Json::array({ref("RELATED", "DEVICE", QStringLiteral(" d0000000-0000-4000-8000-000000000001 "))}));
    const auto cell = cells(kRelated).first();
    // The click starts the removal without giving the test anything to await, hence the wait for
    // the recorded dialog.
    QTest::mouseClick(cell->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([&] { return dialogs.confirms.size() == 1; }));
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Remove relation?"));
    EXPECT_EQ(dialogs.confirms[0].message, QStringLiteral("Remove this work order relation?"));
    EXPECT_EQ(dialogs.confirms[0].confirmText, QStringLiteral("Remove"));
    // confirmAnswer has not been set to true yet, so showing the dialog must not send anything by
    // itself.
    EXPECT_TRUE(refActions().isEmpty());

    dialogs.confirmAnswer = true;
    // Taken just before the confirmed removal, so that the check at the end measures the reloads
    // of that removal alone: exactly one.
    const qsizetype before = loads();
    // Calls removeRef() directly this time, which lets the test await the dialog, the request and
    // the reload as one task.
    support::await(sections().removeRef(cells(kRelated).first()->ref()));
    ASSERT_EQ(refActions().size(), 1);
    const Json data = refActions()[0]["data"];
    EXPECT_EQ(data["op"], "REMOVE");
    EXPECT_EQ(data["refRole"], "RELATED");
    EXPECT_EQ(data["entityType"], "DEVICE");
    EXPECT_EQ(data["entityId"], "d0000000-0000-4000-8000-000000000001");
    EXPECT_EQ(loads(), before + 1);
}

TEST_F(Sections, AddsLeaveOutWhoIsThereAndTheCreatorAsCollaborator)
{
    openWith(Json::array({ref("ASSIGNEE", "USER", QStringLiteral("u-assignee")),
                          ref("COLLABORATOR", "USER", QStringLiteral("u-collaborator"))}),
             "u-admin", {QStringLiteral("ziv-admin")});
    // One answer for each of the two adds below, used in order. The same user is picked both
    // times, once as a collaborator and once as an assignee.
    dialogs.sheetAnswers = {selected("USER", QStringLiteral("u-new"), "New One"),
                            selected("USER", QStringLiteral("u-new"), "New One")};
    // The caller hands in the excluded ids. For collaborators they are the present ones plus the
    // creator, here u-collaborator and u-creator; u-assignee stays available, since being an
    // assignee does not rule a user out.
    support::await(sections().addRef(QStringLiteral("USER"), client::workorderExcludedCollaboratorIds(page->detail()),
                                     kCollaborator));
    ASSERT_EQ(dialogs.sheets.size(), 1);
    const auto* sheet = qobject_cast<client::WorkorderRefSelectorSheet*>(dialogs.sheets[0].sheet.data());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->scope().excludedIds, (QSet<QString>{QStringLiteral("u-collaborator"), QStringLiteral("u-creator")}));
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Add Collaborator"));
    EXPECT_EQ(dialogs.confirms[0].message, QStringLiteral("User: New One"));
    // Cancelled: nothing sent.
    EXPECT_TRUE(refActions().isEmpty());

    dialogs.confirmAnswer = true;
    // Goes through the button, where the section works out the excluded ids itself. For assignees
    // these are just the present assignees, so the creator may be picked.
    QTest::mouseClick(sections().addButton(kAssignee), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([&] { return refActions().size() == 1; }));
    const auto* assignees = qobject_cast<client::WorkorderRefSelectorSheet*>(dialogs.sheets[1].sheet.data());
    ASSERT_TRUE(assignees);
    EXPECT_EQ(assignees->scope().excludedIds, QSet<QString>{QStringLiteral("u-assignee")});
    const Json data = refActions()[0]["data"];
    EXPECT_EQ(data["op"], "ADD");
    EXPECT_EQ(data["refRole"], "ASSIGNEE");
    EXPECT_EQ(data["entityType"], "USER");
    EXPECT_EQ(data["entityId"], "u-new");
}

TEST_F(Sections, APointIsAddedThroughItsProjectWhichIsNotAdded)
{
    // This point is already related, so it must be missing from the point sheet later on.
    openWith(Json::array({ref("RELATED", "POINT", seeded('a', 2))}));
    dialogs.confirmAnswer = true;
    // Three sheets open one after the other: the kind of entity, the project to look in, and the
    // point itself. The answers have to be queued in that order.
    dialogs.sheetAnswers = {QVariant(QStringLiteral("POINT")), selected("PROJECT", kProject, "North Bridge"),
                            selected("POINT", seeded('a', 3), "Deck midspan")};
    support::await(sections().showRelatedRefSheet());
    ASSERT_EQ(dialogs.sheets.size(), 3);
    const auto* points = qobject_cast<client::WorkorderRefSelectorSheet*>(dialogs.sheets[2].sheet.data());
    ASSERT_TRUE(points);
    // The project picked in the second sheet becomes the scope of the third. It narrows the choice
    // and is not a relation of its own.
    EXPECT_EQ(points->scope().projectId, kProject);
    EXPECT_EQ(points->scope().excludedIds, QSet<QString>{seeded('a', 2)});
    EXPECT_EQ(dialogs.confirms.last().title, QStringLiteral("Add Relation"));
    // Two selections were made, but a single action goes out, and it names the point.
    ASSERT_EQ(refActions().size(), 1);
    EXPECT_EQ(refActions()[0]["data"]["entityType"], "POINT");
    EXPECT_EQ(refActions()[0]["data"]["entityId"], client::str(seeded('a', 3)));
}

TEST_F(Sections, AFailedChangeSaysFailedAndReloadsNothing)
{
    // No failure is queued here. The refusal goes with signing in as a user who has no part in the
    // work order, and removeRef() is called directly, so no button stands in the way.
    openWith(Json::array({ref("RELATED", "PROJECT", kProject)}), "u-stranger");
    dialogs.confirmAnswer = true;
    const qsizetype before = loads();
    support::await(sections().removeRef(cells(kRelated).first()->ref()));
    // The request was sent and refused. The toast reports it, and the load count stays as it was,
    // because nothing on the server changed.
    EXPECT_EQ(refActions().size(), 1);
    EXPECT_EQ(toastText(), QStringLiteral("failed"));
    EXPECT_EQ(loads(), before);
}

// Where a tapped reference leads.
TEST_F(Sections, OpeningAReference)
{
    // A point that no project in the seed contains, for the case where the containing project
    // cannot be found.
    Json lonely = Json::object();
    lonely["id"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), seeded('f', 1));
    lonely["name"] = "Lonely point";
    lonely["type"] = "MonitoringPoint";
    (void)cloud.putAsset(lonely);
    // A device without a deviceId attribute, so its serial cannot be looked up.
    Json bare = Json::object();
    bare["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), seeded('c', 1));
    bare["name"] = "No serial";
    bare["type"] = "default";
    (void)cloud.putDevice(bare);
    // The same device under a second id. It does get a serial, but the value is "..", which cannot
    // serve as the key of a saved device.
    Json dotted = bare;
    dotted["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), seeded('c', 2));
    (void)cloud.putDevice(dotted);
    Json attribute = Json::parse(R"({"attributes":[{"entityType":"DEVICE","scope":"SERVER_SCOPE","key":"deviceId","value":".."}]})");
    // The id is filled in after parsing because it comes from seeded() and cannot stand inside the
    // raw text.
    attribute["attributes"][0]["id"] = client::str(seeded('c', 2));
    ASSERT_EQ(cloud.loadSeed(attribute), QString());

    struct Case {
        const char* name;
        Json refs;
        QString tapped;  // id of the RELATED reference tapped
        QString screen;  // none: a toast
        // The loop goes through the keys listed here and no others, so a screen may receive
        // further inputs without failing the case.
        Json inputs;     // what the screen is given, the keys compared
        QString toast;
    };
    const Json pointInputs = Json::parse(R"({"pointIds":["a0000000-0000-4000-8000-000000000003"]})");
    // The same point is opened in two ways. With a project reference on the work order that
    // project is passed on, kOtherProject; without one, it is the project containing the point,
    // kProject.
    Json byRef = pointInputs;
    byRef["projectId"] = client::str(kOtherProject);
    Json byContains = pointInputs;
    byContains["projectId"] = client::str(kProject);
    Json project = Json::object();
    project["projectId"] = client::str(kProject);
    project["name"] = "North Bridge monitoring";
    const Case cases[] = {
        {"a project", Json::array({ref("RELATED", "PROJECT", kProject)}), kProject, QStringLiteral("project_detail"), project, {}},
        {"a point in the work order's project",
         Json::array({ref("RELATED", "PROJECT", kOtherProject), ref("RELATED", "POINT", seeded('a', 3))}), seeded('a', 3),
         QStringLiteral("point_detail"), byRef, {}},
        {"a point in its containing project", Json::array({ref("RELATED", "POINT", seeded('a', 3))}), seeded('a', 3),
         QStringLiteral("point_detail"), byContains, {}},
        {"a point no project contains", Json::array({ref("RELATED", "POINT", seeded('f', 1))}), seeded('f', 1), {}, {},
         QStringLiteral("Navigation failed: 未找到关联项目")},
        {"a device without a serial", Json::array({ref("RELATED", "DEVICE", seeded('c', 1))}), seeded('c', 1), {}, {},
         QStringLiteral("Unknown device UUID. Cannot connect.")},
        {"a device whose serial cannot be a saved row", Json::array({ref("RELATED", "DEVICE", seeded('c', 2))}),
         seeded('c', 2), {}, {}, QStringLiteral("Unknown device UUID. Cannot connect.")},
    };
    for (const auto& c : cases) {
        screens.opened.clear();
        // Moves the clock past the life of the last toast. A toast left over from the previous
        // case would end the wait below at once and be compared with the wrong text.
        services.clock.advance(client::kToastMs + 1);
        support::processEvents();
        openWith(c.refs);
        WorkorderRefCell* target = nullptr;
        for (WorkorderRefCell* cell : cells(kRelated)) {
            // Searches by id because the tapped cell need not be the first: one case has a project
            // reference ahead of the point.
            if (cell->ref().entityId == c.tapped)
                target = cell;
        }
        ASSERT_TRUE(target) << c.name;
        tap(target);
        // Either outcome ends the wait, so a case that opens a screen where a toast was expected
        // fails on the comparison instead of timing out.
        ASSERT_TRUE(support::waitUntil([&] { return !screens.opened.isEmpty() || !toastText().isEmpty(); })) << c.name;
        if (c.screen.isEmpty()) {
            EXPECT_TRUE(screens.opened.isEmpty()) << c.name;
            EXPECT_EQ(toastText(), c.toast) << c.name;
        } else {
            ASSERT_EQ(screens.opened.size(), 1) << c.name;
            EXPECT_EQ(screens.opened[0].name, c.screen) << c.name;
            // A missing key yields a null Json, which differs from the expected value and is
            // reported with the case name and the key.
            for (const auto& [key, value] : c.inputs.items())
                EXPECT_EQ(screens.opened[0].inputs.value(key, Json()), value) << c.name << " " << key;
        }
        // Each case opens its own page, so the old one goes first, and the events left behind by
        // its deletion are run before the next case.
        delete page;
        support::processEvents();
    }
    // The refused serial must leave no trace in the repository either.
    EXPECT_FALSE(support::await(services->deviceRepository().getSavedDeviceById(QStringLiteral(".."))));
}

// Follows one device from its cloud id to its serial WY0101: the reference holds the cloud id,
// while the screen and the saved row are keyed by the serial.
TEST_F(Sections, ADeviceIsStoredAndItsHomeScreenOpened)
{
    const QString cloudId = QStringLiteral("d0000000-0000-4000-8000-000000000001");
    openWith(Json::array({ref("RELATED", "DEVICE", cloudId)}));
    tap(cells(kRelated).first());
    ASSERT_TRUE(support::waitUntil([&] { return !screens.opened.isEmpty(); }));
    EXPECT_EQ(screens.opened[0].name, QStringLiteral("device_overview"));
    EXPECT_EQ(screens.opened[0].inputs.value("deviceId", Json()), "WY0101");
    // The instrument is pointed at the cloud id, not at the serial the screen receives.
    EXPECT_EQ(services->instrument().deviceUuid(), std::optional<QString>(cloudId));
    // The row is found by serial and keeps the cloud id beside it, which ties the two identifiers
    // together.
    const auto saved = support::await(services->deviceRepository().getSavedDeviceById(QStringLiteral("WY0101")));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->entityUuid, std::optional<QString>(cloudId));
}

TEST_F(Sections, OneAlarmCardOpenAtATime)
{
    // Three alarm references but two alarm records: al-gone has no entry in relatedAlarms, so its
    // cell has nothing to unfold and shows no arrow.
    openWith(Json::array({ref("RELATED", "ALARM", QStringLiteral("al-1")), ref("RELATED", "ALARM", QStringLiteral("al-2")),
                          ref("RELATED", "ALARM", QStringLiteral("al-gone"))}),
             "u-creator", {}, Json::array({alarm(QStringLiteral("al-1")), alarm(QStringLiteral("al-2"))}));
    EXPECT_EQ(cells(kRelated)[2]->chevronDirection(), QString());
    EXPECT_EQ(cells(kRelated)[0]->chevronDirection(), QStringLiteral("down"));
    tap(cells(kRelated)[0]);
    EXPECT_EQ(page->expandedAlarmId(), std::optional<QString>(QStringLiteral("al-1")));
    ASSERT_TRUE(cells(kRelated)[0]->alarmCard());
    EXPECT_FALSE(cells(kRelated)[0]->alarmCard()->acknowledgeButton());
    EXPECT_EQ(cells(kRelated)[0]->chevronDirection(), QStringLiteral("up"));
    // The page holds one expanded id, so opening the second card closes the first. Tapping the
    // open card again clears the id.
    tap(cells(kRelated)[1]);
    EXPECT_FALSE(cells(kRelated)[0]->alarmCard());
    EXPECT_TRUE(cells(kRelated)[1]->alarmCard());
    tap(cells(kRelated)[1]);
    EXPECT_EQ(page->expandedAlarmId(), std::nullopt);
    EXPECT_FALSE(cells(kRelated)[1]->alarmCard());
    EXPECT_TRUE(screens.opened.isEmpty());
}

}  // namespace
}  // namespace workorder_test
