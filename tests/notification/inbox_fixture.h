/*
 * Prepares a logged-in inbox screen whose messages come from a fake cloud. The constructor sets
 * the platform address, logs the client in with tokens from that cloud, raises the login flag and
 * installs the recording dialogs; a test then seeds the cloud, opens the page and clicks as a user
 * would. What is on screen is read from the page's cards, labels and toast, and what was asked
 * from the calls the cloud recorded. The page sits in a guarded pointer, so a test may delete it
 * midway.
 */
#pragma once

// The inbox screen over the run's services, the platform on a FakeCloud holding a
// stored inbox (the seed's handlers: offset, unreadOnly and hasMore honoured), the
// cloud client logged in and the login flag set by hand. Dialogs are recorded.

#include "cloud/thingsboard_client.h"
#include "services/tb_client_service.h"
#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/log_capture.h"
#include "support/recording_dialogs.h"
#include "support/test_services.h"
#include "ui/components/paged_list_view.h"
#include "ui/components/toast.h"
#include "base/l10n/gen/app_l10n.h"
#include "ui/pages/notification/notification_card.h"
#include "ui/pages/notification/notification_page.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace inboxtest {

using client::Json;
using client::NotificationCard;
using client::NotificationPage;
using client::NotificationTab;
using support::FakeCloud;
using support::FakeResponse;

inline const QString kInbox = QStringLiteral("QevUmsInbox__getMyInbox");
inline const QString kMarkRead = QStringLiteral("QevUmsInbox__markRead");
inline const QString kMarkAll = QStringLiteral("QevUmsInbox__markAllRead");

// failNext() is given this path, such as "/r/QevUmsInbox__markRead", while zivCalls() takes the
// bare method name.
inline QString zivPath(const QString& method) { return QStringLiteral("/r/") + method; }

// `count` entries "m01"…, levels p0 to p3 in turn, newest first; every `readEvery`-th read.
inline Json inboxEntries(int count, int readEvery = 0)
{
    Json entries = Json::array();
    for (int i = 1; i <= count; ++i) {
        Json entry = Json::object();
        // The number is padded to two digits: entry 7 gets the id "m07" and, from (7 - 1) % 4 = 2,
        // the level "p2".
        entry["inboxId"] = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
        entry["title"] = QStringLiteral("Message %1").arg(i).toStdString();
        entry["content"] = QStringLiteral("Detail of message %1").arg(i).toStdString();
        entry["level"] = QStringLiteral("p%1").arg((i - 1) % 4).toStdString();
        // Each entry is one minute older than the one before it, which makes the order newest
        // first.
        entry["createdAt"] = 1767005000000LL - i * 60000LL;
        // The first half keeps the default of 0 away from the division and leaves all entries
        // unread. With readEvery 2, entries 2, 4, 6 and so on are read.
        entry["readFlag"] = readEvery > 0 && i % readEvery == 0;
        entries.push_back(entry);
    }
    return entries;
}

class InboxFixture : public testing::Test {
protected:
    InboxFixture()
    {
        // Works on a copy of the settings and writes it back, so just the address changes. This
        // comes before the login, so that requests go to the fake.
        client::NetworkSettings network = services->network().get();
        network.platformBaseUrl = cloud.baseUrl();
        services->network().set(network);
        const auto pair = cloud.issueTokens();
        (void)support::await(services->tbClient().loginFromToken(pair.token, pair.refreshToken));
        // The page follows this flag: tests log out and in again by flipping it alone.
        services.login.setValue(true);
        client::installDialogs(&window, &dialogs);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.resize(800, 700);
    }

    ~InboxFixture() override
    {
        // Held replies are let go first, then the page is deleted while the cloud and services it
        // uses still exist. If the test made no page or has deleted it already, the pointer is
        // null and the delete does nothing.
        cloud.http().releaseHeld();
        delete page.data();
        support::processEvents();
    }

    void seed(const Json& entries)
    {
        Json seed = Json::object();
        seed["inbox"] = entries;
        ASSERT_EQ(cloud.loadSeed(seed), QString());
    }

    // Opens the screen and waits for its first page.
    void open()
    {
        page = new NotificationPage(*services, &window);
        window.layout()->addWidget(page);
        window.show();
        settle();
    }

    // Until no page request runs and the last one has been answered.
    void settle()
    {
        // The first turn of the event loop lets a request that is due get started, since
        // isLoading() could otherwise be false too early. A deleted page counts as settled.
        support::processEvents();
        ASSERT_TRUE(support::waitUntil([this] { return !page || !page->paging().isLoading(); }));
        support::processEvents();
    }

    void scrollToEnd()
    {
        QListView* list = page->list()->list();
        // Reaching the end is what makes the page ask for more rows, and settle() then waits for
        // them.
        list->scrollToBottom();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        settle();
    }

    [[nodiscard]] QStringList shownIds() const
    {
        QStringList ids;
        for (const auto* card : page->cards())
            ids << card->row().id;
        return ids;
    }
    // The text the list shows in place of rows (its empty or error state).
    [[nodiscard]] QString shownListText() const
    {
        for (const auto* label : page->list()->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty())
                return label->text();
        }
        return {};
    }
    [[nodiscard]] NotificationCard* card(const QString& id) const
    {
        // Looked up afresh on each call and null when no such row is shown, so a test can wait for
        // a row to leave the list.
        for (auto* shown : page->cards()) {
            if (shown->row().id == id)
                return shown;
        }
        return nullptr;
    }
    void clickGotIt(const QString& id)
    {
        NotificationCard* shown = card(id);
        ASSERT_NE(shown, nullptr) << id.toStdString();
        // click() on a disabled button does nothing in Qt, so without this check the test would go
        // on as if the row had been clicked.
        ASSERT_TRUE(shown->button()->isEnabled()) << id.toStdString();
        shown->button()->click();
    }

    [[nodiscard]] QList<qint64> askedOffsets() const
    {
        // A call without an offset is listed as -1, which keeps it apart from a first page asked
        // with 0.
        QList<qint64> offsets;
        for (const Json& call : cloud.zivCalls(kInbox))
            offsets << call.value("offset", -1LL);
        return offsets;
    }
    [[nodiscard]] QList<bool> askedUnreadOnly() const
    {
        QList<bool> unread;
        for (const Json& call : cloud.zivCalls(kInbox))
            unread << call.value("unreadOnly", false);
        return unread;
    }
    [[nodiscard]] QString toastText() const
    {
        const client::Toast* toast = client::shownToast(page);
        return toast ? toast->text() : QString();
    }
    [[nodiscard]] bool waitForHeld(qsizetype count)
    {
        return support::waitUntil([this, count] { return cloud.http().heldCount() >= count; });
    }

    support::LogCapture logs;
    support::TestServices services;
    // Takes the services' clock, so services must be declared first. window comes after dialogs
    // because it was handed a pointer to them and has to go before they do.
    FakeCloud cloud{services.clock};
    support::RecordingDialogs dialogs;
    QWidget window;
    QPointer<NotificationPage> page;
};

}  // namespace inboxtest
