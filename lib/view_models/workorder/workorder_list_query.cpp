/*
 * Translates between the work-order list's filters and the platform's search, and produces the
 * texts of the filter menus and cards. A menu option's value passes through the filter conversion
 * into the filters, which become the search, while offsets and totals drive the paging. The
 * functions keep no state, so the same input gives the same search for each page.
 */
#include "view_models/workorder/workorder_list_query.h"

#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/workorder_service.h"
#include "model/workorder_vocabulary.h"

namespace client {
namespace {

// People with an empty label are skipped so that no separator stands alone. An empty result means
// nobody could be named, which the card facts test for.
QString joinedLabels(const QList<cloud::WorkorderUserInfo>& people)
{
    QStringList labels;
    for (const cloud::WorkorderUserInfo& person : people) {
        const QString label = person.label();
        if (!label.isEmpty())
            labels.append(label);
    }
    return labels.join(QChar(0x3001));
}

}  // namespace

cloud::WorkorderSearch workorderListSearch(const WorkorderListFilters& filters)
{
    cloud::WorkorderSearch search;
    if (!filters.keyword.isEmpty())
        search.searchText = filters.keyword;
    // The unclosed marker is the client's own value and is expanded here into real status codes
    // instead of being sent. Only one of `statuses` and `status` is set; with no status filter
    // both stay unset.
    if (filters.status == QLatin1String(kUnclosedStatusFilter))
        search.statuses = QStringList{QStringLiteral("OPEN"), QStringLiteral("PROCESSING"),
                                      QStringLiteral("WAIT_ACCEPTANCE")};
    else
        search.status = filters.status;
    search.workorderType = filters.workorderType;
    return search;
}

// Page keys count from 0. The key is widened before the multiplication so that the product is
// computed in 64 bits.
qint64 workorderPageOffset(int pageKey)
{
    return qint64(pageKey) * cloud::kWorkorderPageSize;
}

// The comparison is strict so that an exactly filled last page ends the list: with page size S and
// total 2S, offset 0 gives S < 2S and another page, offset S gives 2S < 2S and none.
bool workorderHasNextPage(qint64 offset, qint64 total)
{
    return offset + cloud::kWorkorderPageSize < total;
}

QString workorderStatusMenuHeading(const l10n::AppL10n& t, const std::optional<QString>& status)
{
    if (!status)
        return t.workorderStatusHeading();
    if (*status == QLatin1String(kUnclosedStatusFilter))
        return t.workorderUnclosed();
    return workorderStatusLabel(t, *status);
}

// "All" carries the empty value because workorderFilterOf turns exactly that into no filter; the
// unclosed marker passes through it unchanged.
QList<WorkorderFilterOption> workorderStatusMenuOptions(const l10n::AppL10n& t)
{
    QList<WorkorderFilterOption> options{{QString::fromLatin1(kUnclosedStatusFilter), t.workorderUnclosed()},
                                         {QString(), t.workorderAll()}};
    for (const QString& code : workorderStatusCodes())
        options.append({code, workorderStatusLabel(t, code)});
    return options;
}

QString workorderTypeMenuHeading(const l10n::AppL10n& t, const std::optional<QString>& type)
{
    return type ? workorderTypeLabel(t, *type) : t.workorderTypeTitle();
}

QList<WorkorderFilterOption> workorderTypeMenuOptions(const l10n::AppL10n& t)
{
    QList<WorkorderFilterOption> options{{QString(), t.workorderAll()}};
    for (const QString& code : workorderTypeCodes())
        options.append({code, workorderTypeLabel(t, code)});
    return options;
}

// Inverse of the menu values: an empty string would otherwise be kept as a filter that is set.
std::optional<QString> workorderFilterOf(const QString& value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// Falls through step by step, so a creator whose label is empty is treated like a missing one, and
// the card always has something to show.
QString workorderCreatorLabel(const cloud::WorkorderView& view)
{
    if (view.creator) {
        const QString label = view.creator->label();
        if (!label.isEmpty())
            return label;
    }
    const QString createdBy = view.workorder.createdBy.value_or(QString()).trimmed();
    return createdBy.isEmpty() ? QStringLiteral("-") : createdBy;
}

WorkorderCardFacts workorderCardFacts(const l10n::AppL10n& t, const cloud::WorkorderView& view)
{
    WorkorderCardFacts facts;
    facts.createdBy = workorderCreatorLabel(view);
    facts.assignees = joinedLabels(view.assignees);
    // Only the assignees get a substitute text; an empty collaborators string is left alone
    // because it means that the row is not shown.
    if (facts.assignees.isEmpty())
        facts.assignees = t.workorderUnassigned();
    facts.collaborators = joinedLabels(view.collaborators);
    if (view.workorder.createTime)
        facts.created = formatWorkorderDateTime(t, *view.workorder.createTime);
    return facts;
}

}  // namespace client
