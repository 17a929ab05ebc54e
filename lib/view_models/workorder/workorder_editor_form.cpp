/*
 * Keeps the editor's type, references and attachment, while title and description are passed in
 * when a request is built. The normalized starting draft stays as the baseline: a create request
 * carries the whole form, an update request just the fields that differ from the baseline.
 */
#include "view_models/workorder/workorder_editor_form.h"

#include "model/workorder_vocabulary.h"

namespace client {

// _type and _refs are copied from _initial, so _initial must stay declared before them: members
// are initialised in declaration order.
WorkorderEditorForm::WorkorderEditorForm(std::optional<QString> workorderId, std::optional<WorkorderSaveDraft> draft)
    : _workorderId(workorderId.value_or(QString()).trimmed()),
      _initial(draft.value_or(WorkorderSaveDraft()).normalized()),
      _type(_initial.workorderType),
      _refs(_initial.refs)
{
}

bool WorkorderEditorForm::addRef(const WorkorderRefSelection& selection)
{
    // An entity already in the list is refused, and false tells the caller that nothing was added.
    for (const auto& ref : std::as_const(_refs)) {
        if (ref.sameEntity(selection))
            return false;
    }
    _refs.append(selection);
    return true;
}

void WorkorderEditorForm::removeRef(const WorkorderRefSelection& selection)
{
    _refs.removeIf([&selection](const WorkorderRefSelection& ref) { return ref.sameEntity(selection); });
}

QSet<QString> WorkorderEditorForm::excludedIds(const QString& entityType) const
{
    QSet<QString> ids;
    for (const auto& ref : _refs) {
        if (ref.entityType == entityType)
            ids.insert(ref.id);
    }
    return ids;
}

bool WorkorderEditorForm::needsProject(const QString& entityType)
{
    return entityType == QLatin1String("POINT") || entityType == QLatin1String("ALARM");
}

bool WorkorderEditorForm::isComplete(const QString& title, const QString& description)
{
    return !title.trimmed().isEmpty() && !description.trimmed().isEmpty();
}

cloud::WorkorderCreateRequest WorkorderEditorForm::createRequest(const QString& title, const QString& description) const
{
    cloud::WorkorderCreateRequest request;
    request.workorderType = _type;
    request.title = title.trimmed();
    request.description = description.trimmed();
    if (_attachment)
        request.attachment = _attachment->toRequest();
    // Just the role, type and id of a reference are sent; its title and subtitle stay behind.
    for (const auto& ref : _refs)
        request.refs.append({QString::fromLatin1(kWorkorderRoleRelated), ref.entityType, ref.id});
    return request;
}

std::optional<cloud::WorkorderUpdateRequest> WorkorderEditorForm::updateRequest(const QString& title,
                                                                                const QString& description) const
{
    cloud::WorkorderUpdateRequest request;
    const QString type = _type.trimmed();
    if (type != _initial.workorderType)
        request.workorderType = type;
    // The entry is trimmed before the comparison: with "Pump" as baseline, " Pump " leaves the
    // title unset.
    if (title.trimmed() != _initial.title)
        request.title = title.trimmed();
    if (description.trimmed() != _initial.description)
        request.description = description.trimmed();
    // References and the attachment take no part in an update, so changing them alone also gives
    // none.
    if (!request.workorderType && !request.title && !request.description)
        return std::nullopt;
    return request;
}

}  // namespace client
