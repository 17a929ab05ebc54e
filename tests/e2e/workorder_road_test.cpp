// The alarm and work-order road: a project's alarm center, an alarm acknowledged
// (the reload moves it to the acknowledged ones) and a work order created from it; then the work order
// found in the list under "Unclosed", opened, and its status changed.
//
// Each step is one helper, so the detail's sending of a comment with an attachment,
// the attachment's download and the related alarm's card slot in after
// openTheWorkorder().

#include "office_fixture.h"

#include "ui/components/paged_list_view.h"
#include "ui/pages/account/me_page_item.h"
#include "ui/pages/account/user_page.h"
#include "ui/pages/alarm/alarm_card.h"
#include "ui/pages/alarm/alarm_center_page.h"
#include "ui/pages/workorder/save_workorder_page.h"
#include "ui/pages/workorder/workorder_card.h"
#include "ui/pages/workorder/workorder_detail_page.h"
#include "ui/pages/workorder/workorder_list_page.h"

#include <QPlainTextEdit>


namespace e2e {
namespace {

const QString kAlarmId = QStringLiteral("e0000000-0000-4000-8000-000000000001");

class WorkorderRoad : public OfficeRoad {
protected:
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
        click(card, QPoint(20, 20));
        detailPage = waitForPage<client::WorkorderDetailPage>();
        ASSERT_NE(detailPage, nullptr);
        ASSERT_TRUE(support::waitUntil([&] { return !detailPage->isLoading(); }));
        EXPECT_EQ(detailPage->titleLabel()->text(), workorderTitle);
    }

    // The status dropdown's `label`, clicked in its open menu, and the question's yes.
    void changeStatus(const QString& label)
    {
        QToolButton* dropdown = detailPage->statusDropdown();
        ASSERT_NE(dropdown, nullptr);
        ASSERT_TRUE(dropdown->isVisible()) << "the creator may not change the status";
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
};

TEST_F(WorkorderRoad, AcknowledgesAnAlarmMakesAWorkorderAndClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openProject(kProjectId));
    ASSERT_NO_FATAL_FAILURE(acknowledgeTheAlarm());
    ASSERT_NO_FATAL_FAILURE(createAWorkorder());
    ASSERT_NO_FATAL_FAILURE(openTheWorkorder());
    ASSERT_NO_FATAL_FAILURE(changeStatus(QStringLiteral("Closed")));

    EXPECT_EQ(cloudWrites(), (Writes{QStringLiteral("POST /api/alarm/%1/ack").arg(kAlarmId),
                                     QStringLiteral("POST /r/QevWorkorder__createWorkorder"),
                                     QStringLiteral("POST /r/QevWorkorder__setStatus")}));
    const QList<client::Json> created = cloud.zivCalls(QStringLiteral("QevWorkorder__createWorkorder"));
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0]["data"]["refs"],
              client::Json::parse(R"([{"refRole":"RELATED","entityType":"ALARM","entityId":")" + kAlarmId.toStdString() +
                                  R"("}])"));
    EXPECT_TRUE(instrumentWrites(hotspot).isEmpty());
    endChecks();
}

}  // namespace
}  // namespace e2e
