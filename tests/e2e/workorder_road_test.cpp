// The alarm and work-order road: a project's alarm center, an alarm acknowledged
// (the reload moves it to the acknowledged ones) and a work order created from it; then the work order
// found in the list under "Unclosed", opened, a comment with a small attachment sent,
// the engineer assigned and the status moved on as the assignee, that attachment
// downloaded from its own file host, the related alarm's card opened, the deck camera
// related and its reference opened on the instrument's home screen, and the work
// order closed by its creator.

#include "office_fixture.h"

#include "ui/components/paged_list_view.h"
#include "instrument/rpc/wy_api_client.h"
#include "state/web_socket_bloc.h"
#include "ui/components/list_tile.h"
#include "ui/device_home/device_connection_set.h"
#include "ui/device_home/device_overview.h"
#include "ui/pages/account/me_page_item.h"
#include "ui/pages/account/user_page.h"
#include "ui/pages/alarm/alarm_card.h"
#include "ui/pages/alarm/alarm_center_page.h"
#include "ui/pages/workorder/save_workorder_page.h"
#include "ui/pages/workorder/workorder_card.h"
#include "ui/pages/workorder/workorder_detail_actions.h"
#include "ui/pages/workorder/workorder_detail_events.h"
#include "ui/pages/workorder/workorder_detail_refs.h"
#include "ui/pages/workorder/workorder_detail_page.h"
#include "ui/pages/workorder/workorder_list_page.h"
#include "ui/pages/workorder/workorder_ref_selector_sheet.h"
#include "ui/pages/workorder/workorder_views.h"
#include "view_models/workorder/workorder_attachment_save.h"
#include "view_models/workorder/workorder_ref_selector_model.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace e2e {
namespace {

const QString kAlarmId = QStringLiteral("e0000000-0000-4000-8000-000000000001");
// The deck camera the hotspot's instrument is.
const QString kDeviceId = QStringLiteral("d0000000-0000-4000-8000-000000000003");
const QString kDeviceName = QStringLiteral("T8L0301");
const QString kAttachmentName = QStringLiteral("deck-mount.pdf");
const QByteArray kAttachmentBytes = QByteArrayLiteral("%PDF-1.4 deck mount photos");
const QString kComment = QStringLiteral("Mount bolts loose, photos attached");
// The signed-in engineer's name in the department's list.
const QString kEngineerName = QStringLiteral("Field Engineer");

class WorkorderRoad : public OfficeRoad {
protected:
    WorkorderRoad()
    {
        // Only a manager adds assignees; the region maintainer is one but no administrator.
        cloud.user["roles"] = client::Json::array({"qev-region-maintainer"});
    }

    [[nodiscard]] client::AlarmCard* alarmCard(client::AlarmCenterPage* page) const
    {
        for (client::AlarmCard* card : page->cards()) {
            if (card->alarm().id && card->alarm().id->id() == kAlarmId)
                return card;
        }
        return nullptr;
    }

    // "Alarms" opens the project's alarm center; Acknowledge on the unacknowledged
    // alarm, and the reloaded card shows it acknowledged.
    void acknowledgeTheAlarm()
    {
        ASSERT_NO_FATAL_FAILURE(openFeature(QStringLiteral("Alarms")));
        center = waitForPage<client::AlarmCenterPage>();
        ASSERT_NE(center, nullptr);
        ASSERT_TRUE(support::waitUntil([&] { return alarmCard(center) != nullptr; })) << "the alarm is not listed";
        client::AlarmCard* card = alarmCard(center);
        ASSERT_NE(card->acknowledgeButton(), nullptr);
        click(card->acknowledgeButton());
        // The list shows the unacknowledged alarms: the reload takes it away.
        ASSERT_TRUE(support::waitUntil([&] { return alarmCard(center) == nullptr; }))
            << "the reload still lists the alarm as unacknowledged";
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(center->statusMenuButton(), QStringLiteral("Active - Acknowledged")));
        ASSERT_TRUE(support::waitUntil([&] {
            client::AlarmCard* reloaded = alarmCard(center);
            return reloaded && reloaded->alarm().status == cloud::AlarmStatus::ACTIVE_ACK;
        })) << "the acknowledged alarms do not list it";
        EXPECT_EQ(alarmCard(center)->acknowledgeButton(), nullptr);
    }

    // "Create Work Order" on the alarm's card opens the editor with the alarm's
    // draft; a description typed, Submit creates it and the editor closes.
    void createAWorkorder()
    {
        click(alarmCard(center)->createWorkorderButton());
        auto* editor = waitForPage<client::SaveWorkorderPage>();
        ASSERT_NE(editor, nullptr);
        workorderTitle = editor->titleField()->text();
        ASSERT_FALSE(workorderTitle.isEmpty()) << "the alarm's draft has no title";
        editor->descriptionField()->setFocus();
        QTest::keyClicks(editor->descriptionField(), QStringLiteral("Check the deck instrument's mount"));
        click(editor->submitButton());
        ASSERT_TRUE(support::waitUntil([&] { return router().currentPage() == center; }))
            << "the editor stayed: " << lastToast().toStdString();
        settle();
    }

    // The account tab's "Work Orders" lists it under "Unclosed"; its card opens it.
    void openTheWorkorder()
    {
        ASSERT_NO_FATAL_FAILURE(goBack());
        ASSERT_NO_FATAL_FAILURE(goBack());
        ASSERT_NO_FATAL_FAILURE(openTab(shell::AppTab::mine));
        auto* tab = waitForPage<client::UserPage>();
        ASSERT_NE(tab, nullptr);
        QPushButton* entry = nullptr;
        for (QPushButton* row : tab->findChildren<QPushButton*>(QStringLiteral("menuRow"))) {
            if (row->property("path").toString() == QStringLiteral("/workorder"))
                entry = row;
        }
        click(entry);
        auto* list = waitForPage<client::WorkorderListPage>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->statusMenuButton()->text(), QStringLiteral("Unclosed"));
        client::WorkorderCard* card = nullptr;
        ASSERT_TRUE(support::waitUntil([&] {
            for (client::WorkorderCard* shown : list->cards()) {
                if (shown->titleText() == workorderTitle)
                    card = shown;
            }
            return card != nullptr;
        })) << "the new work order is not listed";
        const QString createdBy = QStringLiteral("Created By ") + kEngineerName;
        EXPECT_TRUE(card->factTexts().contains(createdBy)) << card->factTexts().join(QStringLiteral(" | ")).toStdString();
        click(card, QPoint(20, 20));
        detailPage = waitForPage<client::WorkorderDetailPage>();
        ASSERT_NE(detailPage, nullptr);
        ASSERT_TRUE(support::waitUntil([&] { return !detailPage->isLoading(); }));
        EXPECT_EQ(detailPage->titleLabel()->text(), workorderTitle);
        EXPECT_TRUE(detailPage->infoEntries().contains(QStringLiteral("Created By: ") + kEngineerName))
            << detailPage->infoEntries().join(QStringLiteral(" | ")).toStdString();
    }

    // "Attachment" picks a small report through the native dialog, a comment typed,
    // Send: the reload lists the comment with its attachment.
    void commentWithAnAttachment()
    {
        ASSERT_TRUE(outbox.isValid());
        const QString path = outbox.filePath(kAttachmentName);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kAttachmentBytes);
        file.close();
        native.file = path;
        client::WorkorderActionsCard* actions = detailPage->actionsCard();
        ASSERT_NE(actions, nullptr);
        click(actions->attachmentButton());
        ASSERT_TRUE(support::waitUntil([&] { return actions->attachment().has_value(); })) << "no attachment was taken";
        native.file.reset();
        actions->commentField()->setFocus();
        QTest::keyClicks(actions->commentField(), kComment);
        click(actions->sendButton());
        ASSERT_TRUE(support::waitUntil([&] {
            return !actions->isSubmitting() && !detailPage->isLoading() && commentPanel().has_value();
        })) << "the comment is not listed: " << lastToast().toStdString();
        EXPECT_EQ(commentPanel()->commentText, kComment);
        EXPECT_EQ(actions->commentField()->toPlainText(), QString());
        EXPECT_FALSE(actions->attachment());
    }

    // The listed comment that carries the attachment.
    [[nodiscard]] std::optional<client::WorkorderEventPanel> commentPanel() const
    {
        for (const client::WorkorderEventPanel& panel : detailPage->eventsCard()->panels()) {
            if (panel.comment && panel.hasAttachment && panel.attachmentName == kAttachmentName)
                return panel;
        }
        return std::nullopt;
    }

    // The comment's Download: the bytes land in the documents root's attachments
    // folder and the file opens; the file host never sees a token.
    void downloadTheAttachment()
    {
        const std::optional<client::WorkorderEventPanel> panel = commentPanel();
        ASSERT_TRUE(panel);
        QToolButton* download = detailPage->eventsCard()->downloadButton(panel->eventId);
        ASSERT_NE(download, nullptr);
        click(download);
        const QString saved =
            QDir(client::workorderAttachmentsFolder(services.roots().documents)).filePath(kAttachmentName);
        ASSERT_TRUE(support::waitUntil([&] { return !services.urlLauncher.launched.isEmpty(); }))
            << "the download never finished: " << lastToast().toStdString();
        EXPECT_EQ(services.urlLauncher.launched.last(), QUrl::fromLocalFile(saved));
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << saved.toStdString();
        EXPECT_EQ(file.readAll(), kAttachmentBytes);
        ASSERT_NE(cloud.attachmentFiles, nullptr);
        EXPECT_NE(cloud.attachmentFiles->baseUrl().port(), cloud.baseUrl().port());
        const auto fetched = cloud.attachmentFiles->requests();
        ASSERT_EQ(fetched.size(), 1);
        EXPECT_TRUE(fetched.first().header("Authorization").isEmpty());
        EXPECT_TRUE(fetched.first().header("X-Authorization").isEmpty());
    }

    // The related alarm's row opens its card in place, without Acknowledge (done).
    void openTheRelatedAlarm()
    {
        const auto alarmRow = [&] { return refCell(QStringLiteral("RELATED"), QStringLiteral("ALARM"), kAlarmId); };
        ASSERT_NE(alarmRow(), nullptr) << "the work order lists no related alarm";
        ASSERT_EQ(alarmRow()->chevronDirection(), QStringLiteral("down")) << "the alarm's row does not open";
        click(alarmRow(), QPoint(4, 4));
        ASSERT_TRUE(support::waitUntil([&] { return alarmRow() && alarmRow()->alarmCard() != nullptr; }))
            << "no alarm card opened";
        EXPECT_EQ(detailPage->expandedAlarmId(), std::optional<QString>(kAlarmId));
        EXPECT_EQ(alarmRow()->alarmCard()->alarm().status, cloud::AlarmStatus::ACTIVE_ACK);
        EXPECT_EQ(alarmRow()->alarmCard()->acknowledgeButton(), nullptr);
        EXPECT_EQ(alarmRow()->chevronDirection(), QStringLiteral("up"));
    }

    // The open sheet's row whose label is `label`, tapped.
    void chooseSheetRow(const QString& label)
    {
        QPushButton* row = nullptr;
        QStringList shown;
        ASSERT_TRUE(support::waitUntil([&] {
            shown.clear();
            for (client::WorkorderCodeSheet* sheet : root->findChildren<client::WorkorderCodeSheet*>()) {
                if (!sheet->isVisible())
                    continue;
                for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
                    for (QLabel* text : button->findChildren<QLabel*>()) {
                        shown << text->text();
                        if (text->text() == label)
                            row = button;
                    }
                }
            }
            return row != nullptr;
        })) << "no sheet row " << label.toStdString() << ", only " << shown.join(", ").toStdString();
        settle();
        click(row);
        settle();
    }

    // The candidate titled `title` in the open selector sheet, tapped once it loaded.
    void chooseInSelector(const QString& title)
    {
        client::ListTile* tile = nullptr;
        ASSERT_TRUE(support::waitUntil([&] {
            for (client::WorkorderRefSelectorSheet* sheet : root->findChildren<client::WorkorderRefSelectorSheet*>()) {
                if (!sheet->isVisible() || sheet->model().isLoading())
                    continue;
                for (client::ListTile* row : sheet->findChildren<client::ListTile*>()) {
                    if (row->titleLabel()->text() == title)
                        tile = row;
                }
            }
            return tile != nullptr;
        })) << "the selector does not offer " << title.toStdString();
        settle();
        click(tile, QPoint(20, tile->height() / 2));
    }

    // The cell of the section `role` that names the entity `type` `id`, once the
    // page is not loading; null while there is none. A redraw makes the cells anew.
    [[nodiscard]] client::WorkorderRefCell* refCell(const QString& role, const QString& type, const QString& id) const
    {
        if (detailPage->isLoading())
            return nullptr;
        for (client::WorkorderRefCell* cell : detailPage->referenceSections()->cells(role)) {
            if (cell->ref().entityType == type && cell->ref().entityId.trimmed() == id)
                return cell;
        }
        return nullptr;
    }

    // Assignees' add: the engineer in the person picker, the question's yes; the
    // reload lists the engineer by name.
    void assignTheEngineer()
    {
        QPushButton* add = detailPage->referenceSections()->addButton(QStringLiteral("ASSIGNEE"));
        ASSERT_NE(add, nullptr) << "the user may not add assignees";
        click(add);
        ASSERT_NO_FATAL_FAILURE(chooseInSelector(kEngineerName));
        ASSERT_NO_FATAL_FAILURE(answer(true, QStringLiteral("Add Assignee")));
        const auto engineer = [&] { return refCell(QStringLiteral("ASSIGNEE"), QStringLiteral("USER"), kEngineerId); };
        ASSERT_TRUE(support::waitUntil([&] { return engineer() != nullptr; }))
            << "the reload lists no assignee: " << lastToast().toStdString();
        EXPECT_EQ(engineer()->title(), kEngineerName);
        EXPECT_EQ(detailPage->referenceSections()->cells(QStringLiteral("ASSIGNEE")).size(), 1);
        settle();
    }

    // Related Entities' add: "Device", the deck camera in the selector, the question's
    // yes; then its row stores the instrument and opens its home screen.
    void openTheDeviceReference()
    {
        QPushButton* add = detailPage->referenceSections()->addButton(QStringLiteral("RELATED"));
        ASSERT_NE(add, nullptr) << "the user may not add related entities";
        click(add);
        ASSERT_NO_FATAL_FAILURE(chooseSheetRow(QStringLiteral("Device")));
        ASSERT_NO_FATAL_FAILURE(chooseInSelector(kDeviceName));
        ASSERT_NO_FATAL_FAILURE(answer(true, QStringLiteral("Add Relation")));
        const auto deviceRow = [&] { return refCell(QStringLiteral("RELATED"), QStringLiteral("DEVICE"), kDeviceId); };
        ASSERT_TRUE(support::waitUntil([&] { return deviceRow() != nullptr; }))
            << "the reload lists no related device: " << lastToast().toStdString();
        settle();
        click(deviceRow(), QPoint(4, 4));
        auto* home = waitForPage<client::DeviceOverview>();
        ASSERT_NE(home, nullptr) << lastToast().toStdString();
        EXPECT_EQ(services->instrument().deviceUuid(), std::optional<QString>(kDeviceId));
        const auto saved = support::await(services->deviceRepository().getSavedDeviceById(kDeviceName));
        ASSERT_TRUE(saved) << "the instrument was not stored";
        EXPECT_EQ(saved->entityUuid, std::optional<QString>(kDeviceId));
        ASSERT_TRUE(support::waitUntil([&] {
            return home->connectionSet().connection()->state().phase == client::WebSocketPhase::connected;
        })) << "the home screen never connected";
        ASSERT_NO_FATAL_FAILURE(goBack());
        ASSERT_EQ(router().currentPage(), detailPage.data());
    }

    // The status dropdown's `label`, clicked in its open menu, and the question's yes.
    void changeStatus(const QString& label)
    {
        QToolButton* dropdown = detailPage->statusDropdown();
        ASSERT_NE(dropdown, nullptr);
        ASSERT_TRUE(dropdown->isVisible()) << "the user may not change the status";
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(dropdown, label));
        ASSERT_NO_FATAL_FAILURE(answer(true, QStringLiteral("Change status?")));
        ASSERT_TRUE(support::waitUntil([&] { return lastToast() == QStringLiteral("successful"); }))
            << lastToast().toStdString();
        ASSERT_TRUE(support::waitUntil([&] { return !detailPage->isLoading() && !detailPage->isSubmittingStatus(); }));
        EXPECT_EQ(detailPage->statusLabel()->text(), label);
    }

    QPointer<client::AlarmCenterPage> center;
    QPointer<client::WorkorderDetailPage> detailPage;
    QString workorderTitle;
    // Where the user keeps the file they attach, outside the app's folders.
    QTemporaryDir outbox;
};

TEST_F(WorkorderRoad, AcknowledgesAnAlarmMakesAWorkorderAndClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openProject(kProjectId));
    ASSERT_NO_FATAL_FAILURE(acknowledgeTheAlarm());
    ASSERT_NO_FATAL_FAILURE(createAWorkorder());
    ASSERT_NO_FATAL_FAILURE(openTheWorkorder());
    ASSERT_NO_FATAL_FAILURE(commentWithAnAttachment());
    ASSERT_NO_FATAL_FAILURE(assignTheEngineer());
    ASSERT_NO_FATAL_FAILURE(changeStatus(QStringLiteral("Processing")));
    ASSERT_NO_FATAL_FAILURE(downloadTheAttachment());
    ASSERT_NO_FATAL_FAILURE(openTheRelatedAlarm());
    ASSERT_NO_FATAL_FAILURE(openTheDeviceReference());
    ASSERT_NO_FATAL_FAILURE(changeStatus(QStringLiteral("Closed")));

    EXPECT_EQ(cloudWrites(), (Writes{QStringLiteral("POST /api/alarm/%1/ack").arg(kAlarmId),
                                     QStringLiteral("POST /r/QevWorkorder__createWorkorder"),
                                     QStringLiteral("POST /r/QevWorkorder__addComment"),
                                     QStringLiteral("POST /r/QevWorkorder__applyRefAction"),
                                     QStringLiteral("POST /r/QevWorkorder__setStatus"),
                                     QStringLiteral("POST /r/QevWorkorder__applyRefAction"),
                                     QStringLiteral("POST /r/QevWorkorder__setStatus")}));
    const QList<client::Json> refActions = cloud.zivCalls(QStringLiteral("QevWorkorder__applyRefAction"));
    ASSERT_EQ(refActions.size(), 2);
    EXPECT_EQ(refActions[0]["data"],
              client::Json::parse(R"({"op":"ADD","refRole":"ASSIGNEE","entityType":"USER","entityId":")" +
                                  kEngineerId.toStdString() + R"("})"));
    EXPECT_EQ(refActions[1]["data"]["refRole"], "RELATED");
    const QList<client::Json> statuses = cloud.zivCalls(QStringLiteral("QevWorkorder__setStatus"));
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[0]["data"]["targetStatus"], "PROCESSING");
    EXPECT_EQ(statuses[1]["data"]["targetStatus"], "CLOSED");
    const QList<client::Json> created = cloud.zivCalls(QStringLiteral("QevWorkorder__createWorkorder"));
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0]["data"]["refs"],
              client::Json::parse(R"([{"refRole":"RELATED","entityType":"ALARM","entityId":")" + kAlarmId.toStdString() +
                                  R"("}])"));
    const QList<client::Json> comments = cloud.zivCalls(QStringLiteral("QevWorkorder__addComment"));
    ASSERT_EQ(comments.size(), 1);
    EXPECT_EQ(comments[0]["data"]["comment"], kComment.toStdString());
    EXPECT_EQ(comments[0]["data"]["attachment"]["fileName"], kAttachmentName.toStdString());
    EXPECT_EQ(comments[0]["data"]["attachment"]["contentBase64"], kAttachmentBytes.toBase64().toStdString());
    EXPECT_TRUE(instrumentWrites(hotspot).isEmpty());
    endChecks();
}

}  // namespace
}  // namespace e2e
