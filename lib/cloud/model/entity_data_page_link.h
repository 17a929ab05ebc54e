#pragma once

// Page links of entity and alarm queries. A link is never changed: the following
// page is a new link from nextPageLink().

#include "base/json.h"
#include "base/text_form.h"
#include "cloud/model/alarm.h"
#include "cloud/model/entity_key.h"

#include <QList>
#include <QString>

#include <optional>

namespace cloud {


class EntityDataPageLink {
public:
    explicit EntityDataPageLink(int pageSize, int page = 0, std::optional<QString> textSearch = std::nullopt,
                                std::optional<EntityDataSortOrder> sortOrder = std::nullopt, bool dynamic = false);

    [[nodiscard]] int pageSize() const { return _pageSize; }
    [[nodiscard]] int page() const { return _page; }
    [[nodiscard]] const std::optional<QString>& textSearch() const { return _textSearch; }
    [[nodiscard]] const std::optional<EntityDataSortOrder>& sortOrder() const { return _sortOrder; }
    [[nodiscard]] bool dynamic() const { return _dynamic; }

    // Same size, search text and sort order; page + 1.
    [[nodiscard]] EntityDataPageLink nextPageLink() const;

    // "pageSize", "page", "textSearch" when set, "sortOrder" when set, "dynamic".
    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;

protected:
    void addFields(client::TextForm& form) const;

private:
    int _pageSize;
    int _page;
    std::optional<QString> _textSearch;
    std::optional<EntityDataSortOrder> _sortOrder;
    bool _dynamic;
};

class AlarmDataPageLink final : public EntityDataPageLink {
public:
    AlarmDataPageLink(int pageSize, int page, QList<AlarmSearchStatus> statusList,
                      std::optional<QList<AlarmSeverity>> severityList = std::nullopt,
                      std::optional<QString> textSearch = std::nullopt,
                      std::optional<EntityDataSortOrder> sortOrder = std::nullopt, bool dynamic = false);

    [[nodiscard]] const QList<AlarmSearchStatus>& statusList() const { return _statusList; }
    [[nodiscard]] const std::optional<QList<AlarmSeverity>>& severityList() const { return _severityList; }

    // Keeps the status and severity lists as well.
    [[nodiscard]] AlarmDataPageLink nextPageLink() const;

    // The base keys, then "statusList" always and "severityList" when set. The time
    // window fields are never sent.
    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;

private:
    QList<AlarmSearchStatus> _statusList;
    std::optional<QList<AlarmSeverity>> _severityList;
    // No caller sets these; they show only in the text form.
    std::optional<qint64> _startTs;
    std::optional<qint64> _endTs;
    std::optional<qint64> _timeWindow;
    std::optional<QStringList> _typeList;
    std::optional<bool> _searchPropagatedAlarms;
};

}  // namespace cloud
