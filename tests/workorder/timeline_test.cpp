// The work-order timeline as texts: which events are listed, where a type label is
// due, the details in their order and the actor with the contacts known for them.

#include "base/l10n/gen/app_l10n.h"
#include "model/workorder_vocabulary.h"
#include "view_models/workorder/workorder_event_panels.h"

#include <gtest/gtest.h>

namespace {

using client::WorkorderDetailLookups;
using client::WorkorderEventPanel;

// Builds work-order events by hand and compares the texts that workorderEventPanels and
// workorderEventActorText make of them. The Timeline fixture supplies one order whose people are
// fixed: u-1 has an email and a phone, u-2 has neither. Both helpers wrap that order in
// WorkorderDetailLookups, so a test varies only the event and sees which values come from it and
// which are looked up. The table tests run a fill function on a fresh event for each case, so no
// case affects the next.
cloud::WorkorderEvent event(const char* id, const char* type)
{
    cloud::WorkorderEvent e;
    e.id = QString::fromLatin1(id);
    e.eventType = QString::fromLatin1(type);
    return e;
}

// Email and phone left out stay nullopt, so the person has no contact rather than an empty one.
cloud::WorkorderUserInfo person(const char* id, const char* name, std::optional<QString> email = std::nullopt,
                                std::optional<QString> phone = std::nullopt)
{
    cloud::WorkorderUserInfo info;
    info.userId = QString::fromLatin1(id);
    info.displayName = QString::fromUtf8(name);
    info.email = std::move(email);
    info.phone = std::move(phone);
    return info;
}

class Timeline : public testing::Test {
protected:
    Timeline()
    {
        detail.assignees = {person("u-1", "Ann", QStringLiteral("ann@example.com"), QStringLiteral("+86 1"))};
        detail.collaborators = {person("u-2", "Bo")};
    }

    // With `all` false only comments are listed. The lookups are built anew on each call and so
    // reflect the fixture's current state.
    [[nodiscard]] QList<WorkorderEventPanel> panels(const QList<cloud::WorkorderEvent>& events, bool all) const
    {
        return client::workorderEventPanels(t, WorkorderDetailLookups(detail, displays), events, all);
    }
    [[nodiscard]] QString actor(const cloud::WorkorderEvent& e) const
    {
        return client::workorderEventActorText(WorkorderDetailLookups(detail, displays), e);
    }

    const l10n::AppL10n& t = l10n::AppL10n::of();
    cloud::WorkorderView detail;
    // Stays empty, so names of entities can come only from the event or from the order's people.
    client::WorkorderRefDisplays displays;
};

// CREATE and the first UPDATE get a label, the second UPDATE continues the run and gets none. The
// comment has no label either but ends the run, so the last UPDATE is labelled again.
TEST_F(Timeline, ATypeLabelOncePerRunAndAgainAfterAComment)
{
    const QList<cloud::WorkorderEvent> events{event("1", "CREATE"), event("2", "UPDATE"), event("3", "UPDATE"),
                                              event("4", "COMMENT"), event("5", "UPDATE")};
    const auto all = panels(events, true);
    ASSERT_EQ(all.size(), 5);
    QList<std::optional<QString>> labels;
    for (const auto& panel : all)
        labels.append(panel.typeLabel);
    const std::optional<QString> none;
    EXPECT_EQ(labels, (QList<std::optional<QString>>{QStringLiteral("Create"), QStringLiteral("Edit Work Order"), none,
                                                     none, QStringLiteral("Edit Work Order")}));
    EXPECT_TRUE(all[3].comment);

    const auto comments = panels(events, false);
    ASSERT_EQ(comments.size(), 1);
    EXPECT_EQ(comments.first().eventId, QStringLiteral("4"));
    EXPECT_TRUE(client::workorderHasNonCommentEvent(events));
    // A list holding just a comment gives false, so the answer depends on the types, not on the
    // list being filled.
    EXPECT_FALSE(client::workorderHasNonCommentEvent({event("4", "COMMENT")}));
}

TEST_F(Timeline, LinesOfACompactPanel)
{
    // Formatted by the same function the panels are compared with, so the expected text holds in
    // any time zone.
    const QString time = client::formatWorkorderDateTime(t, QDateTime::fromMSecsSinceEpoch(1767005100000LL));
    struct Case {
        const char* name;
        std::function<void(cloud::WorkorderEvent&)> fill;
        QStringList lines;
    };
    // The details appear in a fixed order, status, title, description, type, although the third
    // case fills them in reverse. Each detail becomes a line of its own and repeats the operator
    // tail. When nothing is known the result is one empty line, not an empty list. An entity
    // without a type keeps the separator after an empty label, giving ": x-7".
    const Case cases[] = {
        {"nothing known: one empty line", [](cloud::WorkorderEvent&) {}, {QString()}},
        {"actor and time only",
         [](cloud::WorkorderEvent& e) {
             // The fixture knows u-2 as "Bo", yet the line shows the id: the actor's name is not
             // looked up among the order's people.
             e.actorUserId = QStringLiteral("u-2");
             e.createTime = QDateTime::fromMSecsSinceEpoch(1767005100000LL);
         },
         {QStringLiteral("Operator: u-2 · ") + time}},
        {"details in their order, each with the tail",
         [](cloud::WorkorderEvent& e) {
             e.updateWorkorderType = QStringLiteral(" GENERAL ");
             e.updateDescription = QStringLiteral("  new words ");
             e.updateTitle = QStringLiteral("New title");
             e.toStatus = QStringLiteral("CLOSED");
             e.actor = person("u-9", "Cy");
         },
         {QStringLiteral("Status: Closed · Operator: Cy"), QStringLiteral("Title: New title · Operator: Cy"),
          QStringLiteral("Description: new words · Operator: Cy"), QStringLiteral("Type: General · Operator: Cy")}},
        {"blank sources give no detail",
         [](cloud::WorkorderEvent& e) {
             // Blanks, an empty string and a tab all count as missing, so none of them leaves a
             // label without a value.
             e.toStatus = QStringLiteral("  ");
             e.entityId = QString();
             e.updateTitle = QStringLiteral("\t");
         },
         {QString()}},
        {"an entity by its target user",
         [](cloud::WorkorderEvent& e) {
             e.entityType = QStringLiteral("USER");
             e.entityId = QStringLiteral("u-1");
             // Named differently from the fixture's "Ann", which shows that the event's own target
             // user comes first.
             e.targetUser = person("u-1", "Ann Target");
         },
         {QStringLiteral("User: Ann Target")}},
        {"an entity by the detail's user, an unknown type by its code",
         [](cloud::WorkorderEvent& e) {
             e.entityType = QStringLiteral("USER");
             // Here there is no target user, so the trimmed id is looked up in the order and gives
             // "Ann".
             e.entityId = QStringLiteral(" u-1 ");
         },
         {QStringLiteral("User: Ann")}},
        {"an entity without a type, by its id",
         [](cloud::WorkorderEvent& e) { e.entityId = QStringLiteral("x-7"); },
         {QStringLiteral(": x-7")}},
    };
    for (const auto& c : cases) {
        cloud::WorkorderEvent e = event("1", "SET_STATUS");
        c.fill(e);
        const auto shown = panels({e}, true);
        // Stops the test here if the panel is missing, because first() needs a non-empty list. The
        // case name is streamed since all cases share one test.
        ASSERT_EQ(shown.size(), 1) << c.name;
        EXPECT_EQ(shown.first().lines, c.lines) << c.name;
        EXPECT_FALSE(shown.first().hasAttachment) << c.name;
    }
}

TEST_F(Timeline, ActorTextWithTheContactsKnown)
{
    struct Case {
        const char* name;
        std::function<void(cloud::WorkorderEvent&)> fill;
        const char* text;
    };
    const Case cases[] = {
        {"nobody", [](cloud::WorkorderEvent&) {}, ""},
        {"an assignee: contacts from the detail",
         [](cloud::WorkorderEvent& e) { e.actorUserId = QStringLiteral(" u-1 "); }, "u-1(ann@example.com/+86 1)"},
        {"the actor's own name and email first",
         [](cloud::WorkorderEvent& e) {
             e.actorUserId = QStringLiteral("u-1");
             e.actor = person("u-1", "Ann A", QStringLiteral("a@other.example"));
         },
         "Ann A(a@other.example/+86 1)"},
        {"phone only", [](cloud::WorkorderEvent& e) { e.actor = person("u-7", "Dee", std::nullopt, QStringLiteral("12")); },
         "Dee(12)"},
        {"neither contact: the name alone", [](cloud::WorkorderEvent& e) { e.actorUserId = QStringLiteral("u-2"); }, "u-2"},
        {"an actor of blanks falls to the id",
         [](cloud::WorkorderEvent& e) {
             // Both the id and the name are blank, so this record must not hide actorUserId.
             e.actor = person("", "  ");
             e.actorUserId = QStringLiteral("u-5");
         },
         "u-5"},
    };
    for (const auto& c : cases) {
        cloud::WorkorderEvent e = event("1", "COMMENT");
        c.fill(e);
        EXPECT_EQ(actor(e), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST_F(Timeline, ACommentPanel)
{
    cloud::WorkorderEvent bare = event("c1", "COMMENT");
    // The two comments cover opposite gaps: this attachment has an id but a blank name and is
    // shown as "Attachment", the other has no id but keeps its trimmed name.
    bare.attachment = cloud::WorkorderAttachmentInfo{QStringLiteral("att-1"), QStringLiteral("  ")};
    cloud::WorkorderEvent full = event("c2", "COMMENT");
    full.comment = QStringLiteral("  Bolts checked  ");
    full.actor = person("u-1", "Ann");
    full.actorUserId = QStringLiteral("u-1");
    full.createTime = QDateTime::fromMSecsSinceEpoch(1767005100000LL);
    full.toStatus = QStringLiteral("PROCESSING");
    full.updateTitle = QStringLiteral("T");
    full.attachment = cloud::WorkorderAttachmentInfo{QString(), QStringLiteral(" photo.png ")};

    const auto shown = panels({bare, full}, false);
    ASSERT_EQ(shown.size(), 2);
    // With neither actor nor time, the heading and the subheading both fall back to the type
    // label.
    EXPECT_EQ(shown[0].heading, QStringLiteral("Comment"));
    EXPECT_EQ(shown[0].subheading, QStringLiteral("Comment"));
    EXPECT_EQ(shown[0].commentText, QString());
    EXPECT_EQ(shown[0].detailsText, QString());
    EXPECT_TRUE(shown[0].hasAttachment);
    EXPECT_EQ(shown[0].attachmentName, QStringLiteral("Attachment"));

    const QString time = client::formatWorkorderDateTime(t, *full.createTime);
    // The event's actor carries no contacts; they are found through u-1 in the order.
    EXPECT_EQ(shown[1].heading, QStringLiteral("Ann(ann@example.com/+86 1)"));
    EXPECT_EQ(shown[1].subheading, QStringLiteral("Comment · ") + time);
    EXPECT_EQ(shown[1].commentText, QStringLiteral("Bolts checked"));
    // Unlike the lines of a compact panel, a comment's details are joined into one text and carry
    // no operator tail, because the heading already names the actor.
    EXPECT_EQ(shown[1].detailsText, QStringLiteral("Status: Processing · Title: T"));
    EXPECT_EQ(shown[1].attachmentName, QStringLiteral("photo.png"));
}

}  // namespace
