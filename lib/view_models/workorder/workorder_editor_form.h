#pragma once

// The work-order editor's form without its widgets: the start values it took over,
// the chosen type, the related entities, the attachment, and the requests a save
// sends. Create mode edits everything; edit mode (a work-order id that is not blank)
// sends only the changed title, description and type.

#include "cloud/model/workorder_requests.h"
#include "model/workorder_draft.h"
#include "view_models/workorder/workorder_attachment.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace client {

class WorkorderEditorForm final {
public:
    WorkorderEditorForm(std::optional<QString> workorderId, std::optional<WorkorderSaveDraft> draft);

    [[nodiscard]] bool isEditMode() const { return !_workorderId.isEmpty(); }
    // Trimmed; "" in create mode.
    [[nodiscard]] const QString& workorderId() const { return _workorderId; }
    // The draft trimmed, a blank type made GENERAL: what edit mode compares with.
    [[nodiscard]] const WorkorderSaveDraft& initialDraft() const { return _initial; }

    [[nodiscard]] const QString& selectedType() const { return _type; }
    void selectType(const QString& code) { _type = code; }

    [[nodiscard]] const QList<WorkorderRefSelection>& refs() const { return _refs; }
    // Appends unless the same entity is already there; false then.
    bool addRef(const WorkorderRefSelection& selection);
    // Removes every selection of that entity.
    void removeRef(const WorkorderRefSelection& selection);
    // The ids already related with that entity type.
    [[nodiscard]] QSet<QString> excludedIds(const QString& entityType) const;
    // POINT and ALARM are chosen within a project.
    [[nodiscard]] static bool needsProject(const QString& entityType);

    [[nodiscard]] const std::optional<WorkorderAttachmentDraft>& attachment() const { return _attachment; }
    void setAttachment(std::optional<WorkorderAttachmentDraft> attachment) { _attachment = std::move(attachment); }

    // Both texts trimmed and not empty.
    [[nodiscard]] static bool isComplete(const QString& title, const QString& description);
    // Every related entity as "RELATED", in the form's order.
    [[nodiscard]] cloud::WorkorderCreateRequest createRequest(const QString& title, const QString& description) const;
    // The trimmed members that differ from the start; none when nothing does.
    [[nodiscard]] std::optional<cloud::WorkorderUpdateRequest> updateRequest(const QString& title,
                                                                             const QString& description) const;

private:
    QString _workorderId;
    WorkorderSaveDraft _initial;
    QString _type;
    QList<WorkorderRefSelection> _refs;
    std::optional<WorkorderAttachmentDraft> _attachment;
};

}  // namespace client
