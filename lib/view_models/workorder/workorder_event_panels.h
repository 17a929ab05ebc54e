#pragma once

// The work-order timeline as texts: which events are listed, where a type label is
// due, each event's details and actor, and what its panel shows. The Events card
// draws these; nothing here knows a widget.

#include "cloud/model/workorder_event.h"
#include "view_models/workorder/workorder_detail_displays.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace l10n {
class AppL10n;
}  // namespace l10n

namespace client {

inline constexpr const char* kWorkorderEventComment = "COMMENT";

// One (label, value) pair, shown as "label: value".
struct WorkorderEventDetail {
    QString label;
    QString value;

    bool operator==(const WorkorderEventDetail&) const = default;
    [[nodiscard]] QString text() const { return label + QStringLiteral(": ") + value; }
};

// Status, the entity, title, description, type: each only when its source is not
// blank, values trimmed.
[[nodiscard]] QList<WorkorderEventDetail> workorderEventDetails(const l10n::AppL10n& t,
                                                                const WorkorderDetailLookups& lookups,
                                                                const cloud::WorkorderEvent& event);

// "name(email/phone)": the actor's label else actorUserId, with the contacts the actor
// or the matching assignee or collaborator has; empty without a name.
[[nodiscard]] QString workorderEventActorText(const WorkorderDetailLookups& lookups,
                                              const cloud::WorkorderEvent& event);

// What one listed event's panel shows.
struct WorkorderEventPanel {
    QString eventId;
    bool comment = false;
    // Compact panels: the type label when it is due (first event, first after a
    // comment, a change of type), and the bullet lines.
    std::optional<QString> typeLabel;
    QStringList lines;
    // Comment panels: the actor (or "Comment"), the type label with the time, the
    // trimmed comment, the details joined by " · ".
    QString heading;
    QString subheading;
    QString commentText;
    QString detailsText;
    // Comment panels only: the attachment's trimmed name, or "Attachment".
    bool hasAttachment = false;
    QString attachmentName;

    bool operator==(const WorkorderEventPanel&) const = default;
};

// True when some event is not a comment: the card then offers Expand/Collapse.
[[nodiscard]] bool workorderHasNonCommentEvent(const QList<cloud::WorkorderEvent>& events);

// The events in the platform's order, comments only unless `showAll`.
[[nodiscard]] QList<WorkorderEventPanel> workorderEventPanels(const l10n::AppL10n& t,
                                                              const WorkorderDetailLookups& lookups,
                                                              const QList<cloud::WorkorderEvent>& events,
                                                              bool showAll);

}  // namespace client
