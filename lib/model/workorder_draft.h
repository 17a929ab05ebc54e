#pragma once

// What the screens that open the work-order editor hand it: the form's start values
// and the entities already related. Values only, so the alarm card and the asset
// screens fill them without knowing the editor; they travel as JSON through the
// screen factory ("draft" of the editor's inputs).

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

// One entity chosen as a relation. Two selections name the same entity when their
// entityType and id are equal.
struct WorkorderRefSelection {
    QString entityType;  // USER, PROJECT, POINT, DEVICE or ALARM
    QString id;
    QString title;
    std::optional<QString> subtitle;

    bool operator==(const WorkorderRefSelection&) const = default;
    [[nodiscard]] bool sameEntity(const WorkorderRefSelection& other) const
    {
        return entityType == other.entityType && id == other.id;
    }

    // {"entityType", "id", "title", "subtitle" when set}
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static WorkorderRefSelection fromJson(const Json& map);
};

// None for an id that is blank. The id is trimmed; a blank title falls back to the
// id; the subtitle is trimmed and dropped when blank or equal to the title.
[[nodiscard]] std::optional<WorkorderRefSelection> workorderRefSelectionFrom(
    const QString& id, const QString& entityType, const std::optional<QString>& title,
    const std::optional<QString>& subtitle = std::nullopt);

struct WorkorderSaveDraft {
    QString title;
    QString description;
    QString workorderType = QStringLiteral("GENERAL");
    QList<WorkorderRefSelection> refs;

    bool operator==(const WorkorderSaveDraft&) const = default;

    // Title, description and type trimmed, a blank type replaced by GENERAL.
    [[nodiscard]] WorkorderSaveDraft normalized() const;

    // {"title", "description", "workorderType", "refs"}
    [[nodiscard]] Json toJson() const;
    // Missing members take the empty draft's values.
    [[nodiscard]] static WorkorderSaveDraft fromJson(const Json& map);
};

}  // namespace client
