#pragma once

// The pages of a list loaded one at a time from a page loader, with integer page
// keys from 0: the next key is the last loaded one plus one. The loader sets the
// next-page flag itself (setHasNextPage) from what the server says; the controller
// only appends what the loader returns as the page of the key it asked for.
//
// One request runs at a time. cancel() forgets it: its answer is dropped whenever it
// comes, and loading ends at once. A failed request keeps its error until retry(),
// reset() or clearError(); a view asks for no further page while an error stands.
// changed() follows every change of the pages, the flags or the error. UI thread only.

#include "base/async.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace client {

class PagingState : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] const QList<int>& keys() const { return _keys; }
    // The key the next request asks for.
    [[nodiscard]] int nextKey() const { return _keys.isEmpty() ? 0 : _keys.last() + 1; }
    [[nodiscard]] bool hasNextPage() const { return _hasNextPage; }
    [[nodiscard]] bool isLoading() const { return _loading; }
    // The failure of the last request, null when it did not fail.
    [[nodiscard]] std::exception_ptr error() const { return _error; }
    [[nodiscard]] bool hasError() const { return static_cast<bool>(_error); }
    [[nodiscard]] virtual int itemCount() const = 0;
    // Nothing loaded yet: what a view shows then is about the first page.
    [[nodiscard]] bool isFirstPage() const { return _keys.isEmpty(); }

    void setHasNextPage(bool hasNext);
    void clearError();
    // Asks for the page of nextKey() unless a request runs, the list ended or an error
    // stands.
    void requestNextPage();
    // Clears the error and asks for the page of nextKey() again.
    void retry();
    void cancel();
    // Back to no pages, no keys, a next page allowed and no error; the running request
    // is cancelled.
    void reset();

Q_SIGNALS:
    void changed();
    // Around the append of a page's rows after the ones before it (none for an empty
    // page), and around a reset or a replacement, for item models.
    void rowsAboutToBeAppended(int first, int count);
    void rowsAppended(int first, int count);
    void rowsAboutToBeReset();
    void rowsReset();

protected:
    explicit PagingState(QObject* parent) : QObject(parent) {}
    // Starts the loader for `key`; `request` is the number it answers under.
    virtual void _load(int key, int request) = 0;
    virtual void _clearItems() = 0;
    [[nodiscard]] bool _isCurrent(int request) const { return _loading && request == _request; }
    // The loader's answer of `rows` rows for the request, appended by `append`.
    void _finish(int request, int key, int rows, const std::function<void()>& append);
    void _fail(int request, std::exception_ptr failure);
    // Replaces the pages through `replace` and puts `keys` in place.
    void _replace(QList<int> keys, const std::function<void()>& replace);

private:
    QList<int> _keys;
    bool _hasNextPage = true;
    bool _loading = false;
    std::exception_ptr _error;
    int _request = 0;
};

template <typename Item>
class PagingController final : public PagingState {
public:
    using PageLoader = std::function<QCoro::Task<QList<Item>>(int key)>;

    explicit PagingController(PageLoader loader, QObject* parent = nullptr)
        : PagingState(parent), _loader(std::move(loader))
    {
    }

    [[nodiscard]] const QList<QList<Item>>& pages() const { return _pages; }
    [[nodiscard]] int itemCount() const override { return _count; }
    // Row `row` of all pages in order.
    [[nodiscard]] const Item& itemAt(int row) const
    {
        for (const auto& page : _pages) {
            if (row < page.size())
                return page.at(row);
            row -= static_cast<int>(page.size());
        }
        Q_UNREACHABLE();
    }
    [[nodiscard]] QList<Item> items() const
    {
        QList<Item> all;
        for (const auto& page : _pages)
            all += page;
        return all;
    }

    // Puts `pages` under `keys` in place of what is loaded (one key a page). A running
    // request is cancelled: its page would not fit what was put.
    void replacePages(QList<QList<Item>> pages, QList<int> keys)
    {
        _replace(std::move(keys), [this, &pages] {
            _pages = std::move(pages);
            _recount();
        });
    }
    // Every loaded page passed through `edit`, keys kept.
    void editPages(const std::function<QList<Item>(const QList<Item>&)>& edit)
    {
        QList<QList<Item>> edited;
        for (const auto& page : _pages)
            edited.append(edit(page));
        replacePages(std::move(edited), keys());
    }

protected:
    void _load(int key, int request) override { launch(_run(key, request), QStringLiteral("PagingController")); }
    void _clearItems() override
    {
        _pages.clear();
        _count = 0;
    }

private:
    void _recount()
    {
        _count = 0;
        for (const auto& page : _pages)
            _count += static_cast<int>(page.size());
    }

    QCoro::Task<> _run(int key, int request)
    {
        QPointer<PagingState> self(this);
        // The loader is copied: a loader that resets this controller must not free itself.
        const PageLoader loader = _loader;
        QList<Item> page;
        try {
            page = co_await loader(key);
        } catch (...) {
            if (self)
                _fail(request, std::current_exception());
            co_return;
        }
        if (!self)
            co_return;
        const int rows = static_cast<int>(page.size());
        _finish(request, key, rows, [this, &page, rows] {
            _pages.append(std::move(page));
            _count += rows;
        });
    }

    PageLoader _loader;
    QList<QList<Item>> _pages;
    int _count = 0;
};

}  // namespace client
