/*
 * Builds the JSON for one work order and opens WorkorderDetailPage on it, so detail tests state
 * just what differs. A test changes a copy of record(), passes it to serve(), chooses the user
 * with signInAs() and then calls open(). That order matters, because the page begins to load when
 * it is built. Afterwards serve() or signInAs() change what the cloud answers next, not what the
 * page already shows.
 */
#pragma once

// The work-order detail over a FakeCloud serving one work order "wo-7" (created by
// u-creator, assigned to u-assignee, u-collaborator collaborating), inside the
// fixture's window with recorded dialogs and screens.

#include "ui/pages/workorder/workorder_detail_page.h"
#include "support/fake_cloud_parts.h"
#include "workorder_fixture.h"

#include <QPointer>
#include <QVBoxLayout>

namespace workorder_test {
namespace detail_fixture {

using client::Json;
using client::WorkorderDetailPage;

inline const QString kDetail = QStringLiteral("QevWorkorder__getDetail");
inline const QString kSetStatus = QStringLiteral("QevWorkorder__setStatus");
inline constexpr char kId[] = "wo-7";

inline Json user(const char* id, const char* name)
{
    Json u = Json::object();
    u["userId"] = id;
    u["displayName"] = name;
    u["email"] = std::string(id) + "@example.com";
    return u;
}

inline Json alarm(const QString& id)
{
    Json a = Json::parse(R"({"type":"Crack","originator":{"entityType":"DEVICE","id":"d0000000-0000-4000-8000-000000000001"},)"
                         R"("severity":"MAJOR","status":"ACTIVE_UNACK","acknowledged":false,"cleared":false})");
    // The alarm's id is an entity id with its type, unlike the plain string that ref() uses to
    // point at it.
    a["id"] = support::FakeCloud::entityId(QStringLiteral("ALARM"), id);
    return a;
}

// The id goes in untouched, so a test can pass one with a leading blank and check that the page
// trims it.
inline Json ref(const char* role, const char* type, const QString& id)
{
    Json r = Json::object();
    r["refRole"] = role;
    r["entityType"] = type;
    r["entityId"] = client::str(id);
    return r;
}

// Created by u-creator, assigned to u-assignee, u-collaborator collaborating.
inline Json record(const char* status = "OPEN")
{
    Json order = Json::object();
    order["id"] = kId;
    order["title"] = "Check the deck";
    order["status"] = status;
    order["workorderType"] = "DEVICE_MAINTENANCE";
    order["createTime"] = 1767005100000LL;
    order["createdBy"] = "u-creator";
    Json r = Json::object();
    r["workorder"] = order;
    r["creator"] = user("u-creator", "Creator");
    r["assignees"] = Json::array({user("u-assignee", "Assignee")});
    r["collaborators"] = Json::array({user("u-collaborator", "Collaborator")});
    r["refs"] = Json::array();
    r["relatedAlarms"] = Json::array();
    return r;
}

// What the page is given before anything is loaded. It shares the id with record() but not the
// title, so a test can tell which of the two is on screen.
inline cloud::Workorder row(const char* title = "Row title")
{
    cloud::Workorder order;
    order.id = QString::fromLatin1(kId);
    order.title = QString::fromLatin1(title);
    return order;
}

class DetailPage : public WorkorderFixture {
protected:
    // The layout has to exist before open() adds the page to it; without margins the page gets the
    // window's full width.
    DetailPage()
    {
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        shell::installScreens(&window, &screens);
    }

    void serve(const Json& one) { support::fake_cloud::serveWorkorders(cloud, Json::array({one}), Json::array()); }

    // Changes the cloud's user record, not the page. Roles are replaced as a whole, so leaving
    // them out clears those set earlier.
    void signInAs(const char* userId, const QStringList& roles = {})
    {
        cloud.user["userId"] = userId;
        Json list = Json::array();
        for (const QString& role : roles)
            list.push_back(client::str(role));
        cloud.user["roles"] = list;
    }

    // With waitLoaded false the page is returned while still loading, for tests that look at that
    // state or hold the answer.
    void open(bool waitLoaded = true)
    {
        page = new WorkorderDetailPage(*services, row(), &window);
        window.layout()->addWidget(page);
        if (waitLoaded) {
            // Detail and current user arrive separately, and the buttons depend on both, so
            // waiting for one alone would make the tests race.
            ASSERT_TRUE(support::waitUntil([&] { return !page->isLoading() && page->currentUser(); }));
        }
    }

    // Counts requests, not successes, the load started by open() included.
    [[nodiscard]] qsizetype loads() const { return cloud.zivCalls(kDetail).size(); }

    support::RecordingScreens screens;
    // The window owns the page as its parent; the QPointer turns null when the window or a test
    // deletes it.
    QPointer<WorkorderDetailPage> page;
};

}  // namespace detail_fixture
}  // namespace workorder_test
