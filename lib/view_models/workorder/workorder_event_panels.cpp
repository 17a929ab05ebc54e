/*
 * Turns work-order events into the texts a timeline shows, one panel per listed event. The panel
 * builder walks the events once in their given order, asks the details and actor functions for
 * their parts, and then lays those out either as a comment panel or as compact bullet lines. The
 * only state carried from one event to the next is the type of the last compact event, which
 * decides whether a type label is repeated. Names missing from an event are filled in from the
 * lookups.
 */
#include "view_models/workorder/workorder_event_panels.h"

#include "base/l10n/gen/app_l10n.h"
#include "model/workorder_vocabulary.h"

namespace client {
namespace {

const QString kDot = QStringLiteral(" · ");

// An absent text and one of only spaces both come out empty, so callers need just one isEmpty()
// test.
QString trimmedOf(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

bool isComment(const cloud::WorkorderEvent& event)
{
    return event.eventType == QLatin1String(kWorkorderEventComment);
}

}  // namespace

// The order of the appends is the order on screen, and both panel kinds rely on it. An event that
// fills no source gives an empty list, which the compact layout handles separately.
QList<WorkorderEventDetail> workorderEventDetails(const l10n::AppL10n& t, const WorkorderDetailLookups& lookups,
                                                  const cloud::WorkorderEvent& event)
{
    QList<WorkorderEventDetail> details;
    if (const QString status = trimmedOf(event.toStatus); !status.isEmpty())
        details.append({t.workorderStatusHeading(), workorderStatusLabel(t, status)});
    // The entity id alone decides whether this detail appears; the type only supplies the label
    // and the lookup key.
    if (const QString id = trimmedOf(event.entityId); !id.isEmpty()) {
        const QString type = trimmedOf(event.entityType);
        // The label of the event's own target user wins, and the lookup by type and id runs only
        // when that label is empty.
        QString value = event.targetUser ? event.targetUser->label() : QString();
        if (value.isEmpty())
            value = lookups.entityDisplayTitle(type, id).trimmed();
        details.append({workorderEntityTypeLabel(t, type), value});
    }
    if (const QString title = trimmedOf(event.updateTitle); !title.isEmpty())
        details.append({t.workorderTitleLabel(), title});
    if (const QString description = trimmedOf(event.updateDescription); !description.isEmpty())
        details.append({t.workorderDescriptionLabel(), description});
    if (const QString type = trimmedOf(event.updateWorkorderType); !type.isEmpty())
        details.append({t.workorderTypeTitle(), workorderTypeLabel(t, type)});
    return details;
}

// The name is settled first because contacts without a name are never shown. With the name Ann, an
// email E and a phone P the result is "Ann(E/P)"; with the phone alone it is "Ann(P)", and without
// contacts just "Ann".
QString workorderEventActorText(const WorkorderDetailLookups& lookups, const cloud::WorkorderEvent& event)
{
    const std::optional<QString> actorLabel = event.actor ? std::optional<QString>(event.actor->label()) : std::nullopt;
    const std::optional<QString> name = firstNotBlank({actorLabel, event.actorUserId});
    if (!name)
        return {};
    const QString userId = trimmedOf(event.actorUserId);
    // Stays empty when the event has no user id or the lookup does not know it; the contacts then
    // come from the event's actor alone.
    std::optional<cloud::WorkorderUserInfo> known;
    if (!userId.isEmpty()) {
        // The map is held in a local so that the iterator and cend() belong to the same container,
        // and the match is copied out because the map ends with this block.
        const auto users = lookups.refUserById();
        if (const auto found = users.constFind(userId); found != users.cend())
            known = *found;
    }
    // Takes a pointer to member so that email and phone share one null check: an absent user reads
    // as an absent field.
    const auto field = [](const std::optional<cloud::WorkorderUserInfo>& user, auto member) {
        return user ? (*user).*member : std::nullopt;
    };
    // Email and phone are chosen independently, so an actor carrying only an email and a known
    // user carrying only a phone still give both. The actor's own value goes first each time.
    QStringList contacts;
    if (const auto email = firstNotBlank({field(event.actor, &cloud::WorkorderUserInfo::email),
                                          field(known, &cloud::WorkorderUserInfo::email)}))
        contacts.append(*email);
    if (const auto phone = firstNotBlank({field(event.actor, &cloud::WorkorderUserInfo::phone),
                                          field(known, &cloud::WorkorderUserInfo::phone)}))
        contacts.append(*phone);
    if (contacts.isEmpty())
        return *name;
    return *name + QLatin1Char('(') + contacts.join(QLatin1Char('/')) + QLatin1Char(')');
}

// An empty list gives false.
bool workorderHasNonCommentEvent(const QList<cloud::WorkorderEvent>& events)
{
    return std::any_of(events.cbegin(), events.cend(), [](const auto& event) { return !isComment(event); });
}

QList<WorkorderEventPanel> workorderEventPanels(const l10n::AppL10n& t, const WorkorderDetailLookups& lookups,
                                                const QList<cloud::WorkorderEvent>& events, bool showAll)
{
    QList<WorkorderEventPanel> panels;
    // Type of the compact panel directly before this one; empty at the start and after a comment.
    // An empty optional differs from every string, so the next compact event then gets its label.
    // Types A, A, COMMENT, A put a label on the first and the last A but not on the second.
    std::optional<QString> previousType;
    for (const cloud::WorkorderEvent& event : events) {
        const bool comment = isComment(event);
        if (!comment && !showAll)
            continue;
        WorkorderEventPanel panel;
        panel.eventId = event.id;
        panel.comment = comment;
        const QList<WorkorderEventDetail> details = workorderEventDetails(t, lookups, event);
        const QString actor = workorderEventActorText(lookups, event);
        const QString time = event.createTime ? formatWorkorderDateTime(t, *event.createTime) : QString();
        const QString typeLabel = workorderEventTypeLabel(t, event.eventType);
        if (comment) {
            previousType.reset();
            panel.heading = actor.isEmpty() ? t.workorderEventComment() : actor;
            panel.subheading = time.isEmpty() ? typeLabel : typeLabel + kDot + time;
            panel.commentText = trimmedOf(event.comment);
            QStringList texts;
            for (const WorkorderEventDetail& detail : details)
                texts.append(detail.text());
            panel.detailsText = texts.join(kDot);
            panel.hasAttachment = event.hasAttachment();
            // The attachment is dereferenced only under this check, so hasAttachment() must imply
            // that it is set.
            if (panel.hasAttachment) {
                const QString name = event.attachment->fileName.trimmed();
                panel.attachmentName = name.isEmpty() ? t.workorderAttachment() : name;
            }
        } else {
            // Compare before the assignment below; the other way round no label would ever be due.
            if (previousType != event.eventType)
                panel.typeLabel = typeLabel;
            previousType = event.eventType;
            QStringList tail;
            if (!actor.isEmpty())
                tail.append(t.workorderOperator() + QStringLiteral(": ") + actor);
            if (!time.isEmpty())
                tail.append(time);
            // Without details the operator and time still make one line, so the event does not
            // vanish from the list.
            if (details.isEmpty()) {
                panel.lines.append(tail.join(kDot));
            } else {
                // Each detail gets its own line and repeats the same tail: a status and a title
                // changed by Ann at time T give two lines, both ending in the operator text and T.
                for (const WorkorderEventDetail& detail : details)
                    panel.lines.append((QStringList{detail.text()} + tail).join(kDot));
            }
        }
        panels.append(std::move(panel));
    }
    return panels;
}

}  // namespace client
