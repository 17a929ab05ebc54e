#pragma once

// The page link of the plain list endpoints, sent as query parameters.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace cloud {

enum class Direction { DESC };

[[nodiscard]] QString toShortString(Direction value);
[[nodiscard]] QString toString(Direction value);

struct SortOrder {
    QString property;
    Direction direction = Direction::DESC;

    [[nodiscard]] QString toString() const;
};

class PageLink final {
public:
    explicit PageLink(int pageSize, int page = 0, std::optional<SortOrder> sortOrder = std::nullopt,
                      std::optional<QString> textSearch = std::nullopt);

    [[nodiscard]] int pageSize() const { return _pageSize; }
    [[nodiscard]] int page() const { return _page; }
    [[nodiscard]] const std::optional<SortOrder>& sortOrder() const { return _sortOrder; }
    [[nodiscard]] const std::optional<QString>& textSearch() const { return _textSearch; }

    // "pageSize", "page", "textSearch" (only when set), then "sortProperty" and
    // "sortOrder" when there is a sort order.
    [[nodiscard]] std::vector<std::pair<QString, QString>> toQueryParameters() const;
    // Same size, sort order and search text; page + 1.
    [[nodiscard]] PageLink nextPageLink() const;
    [[nodiscard]] QString toString() const;

private:
    int _pageSize;
    int _page;
    std::optional<SortOrder> _sortOrder;
    std::optional<QString> _textSearch;
};

}  // namespace cloud
