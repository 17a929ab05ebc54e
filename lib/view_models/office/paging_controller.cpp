/*
 * Keeps the state of a list loaded page by page: which request may still answer, what blocks the
 * next one and when views are told. requestNextPage hands _load a fresh number, and the subclass
 * answers under it through _finish or _fail, which drop a number that is no longer current.
 * cancel, reset and _replace raise the number, so a late answer cannot touch newer state.
 */
#include "view_models/office/paging_controller.h"

namespace client {

void PagingState::setHasNextPage(bool hasNext)
{
    if (_hasNextPage == hasNext)
        return;
    _hasNextPage = hasNext;
    Q_EMIT changed();
}

void PagingState::clearError()
{
    if (!_error)
        return;
    _error = nullptr;
    Q_EMIT changed();
}

void PagingState::requestNextPage()
{
    if (_loading || !_hasNextPage || _error)
        return;
    // Set before changed() goes out, so a slot that calls back in here finds the request running
    // and starts no second one.
    _loading = true;
    const int request = ++_request;
    Q_EMIT changed();
    _load(nextKey(), request);
}

void PagingState::retry()
{
    _error = nullptr;
    if (_loading) {
        Q_EMIT changed();
        return;
    }
    // A failed page may have said nothing about more: asking again is the point.
    _hasNextPage = true;
    requestNextPage();
}

void PagingState::cancel()
{
    ++_request;
    if (!_loading)
        return;
    _loading = false;
    Q_EMIT changed();
}

void PagingState::reset()
{
    ++_request;
    _loading = false;
    _error = nullptr;
    _hasNextPage = true;
    Q_EMIT rowsAboutToBeReset();
    _keys.clear();
    _clearItems();
    Q_EMIT rowsReset();
    Q_EMIT changed();
}

void PagingState::_finish(int request, int key, int rows, const std::function<void()>& append)
{
    if (!_isCurrent(request))
        return;
    _loading = false;
    _error = nullptr;
    // Counted before append() grows the list: with 20 rows loaded and 10 arriving, the signals
    // carry 20 and 10.
    const int first = itemCount();
    if (rows > 0)
        Q_EMIT rowsAboutToBeAppended(first, rows);
    // An empty page records its key too, so nextKey() moves past it.
    _keys.append(key);
    append();
    if (rows > 0)
        Q_EMIT rowsAppended(first, rows);
    Q_EMIT changed();
}

void PagingState::_fail(int request, std::exception_ptr failure)
{
    if (!_isCurrent(request))
        return;
    _loading = false;
    _error = std::move(failure);
    Q_EMIT changed();
}

void PagingState::_replace(QList<int> keys, const std::function<void()>& replace)
{
    ++_request;
    _loading = false;
    Q_EMIT rowsAboutToBeReset();
    _keys = std::move(keys);
    replace();
    Q_EMIT rowsReset();
    Q_EMIT changed();
}

}  // namespace client
