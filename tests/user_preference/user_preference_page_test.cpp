// The preference keys screen over a FakeCloud: the list in code-unit order, the
// search, the states, saving and deleting through the dialogs, the busy lock.

#include "cloud/thingsboard_client.h"
#include "services/tb_client_service.h"
#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/log_capture.h"
#include "support/recording_dialogs.h"
#include "support/test_services.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/toast.h"
#include "ui/pages/user_preference/preference_edit_dialog.h"
#include "ui/pages/user_preference/user_preference_setting_page.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using client::Json;
using client::PreferenceEditDialog;
using client::UserPreferenceSettingPage;
using support::FakeCloud;
using support::FakeResponse;
using Shown = UserPreferenceSettingPage::Shown;

// One name serves both to register an answer and to look up the calls made; failNext takes it as
// part of a path, after "/r/".
const QString kGet = QStringLiteral("QevUserPreference__qev_getMyPreferences");
const QString kPut = QStringLiteral("QevUserPreference__qev_putMyPreference");
const QString kDelete = QStringLiteral("QevUserPreference__qev_deleteMyPreference");

// Signs in to a fake cloud that behaves like a small store: a get answers with the current content
// of stored and a put writes into it, so a reload shows what was saved. The page itself is created
// by open(), which leaves a test free to change answers or dialogs first.
class PreferencePage : public testing::Test {
protected:
    PreferencePage()
    {
        // The platform address has to be in place before the login below, so that the login and
        // the later calls go to the fake cloud.
        client::NetworkSettings network = services->network().get();
        network.platformBaseUrl = cloud.baseUrl();
        services->network().set(network);
        const auto pair = cloud.issueTokens();
        (void)support::await(services->tbClient().loginFromToken(pair.token, pair.refreshToken));
        // The keys mix upper and lower case to tell code-unit order from alphabetical order, and
        // "Theme" holds a number, which the page can list but the editor will not save as it is.
        stored = Json::parse(R"({"theme": {"mode": "dark"}, "Zeta": {}, "alpha": {"n": [1, 2]}, "Theme": 3})");
        cloud.serveZiv(kGet, [this](const Json&) { return FakeCloud::zivOk(stored); });
        // Adds the key or overwrites it; a call without a value stores null.
        cloud.serveZiv(kPut, [this](const Json& arguments) {
            stored[arguments.value("key", std::string())] = arguments.value("value", Json());
            return FakeCloud::zivOk(nullptr);
        });
        // Confirm questions now go to the recorder, which notes them and answers at once with
        // confirmAnswer.
        client::installDialogs(&window, &dialogs);
        // The layout installs itself on the window, which then owns it; open() adds the page to
        // it.
        new QVBoxLayout(&window);
        window.resize(900, 700);
    }
    ~PreferencePage() override
    {
        // Held replies are let go first, so no request stays waiting for one. The page is deleted
        // here, while the services and the cloud still exist; if open() was not called the pointer
        // is null and the delete does nothing. The last pass handles events still queued.
        cloud.http().releaseHeld();
        delete page.data();
        support::processEvents();
    }

    void open()
    {
        page = new UserPreferenceSettingPage(*services, &window);
        window.layout()->addWidget(page);
        window.show();
        // Waits for the first load to end in whatever state, so a test starts with one load
        // counted and still has to check which state it got.
        ASSERT_TRUE(support::waitUntil([this] { return page->shown() != Shown::loading; }));
    }
    // The editor over the window, once open.
    PreferenceEditDialog* editor()
    {
        EXPECT_TRUE(support::waitUntil([this] { return client::ModalOverlay::topmost(page) != nullptr; }));
        client::ModalOverlay* overlay = client::ModalOverlay::topmost(page);
        // Null when no overlay came up or it holds something else; callers assert on it before
        // use.
        return overlay ? qobject_cast<PreferenceEditDialog*>(overlay->content()) : nullptr;
    }
    [[nodiscard]] QString toastText() const
    {
        // No toast gives an empty string, which the tests wait on as "not yet".
        const client::Toast* toast = client::shownToast(page);
        return toast ? toast->text() : QString();
    }
    // Includes the load done by open(), so one reload makes it 2.
    [[nodiscard]] qsizetype loads() const { return cloud.zivCalls(kGet).size(); }

    support::LogCapture logs;
    support::TestServices services;
    FakeCloud cloud{services.clock};
    Json stored;
    support::RecordingDialogs dialogs;
    QWidget window;
    // Clears itself when the page is deleted, so it does not dangle.
    QPointer<UserPreferenceSettingPage> page;
};

TEST_F(PreferencePage, ListsInCodeUnitOrderAndSearchesKeys)
{
    open();
    ASSERT_EQ(page->shown(), Shown::entries);
    // Capitals come before small letters: T, Z, a, t. An alphabetical order would start with
    // "alpha".
    EXPECT_EQ(page->shownKeys(), (QStringList{"Theme", "Zeta", "alpha", "theme"}));
    EXPECT_EQ(page->valueText(QStringLiteral("alpha")), QStringLiteral("{\n  \"n\": [\n    1,\n    2\n  ]\n}"));
    EXPECT_EQ(page->valueText(QStringLiteral("Theme")), QStringLiteral("3"));

    // The search text is trimmed and matched without regard to case: "  THE " finds both "Theme"
    // and "theme".
    page->searchField()->setText(QStringLiteral("  THE "));
    EXPECT_EQ(page->shownKeys(), (QStringList{"Theme", "theme"}));
    page->searchField()->setText(QStringLiteral("nothing"));
    EXPECT_EQ(page->shown(), Shown::empty);
    EXPECT_EQ(loads(), 1) << "the search asks nothing";
}

TEST_F(PreferencePage, AFailedLoadHidesTheEntriesUntilRetry)
{
    open();
    // Applies to the next load only; the retry further down is answered by the fixture's handler
    // again.
    cloud.failNext("POST", QStringLiteral("/r/") + kGet, FakeCloud::errorReply(500, 2, QStringLiteral("down")));
    page->refreshButton()->click();
    ASSERT_TRUE(support::waitUntil([this] { return page->shown() == Shown::error; }));
    // The four entries from the first load are hidden as well, so old data is not taken for
    // current.
    EXPECT_TRUE(page->shownKeys().isEmpty());
    EXPECT_TRUE(logs.contains(QStringLiteral("加载用户偏好失败: ")));
    page->retryButton()->click();
    ASSERT_TRUE(support::waitUntil([this] { return page->shown() == Shown::entries; }));
    EXPECT_EQ(page->shownKeys().size(), 4);
}

TEST_F(PreferencePage, AddSavesThenReloads)
{
    open();
    page->addButton()->click();
    PreferenceEditDialog* dialog = editor();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->valueField()->toPlainText(), QStringLiteral("{}"));
    EXPECT_FALSE(dialog->keyField()->isReadOnly());
    // Refused although typed with blanks, as the key is trimmed before it is compared with the
    // list.
    dialog->keyField()->setText(QStringLiteral(" theme "));
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Key already exists"));
    dialog->keyField()->setText(QStringLiteral(" beta "));
    dialog->valueField()->setPlainText(QStringLiteral("[1]"));
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Value must be a JSON object"));
    // Both refusals were settled inside the dialog, which stayed open, and nothing was sent.
    EXPECT_TRUE(cloud.zivCalls(kPut).isEmpty());
    dialog->valueField()->setPlainText(QStringLiteral(R"({"on": true})"));
    dialog->saveButton()->click();
    // The fake adds "beta" to stored on the put, and the page learns of it from the get that
    // follows, so its appearance shows that the reload is done: two loads in total.
    ASSERT_TRUE(support::waitUntil([this] { return page->shownKeys().contains(QStringLiteral("beta")); }));
    ASSERT_EQ(cloud.zivCalls(kPut).size(), 1);
    EXPECT_EQ(cloud.zivCalls(kPut)[0]["key"], "beta");
    EXPECT_EQ(cloud.zivCalls(kPut)[0]["value"], Json::parse(R"({"on": true})"));
    EXPECT_EQ(toastText(), QStringLiteral("Saved successfully"));
    EXPECT_EQ(loads(), 2);
}

TEST_F(PreferencePage, EditKeepsTheKeyAndAFailedSaveSaysWhy)
{
    open();
    page->editButton(QStringLiteral("Theme"))->click();
    PreferenceEditDialog* dialog = editor();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->keyField()->isReadOnly());
    EXPECT_EQ(dialog->valueField()->toPlainText(), QStringLiteral("3"));
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Value must be a JSON object")) << "a stored non-object must change";
    // Replaces the fixture's put handler, so this save reaches the cloud and is turned down there.
    // The reason, "quota", has to come through to the toast.
    cloud.serveZiv(kPut, FakeCloud::zivRefusal(500, QStringLiteral("quota")));
    dialog->valueField()->setPlainText(QStringLiteral("{}"));
    dialog->saveButton()->click();
    ASSERT_TRUE(support::waitUntil([this] { return !toastText().isEmpty(); }));
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Save failed: "))) << toastText().toStdString();
    EXPECT_TRUE(toastText().contains(QStringLiteral("quota")));
    // A failed save does not reload, and the page has to be free again for another try.
    EXPECT_EQ(loads(), 1);
    EXPECT_FALSE(page->isBusy());
}

// The toast is compared as a beginning, since an error adds its own text after it; reloaded
// decides between two loads and one.
struct DeleteRow {
    const char* name;
    FakeResponse reply;
    const char* toast;
    bool reloaded;
};

void PrintTo(const DeleteRow& row, std::ostream* os) { *os << row.name; }

// The fixture is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DeleteAnswers : public PreferencePage, public testing::WithParamInterface<DeleteRow> {};

TEST_P(DeleteAnswers, ToastAndReload)
{
    open();
    cloud.serveZiv(kDelete, GetParam().reply);
    page->deleteButton(QStringLiteral("alpha"))->click();
    // Gives the cancelled question time to be dealt with, so a delete sent in spite of it would
    // show up below.
    support::processEvents();
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Delete user preference?"));
    EXPECT_EQ(dialogs.confirms[0].message, QStringLiteral("Delete \"alpha\"?"));
    EXPECT_TRUE(cloud.zivCalls(kDelete).isEmpty()) << "cancelled";

    dialogs.confirmAnswer = true;
    page->deleteButton(QStringLiteral("alpha"))->click();
    // Waits for the toast and for the page to be free, so that the loads are not counted while the
    // delete is still under way.
    ASSERT_TRUE(support::waitUntil([this] { return !toastText().isEmpty() && !page->isBusy(); }));
    EXPECT_TRUE(toastText().startsWith(QString::fromUtf8(GetParam().toast))) << toastText().toStdString();
    // The cancelled attempt sent nothing, so the first recorded call belongs to the confirmed one.
    EXPECT_EQ(cloud.zivCalls(kDelete).at(0)["key"], "alpha");
    EXPECT_EQ(loads(), GetParam().reloaded ? 2 : 1);
}

// The reply's content decides, not just its arrival: true and the text "1" mean deleted, while
// false comes back as a normal answer and still counts as failed. Without a name generator the
// tests are numbered, and the row names show as parameters.
INSTANTIATE_TEST_SUITE_P(
    Replies, DeleteAnswers,
    testing::Values(DeleteRow{"true", FakeCloud::zivOk(true), "Deleted successfully", true},
                    DeleteRow{"text one", FakeCloud::zivOk("1"), "Deleted successfully", true},
                    DeleteRow{"false", FakeCloud::zivOk(false), "failed", false},
                    DeleteRow{"error", FakeCloud::errorReply(500, 2, QStringLiteral("down")), "Delete failed: ",
                              false}));

TEST_F(PreferencePage, BusyLocksTheButtonsButALoadLeavesAddUsable)
{
    open();
    // failNext takes a good answer too: here one that is held back, for this load only, so the
    // page can be looked at while it is loading.
    cloud.failNext("POST", QStringLiteral("/r/") + kGet, FakeCloud::zivOk(stored).held());
    page->refreshButton()->click();
    // One held reply means the request has arrived and the page is waiting for it.
    ASSERT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    EXPECT_TRUE(page->addButton()->isEnabled());
    cloud.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([this] { return page->shown() == Shown::entries; }));

    cloud.serveZiv(kDelete, FakeCloud::zivOk(true).held());
    dialogs.confirmAnswer = true;
    page->deleteButton(QStringLiteral("alpha"))->click();
    ASSERT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    // A delete locks more than a load does: adding is blocked too, and so are the buttons of
    // "Zeta", a row the delete does not touch.
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    EXPECT_FALSE(page->addButton()->isEnabled());
    EXPECT_FALSE(page->retryButton()->isEnabled());
    EXPECT_FALSE(page->editButton(QStringLiteral("Zeta"))->isEnabled());
    EXPECT_FALSE(page->deleteButton(QStringLiteral("Zeta"))->isEnabled());
    cloud.http().releaseHeld();
    // Freed only after the held answer has been let go and worked through; the buttons have to
    // come back by themselves.
    ASSERT_TRUE(support::waitUntil([this] { return !page->isBusy(); }));
    EXPECT_TRUE(page->addButton()->isEnabled());
}

}  // namespace
