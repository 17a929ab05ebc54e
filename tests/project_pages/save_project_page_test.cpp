// The project editor driven as a user does: it loads, checks, saves the record and
// uploads a floor plan through a picked file.

#include "project_pages/pages_fixture.h"

#include "base/async.h"
#include "base/l10n/app_l10n_scope.h"
#include "services/project/floor_plan_upload.h"
#include "ui/pages/project/floor_plan_picture.h"
#include "ui/pages/project/save_project_page.h"
#include "ui/components/app_bar.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using client::Json;
using client::SaveProjectPage;
using project_pages_test::uuid;

QByteArray png(int side = 10)
{
    return project_pages_test::png(side, side, Qt::darkBlue);
}

// Holds the page under test and the steps a user takes on it. The helpers act on the member page,
// so open() has to come first. A second open() points them at a new page and leaves the earlier
// one to the window it was given.
class ProjectEditor : public project_pages_test::PagesFixture {
protected:
    explicit ProjectEditor(bool admin = false) : PagesFixture(admin) {}


    // Without an id the page starts a new project; with one it loads that asset. It comes back
    // only once loading has ended, so tests can read the fields straight away.
    SaveProjectPage& open(std::optional<QString> id = std::nullopt)
    {
        page = new SaveProjectPage(*services, std::move(id), &window);
        page->resize(window.size());
        page->show();
        // A timeout is recorded as a failure but does not stop the test, since EXPECT, unlike
        // ASSERT, carries on to the return.
        EXPECT_TRUE(support::waitUntil([this] { return !page->isLoading(); }));
        return *page;
    }

    // Shared by the assertions and by failNext and slowDown, so the request a test disturbs is the
    // same one it later inspects.
    QString attributesPath(const QString& id) const
    {
        return QStringLiteral("/api/plugins/telemetry/ASSET/%1/attributes/SERVER_SCOPE").arg(id);
    }

    // The request log mixes methods on one path, so reads are sorted out here: a GET adds 0, a
    // POST adds 1.
    int posts(const QString& path) const
    {
        int n = 0;
        for (const auto& request : cloud.http().requestsTo(path))
            n += request.method == "POST";
        return n;
    }

    // The texts go in as given, blanks included, which lets tests see the trimming. An empty
    // typeRow leaves the type picker unopened and the page's type as it was.
    void fill(const QString& name, const QString& code, std::optional<int> typeRow)
    {
        page->nameField()->setText(name);
        page->codeField()->setText(code);
        if (typeRow) {
            // The answer must be in place before the click, because the picker is answered from it
            // while the click and its events are handled.
            dialogs.rowAnswer = *typeRow;
            QTest::mouseClick(page->typeButton(), Qt::LeftButton);
            support::processEvents();
        }
    }

    // True only if this click led to exactly one saved signal; a failed check, a refused write or
    // a doubled signal all give false. The spy is connected before the click so that a save
    // finishing at once is still counted.
    bool save()
    {
        QSignalSpy saved(page, &SaveProjectPage::saved);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // If a check stops the click from starting a save, this condition already holds and the
        // wait ends immediately.
        support::waitUntil([this] { return !page->isSaving(); });
        support::processEvents();
        return saved.size() == 1;
    }

    // Only prepares the answer of the file dialog; the upload starts with clickPicture(). The
    // QFile closes and flushes when this function returns, so the page must not read the path
    // before then.
    QString pickedFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        dialogs.fileAnswer = path;
        return path;
    }

    // Runs pending events but does not wait for an upload to finish. Tests that need its result
    // wait for the request, the toast or the list themselves.
    void clickPicture()
    {
        QTest::mouseClick(page->picture(), Qt::LeftButton, {}, QPoint(40, 40));
        support::processEvents();
    }

    QTemporaryDir folder;
    // Null until open() has run; the helpers use it unchecked.
    SaveProjectPage* page = nullptr;
};

TEST_F(ProjectEditor, ANewProjectGetsAGeneratedNameAndIsCreatedWithItsAttributes)
{
    open();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("New Project"));
    // The generated name belongs to the asset record, apart from the typed project name, which
    // ends up as the record's label.
    EXPECT_TRUE(page->asset().name.startsWith(QStringLiteral("mp-")));
    EXPECT_FALSE(page->customerRow()->isVisible()) << "not an administrator";
    // The blanks around both texts must be gone in what is stored: " North " becomes the label
    // "North" and " NB-1 " the code "NB-1". Row 3 of the type picker is the one written as BRIDGE.
    fill(QStringLiteral(" North "), QStringLiteral(" NB-1 "), 3);
    page->addressField()->setText(QStringLiteral("River Road"));
    ASSERT_TRUE(save());
    EXPECT_EQ(toastText(), QStringLiteral("Saved successfully"));
    ASSERT_TRUE(page->asset().id);
    // Read from the cloud's own store and not from the page, so it proves that the record arrived.
    const auto stored = cloud.asset(page->asset().id->id());
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["label"], "North");
    EXPECT_EQ((*stored)["type"], "MonitoringProject");
    const auto sent = cloud.http().requestsTo(attributesPath(page->asset().id->id()));
    ASSERT_EQ(sent.size(), 1);
    // Compared byte by byte, which fixes the order of the keys as well. Fields left blank are
    // still written, as empty strings or an empty list.
    EXPECT_EQ(sent.first().body, QByteArray(R"({"monitoringType":"BRIDGE","projectCode":"NB-1","location":"River Road",)"
                                            R"("floorPlans":[],"manager":"","managerPhone":"","description":""})"));
}

TEST_F(ProjectEditor, ChecksComeInOrderAndWriteNothing)
{
    // A row spoils one input and keeps the others valid, so its toast can be traced to that input.
    // Blanks alone count as empty, and the last row never opens the type picker.
    const std::tuple<const char*, const char*, std::optional<int>, const char*> cases[] = {
        {"", "C", 0, "Enter project name"},
        {"   ", "C", 0, "Enter project name"},
        {"N", " ", 0, "Enter project code"},
        {"N", "C", std::nullopt, "Select project type"},
    };
    for (const auto& [name, code, type, toast] : cases) {
        SCOPED_TRACE(toast);
        // A fresh page per row keeps the texts and the type of the row before from leaking in.
        open();
        fill(QString::fromUtf8(name), QString::fromUtf8(code), type);
        EXPECT_FALSE(save());
        EXPECT_EQ(toastText(), QString::fromUtf8(toast));
    }
    // Checked after the loop, so it covers all four rows at once.
    EXPECT_EQ(posts(QStringLiteral("/api/asset")), 0);
}

TEST_F(ProjectEditor, LoadsAProjectAndKeepsItsNameWhenUnchanged)
{
    // The type is stored as Chinese text. The page turns it into the code SLOPE and shows it in
    // the current language, as "Slope".
    const QString id = project(1, QStringLiteral("North Works"), "边坡", "River Road");
    attribute(id, "projectCode", "NB-1");
    // These plans carry a name and no link; loading and saving must pass them through without
    // dropping either.
    attribute(id, "floorPlans", Json::parse(R"([{"name":"a"},{"name":"b"}])"));
    open(id);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Edit Project"));
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("North Works"));
    EXPECT_EQ(page->monitoringType(), QStringLiteral("SLOPE"));
    EXPECT_EQ(page->typeButton()->text(), QStringLiteral("Slope"));
    EXPECT_EQ(page->addressField()->text(), QStringLiteral("River Road"));
    EXPECT_EQ(page->floorPlans().size(), 2);
    ASSERT_TRUE(save());
    // An unchanged label spares the asset record its write, while the attributes are written all
    // the same.
    EXPECT_EQ(posts(QStringLiteral("/api/asset")), 0) << "the label did not change";
    // Loading may use the same path, so the newest request is taken, which after save() is the
    // write.
    const auto body = Json::parse(cloud.http().requestsTo(attributesPath(id)).last().body.toStdString());
    EXPECT_EQ(body["monitoringType"], "SLOPE");
    EXPECT_EQ(body["floorPlans"].size(), 2) << "both plans kept";
}

TEST_F(ProjectEditor, FollowsALanguageChangeWhileOpen)
{
    const QString id = project(1, QStringLiteral("North Works"), "边坡");
    open(id);
    // The label is looked up once and read again after the switch. The page therefore has to
    // change the text of its existing widgets; replacing them would leave this pointer dangling.
    const auto* nameLabel = page->nameField()->parentWidget()->findChild<QLabel*>();
    ASSERT_NE(nameLabel, nullptr);
    l10n::activateLanguage(l10n::Language::zh_CN);
    support::processEvents();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("编辑项目"));
    EXPECT_EQ(page->saveButton()->text(), QStringLiteral("保存"));
    EXPECT_EQ(page->typeButton()->text(), QStringLiteral("边坡"));
    EXPECT_EQ(page->codeField()->placeholderText(), QStringLiteral("请输入"));
    // The mark of a required field has to survive translation, so the new text must still end with
    // the star.
    EXPECT_TRUE(nameLabel->text().endsWith(QStringLiteral(" *")));
    EXPECT_FALSE(nameLabel->text().startsWith(QStringLiteral("Project")));
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("North Works")) << "what was typed stays";
    l10n::activateLanguage(l10n::Language::en_US);
    support::processEvents();
    // The button's text follows from the type code and not from the text shown before, so it goes
    // from "Slope" to "边坡" and back without loss.
    EXPECT_EQ(page->typeButton()->text(), QStringLiteral("Slope"));
}

TEST_F(ProjectEditor, AnUnknownTypeIsKeptAndAMissingAssetIsSaid)
{
    // No known code matches "Quarry", so the stored text itself is shown on the button and written
    // back as monitoringType.
    const QString id = project(1, QStringLiteral("Quarry works"), "Quarry");
    attribute(id, "projectCode", "Q-1");
    open(id);
    EXPECT_EQ(page->typeButton()->text(), QStringLiteral("Quarry"));
    ASSERT_TRUE(save());
    EXPECT_EQ(Json::parse(cloud.http().requestsTo(attributesPath(id)).last().body.toStdString())["monitoringType"],
              "Quarry");

    // No record was stored under this id. Loading must still come to an end, or open() would
    // report a timeout, and the form stays empty.
    open(uuid('a', 99));
    EXPECT_EQ(toastText(), QStringLiteral("Unable to load project info"));
    EXPECT_TRUE(page->nameField()->text().isEmpty());
}

TEST_F(ProjectEditor, ARefusedAttributeWriteIsAFailure)
{
    const QString id = project(1, QStringLiteral("North Works"));
    attribute(id, "projectCode", "NB-1");
    open(id);
    // Set after open() so that it hits the save. The label is unchanged, so no asset write comes
    // first and the refusal concerns the attributes alone.
    cloud.failNext("POST", attributesPath(id), support::FakeCloud::forbidden());
    EXPECT_FALSE(save());
    EXPECT_EQ(toastText(), QStringLiteral("Save failed: the platform refused to store the project's values"));
    // The button has to be usable again, or the user could not retry after the failure.
    EXPECT_TRUE(page->saveButton()->isEnabled());
}

TEST_F(ProjectEditor, TwoQuickSavesMakeOne)
{
    const QString id = project(1, QStringLiteral("North Works"));
    attribute(id, "projectCode", "NB-1");
    open(id);
    // The delay keeps the first save unfinished while the second is asked for. It is set after
    // open(), so loading is not slowed.
    cloud.slowDown(attributesPath(id), 100);
    client::launch(page->handleSave(), QStringLiteral("test"));
    EXPECT_TRUE(page->isSaving());
    EXPECT_FALSE(page->saveButton()->isEnabled());
    // Called directly because the button is disabled by now and a click would not reach the
    // handler; the guard inside handleSave() is what this tests.
    client::launch(page->handleSave(), QStringLiteral("test"));
    EXPECT_TRUE(support::waitUntil([this] { return !page->isSaving(); }));
    EXPECT_EQ(posts(attributesPath(id)), 1);
}

// The same editor for an administrator, who also sees the customer row. Picker rows follow the
// order of this list: row 0 is Bridges Ltd (d1), row 1 is Slopes Co (d2).
class AdminEditor : public ProjectEditor {
protected:
    AdminEditor() : ProjectEditor(true)
    {
        cloud.departments = Json::parse(R"([{"id":"d1","deptName":"Bridges Ltd"},{"id":"d2","deptName":"Slopes Co"}])");
    }
};

TEST_F(AdminEditor, TheCachedUserKeepsItsRolesAcrossSyncs)
{
    // Repeated because a sync that overwrites the cached user without its roles might go unnoticed
    // in the first round; the round number is added to a failure.
    for (int i = 0; i < 3; ++i) {
        const auto user = support::await(services->tbClient().syncCurrentUser());
        ASSERT_TRUE(user && user->roles);
        EXPECT_EQ(*user->roles, QStringList{QStringLiteral("ziv-admin")}) << i;
        EXPECT_TRUE(services->tbClient().isPlatformAdmin()) << i;
    }
}

TEST_F(AdminEditor, AssignsAChangedDepartmentOnly)
{
    const QString id = project(1, QStringLiteral("North Works"));
    attribute(id, "projectCode", "NB-1");
    open(id);
    EXPECT_TRUE(page->customerRow()->isVisible());
    EXPECT_EQ(page->customerButton()->text(), QStringLiteral("Unassigned"));
    ASSERT_TRUE(save());
    // Nothing was picked, so this save must not touch the assignment. The count of one further
    // down then belongs to the second save alone.
    EXPECT_TRUE(cloud.zivCalls(QStringLiteral("QevTbResourceRef__batchAssignByTbEntityId")).isEmpty());

    dialogs.rowAnswer = 1;
    QTest::mouseClick(page->customerButton(), Qt::LeftButton);
    support::processEvents();
    EXPECT_EQ(page->customerButton()->text(), QStringLiteral("Slopes Co"));
    ASSERT_TRUE(save());
    const auto calls = cloud.zivCalls(QStringLiteral("QevTbResourceRef__batchAssignByTbEntityId"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first()["targetDeptId"], "d2");
    EXPECT_EQ((*cloud.asset(id))["ownerOrg"]["name"], "Slopes Co");

    // A new page has no memory of the pick, so the name it shows must come from the stored owner.
    open(id);
    EXPECT_EQ(page->customerButton()->text(), QStringLiteral("Slopes Co")) << "read back as the owner";
}

TEST_F(AdminEditor, ARefusedAssignmentIsAFailure)
{
    const QString id = project(1, QStringLiteral("North Works"));
    attribute(id, "projectCode", "NB-1");
    open(id);
    // Both ways of being refused are tried, first a forbidden reply to the request and then a
    // refusal by the ziv service. Either must stop the save from counting as done.
    cloud.serve("POST", QStringLiteral("/r/QevTbResourceRef__batchAssignByTbEntityId"),
                [](const support::RecordedRequest&) { return support::FakeCloud::forbidden(); });
    dialogs.rowAnswer = 0;
    QTest::mouseClick(page->customerButton(), Qt::LeftButton);
    support::processEvents();
    EXPECT_FALSE(save());
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Save failed: "))) << toastText().toStdString();

    cloud.serveZiv(QStringLiteral("QevTbResourceRef__batchAssignByTbEntityId"),
                   support::FakeCloud::zivRefusal(403, QStringLiteral("No right")));
    // Saved again without picking anew. The failed attempt must leave the department pending,
    // otherwise there would be nothing to assign and this save would succeed.
    EXPECT_FALSE(save());
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Save failed: "))) << toastText().toStdString();
}

TEST_F(ProjectEditor, UploadsOnlyPicturesOfAtMostOneMebibyte)
{
    open();
    // The name of an uploaded plan is built from the project name, as the check on "North平面图"
    // shows.
    page->nameField()->setText(QStringLiteral("North"));
    QByteArray exact = png();
    // Zero bytes after the end of the PNG data do not spoil the picture, so the padding reaches
    // the limit exactly and still decodes. One byte more makes the refused case.
    exact.append(QByteArray(client::kFloorPlanUploadLimit - exact.size(), '\0'));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* toast;
        bool sent;
    };
    // The bytes decide, not the file's ending: text named .png is refused, and a PNG named .jpg is
    // accepted.
    const Case cases[] = {
        {"over.png", exact + "x", "Image size cannot exceed 1 MB", false},
        {"notes.png", "plain text", "Failed to select image: not a JPEG or PNG picture", false},
        {"exact.png", exact, "Image added successfully", true},
        {"really-a-png.jpg", png(), "Image added successfully", true},
    };
    // The total expected so far, which runs 0, 0, 1, 2 over the four cases. Comparing totals also
    // exposes a request sent for a refused file.
    int uploads = 0;
    for (const Case& c : cases) {
        pickedFile(QString::fromLatin1(c.name), c.bytes);
        clickPicture();
        uploads += c.sent;
        if (c.sent)
            EXPECT_TRUE(support::waitUntil([&] { return posts(QStringLiteral("/api/image")) == uploads; })) << c.name;
        EXPECT_TRUE(support::waitUntil([&] { return toastText() == QString::fromUtf8(c.toast); })) << c.name;
        EXPECT_EQ(posts(QStringLiteral("/api/image")), uploads) << c.name;
    }
    ASSERT_EQ(page->floorPlans().size(), 1) << "an upload replaces the list";
    EXPECT_EQ(page->floorPlans().first().name, QStringLiteral("North平面图"));
    // The preview is fetched separately after the upload, so its state has to be waited for.
    EXPECT_TRUE(support::waitUntil(
        [this] { return page->picture()->state() == client::FloorPlanPicture::State::shown; }));
}

TEST_F(ProjectEditor, RemovingThePlanThenSavingWritesAnEmptyList)
{
    const QString id = project(1, QStringLiteral("North Works"));
    attribute(id, "projectCode", "NB-1");
    const Json image = cloud.putImage(QStringLiteral("a.png"), png());
    // The nested braces make an array with one object, whose publicLink points to the stored
    // picture.
    attribute(id, "floorPlans", Json::array({{{"publicLink", image["publicLink"]}}}));
    open(id);
    EXPECT_TRUE(support::waitUntil(
        [this] { return page->picture()->state() == client::FloorPlanPicture::State::shown; }));
    EXPECT_TRUE(page->removePlanButton()->isVisible());
    QTest::mouseClick(page->removePlanButton(), Qt::LeftButton);
    // Checked without waiting: removing a plan only changes the page, and the platform learns of
    // it with the save.
    EXPECT_EQ(page->picture()->state(), client::FloorPlanPicture::State::empty);
    ASSERT_TRUE(save());
    // The key must be sent with an empty list; leaving it out would keep the old plan on the
    // platform.
    EXPECT_EQ(Json::parse(cloud.http().requestsTo(attributesPath(id)).last().body.toStdString())["floorPlans"],
              Json::array());
}

TEST_F(ProjectEditor, ASaveDuringAnUploadWritesThePlansAsTheyWere)
{
    const QString id = project(1, QStringLiteral("North Works"));
    attribute(id, "projectCode", "NB-1");
    open(id);
    // Long enough for the save to finish while the upload is still on its way.
    cloud.slowDown(QStringLiteral("/api/image"), 200);
    pickedFile(QStringLiteral("a.png"), png());
    clickPicture();
    ASSERT_TRUE(save());
    EXPECT_EQ(Json::parse(cloud.http().requestsTo(attributesPath(id)).last().body.toStdString())["floorPlans"],
              Json::array());
    // The plan joins the list only when the upload has been answered, after the save has already
    // written an empty list.
    EXPECT_TRUE(support::waitUntil([this] { return page->floorPlans().size() == 1; }));
}

}  // namespace
