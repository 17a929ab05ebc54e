/*
 * Carries the work-order editor's start values to and from JSON and tidies them on request.
 * Relations picked on other screens are built by workorderRefSelectionFrom, which cleans the
 * texts; the JSON readers take texts as they come, without trimming. Tidying the draft itself is a
 * separate step, normalized(), which neither toJson nor fromJson calls.
 */
#include "model/workorder_draft.h"

#include "model/workorder_vocabulary.h"

namespace client {

Json WorkorderRefSelection::toJson() const
{
    Json out = Json::object();
    out["entityType"] = str(entityType);
    out["id"] = str(id);
    out["title"] = str(title);
    // Left out instead of written as null when unset.
    if (subtitle)
        out["subtitle"] = str(*subtitle);
    return out;
}

WorkorderRefSelection WorkorderRefSelection::fromJson(const Json& map)
{
    WorkorderRefSelection out;
    // entityType and id identify the entity and are read as required; title and subtitle only
    // describe it and may be missing.
    out.entityType = json::read<QString>(map, "entityType");
    out.id = json::read<QString>(map, "id");
    out.title = json::readOr<QString>(map, "title", QString());
    out.subtitle = json::readOpt<QString>(map, "subtitle");
    return out;
}

std::optional<WorkorderRefSelection> workorderRefSelectionFrom(const QString& id, const QString& entityType,
                                                               const std::optional<QString>& title,
                                                               const std::optional<QString>& subtitle)
{
    const QString trimmedId = id.trimmed();
    if (trimmedId.isEmpty())
        return std::nullopt;
    WorkorderRefSelection out;
    out.entityType = entityType;
    out.id = trimmedId;
    // The id is known not to be blank here, so a title is always found. firstNotBlank also trims
    // the title it returns.
    out.title = firstNotBlank({title, trimmedId}).value_or(trimmedId);
    out.subtitle = firstNotBlank({subtitle});
    // Compared after trimming and after the fallback: with id "D7", a blank title and the subtitle
    // " D7 ", the title becomes "D7" and the subtitle is dropped.
    if (out.subtitle == out.title)
        out.subtitle.reset();
    return out;
}

// Works on a copy and leaves this draft as it was. The relations are copied unchanged, repeats
// included.
WorkorderSaveDraft WorkorderSaveDraft::normalized() const
{
    WorkorderSaveDraft out = *this;
    out.title = title.trimmed();
    out.description = description.trimmed();
    out.workorderType = workorderType.trimmed();
    if (out.workorderType.isEmpty())
        out.workorderType = QString::fromLatin1(kWorkorderTypeGeneral);
    return out;
}

Json WorkorderSaveDraft::toJson() const
{
    Json out = Json::object();
    out["title"] = str(title);
    out["description"] = str(description);
    out["workorderType"] = str(workorderType);
    Json list = Json::array();
    for (const auto& ref : refs)
        list.push_back(ref.toJson());
    out["refs"] = std::move(list);
    return out;
}

WorkorderSaveDraft WorkorderSaveDraft::fromJson(const Json& map)
{
    WorkorderSaveDraft out;
    out.title = json::readOr<QString>(map, "title", QString());
    out.description = json::readOr<QString>(map, "description", QString());
    out.workorderType = json::readOr<QString>(map, "workorderType", QString());
    // Without a "refs" array the list stays empty. Entries keep their order and are not checked
    // for repeats.
    if (const Json* refs = json::readArrayOpt(map, "refs")) {
        for (const Json& ref : *refs)
            out.refs.append(WorkorderRefSelection::fromJson(ref));
    }
    return out;
}

}  // namespace client
