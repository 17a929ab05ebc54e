/*
 * Turns a page link into ordered query parameters, derives the link of the following page and
 * gives text forms. A link is not changed in place: paging forward builds a new one from the old.
 */
#include "cloud/model/page_link.h"

#include "cloud/model/describe.h"
#include "cloud/model/enum_names.h"

namespace cloud {

namespace {
// Looked up by position, so a further Direction enumerator needs its name at the same index here.
constexpr std::array<const char*, 1> kDirectionNames{"DESC"};
}  // namespace

QString toShortString(Direction value) { return enumName(value, kDirectionNames); }
QString toString(Direction value) { return QStringLiteral("Direction.") + toShortString(value); }

QString SortOrder::toString() const
{
    return client::TextForm::braced(QStringLiteral("SortOrder")).add("property", describe(property)).add("direction", describe(direction)).text();
}

PageLink::PageLink(int pageSize, int page, std::optional<SortOrder> sortOrder, std::optional<QString> textSearch)
    : _pageSize(pageSize), _page(page), _sortOrder(std::move(sortOrder)), _textSearch(std::move(textSearch))
{
}

// PageLink(20, 1) gives pageSize=20 and page=1 and nothing more; a sort order on "name" adds
// sortProperty=name and sortOrder=DESC. The texts are not percent-encoded here.
std::vector<std::pair<QString, QString>> PageLink::toQueryParameters() const
{
    std::vector<std::pair<QString, QString>> out;
    out.emplace_back(QStringLiteral("pageSize"), QString::number(_pageSize));
    out.emplace_back(QStringLiteral("page"), QString::number(_page));
    if (_textSearch)
        out.emplace_back(QStringLiteral("textSearch"), *_textSearch);
    if (_sortOrder) {
        out.emplace_back(QStringLiteral("sortProperty"), _sortOrder->property);
        out.emplace_back(QStringLiteral("sortOrder"), toShortString(_sortOrder->direction));
    }
    return out;
}

// Does not know whether such a page exists; the caller has to stop by the reply, such as
// PageData::hasNext.
PageLink PageLink::nextPageLink() const { return PageLink(_pageSize, _page + 1, _sortOrder, _textSearch); }

QString PageLink::toString() const
{
    return client::TextForm::braced(QStringLiteral("PageLink"))
        .add("pageSize", describe(qint64(_pageSize)))
        .add("page", describe(qint64(_page)))
        .add("textSearch", describe(_textSearch))
        .add("sortOrder", describe(_sortOrder))
        .text();
}

}  // namespace cloud
