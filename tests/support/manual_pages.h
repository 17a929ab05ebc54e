#pragma once

// A page loader for a PagingController whose answers the test gives by hand: every
// request waits until answer() or fail() settles the oldest one still open.
//
//   support::ManualPages<int> pages;
//   client::PagingController<int> list(pages.loader());
//   pages.bind(list);
//   list.requestNextPage();
//   pages.answer({1, 2, 3}, /*more=*/true);

#include "view_models/office/paging_controller.h"

#include <QCoreApplication>
#include <QList>

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>

namespace support {

template <typename Item>
class ManualPages final {
public:
    struct Open {
        int key = 0;
        std::coroutine_handle<> waiting;
        std::optional<QList<Item>> items;
        bool more = true;
        bool failed = false;
    };

    ManualPages() = default;
    ManualPages(const ManualPages&) = delete;
    ManualPages& operator=(const ManualPages&) = delete;
    // Requests still open fail, so their coroutines end.
    ~ManualPages()
    {
        _list = nullptr;
        while (!_open.empty())
            fail();
    }

    typename client::PagingController<Item>::PageLoader loader()
    {
        return [this](int key) -> QCoro::Task<QList<Item>> { return _serve(key); };
    }
    // The list whose next-page flag the answers set, as a screen's loader does.
    void bind(client::PagingState& list) { _list = &list; }

    // The keys asked for so far, in order.
    [[nodiscard]] const QList<int>& asked() const { return _asked; }
    [[nodiscard]] int openCount() const { return static_cast<int>(_open.size()); }

    void answer(QList<Item> items, bool more = true) { _settle(std::move(items), more, false); }
    void fail() { _settle({}, true, true); }

private:
    struct Awaiter {
        std::shared_ptr<Open> open;
        [[nodiscard]] bool await_ready() const { return open->items.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { open->waiting = handle; }
        void await_resume() const {}
    };

    QCoro::Task<QList<Item>> _serve(int key)
    {
        _asked.append(key);
        auto open = std::make_shared<Open>();
        open->key = key;
        _open.push_back(open);
        Awaiter settled{open};
        co_await settled;
        if (open->failed)
            throw std::runtime_error("page refused");
        if (_list)
            _list->setHasNextPage(open->more);
        co_return std::move(*open->items);
    }

    void _settle(QList<Item> items, bool more, bool failed)
    {
        if (_open.empty())
            throw std::logic_error("no page request is open");
        auto open = _open.front();
        _open.pop_front();
        open->items = std::move(items);
        open->more = more;
        open->failed = failed;
        if (auto handle = std::exchange(open->waiting, {}))
            handle.resume();
    }

    client::PagingState* _list = nullptr;
    QList<int> _asked;
    std::deque<std::shared_ptr<Open>> _open;
};

}  // namespace support
