/*
 * Each read, write and remove first awaits an Answer, which lets it run straight on unless
 * `holdAnswers` is set. When it is set, the coroutine's handle is parked in `_held` until the test
 * resumes it, and only then does the operation touch `values`.
 */
#pragma once

// An in-memory secure store; `failWrites` makes every write and removal fail, and
// `holdAnswers` keeps every answer until releaseHeld(), as a slow keychain would.

#include "base/secure_store.h"

#include <QMap>

#include <coroutine>
#include <utility>
#include <vector>

namespace support {

class FakeSecureStore final : public client::SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await _answer();
        const auto it = values.constFind(key);
        co_return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }

    QCoro::Task<bool> write(QString key, QString value) override
    {
        co_await _answer();
        // Looked at after the wait, so a test can still change the outcome of a write it is
        // holding.
        if (failWrites)
            co_return false;
        values.insert(key, value);
        co_return true;
    }

    [[nodiscard]] bool keepsForThisRunOnly() const override { return forThisRunOnly; }

    QCoro::Task<bool> remove(QString key) override
    {
        co_await _answer();
        if (failWrites)
            co_return false;
        values.remove(key);
        co_return true;
    }

    [[nodiscard]] std::size_t heldCount() const { return _held.size(); }
    void releaseHeld()
    {
        // The list is swapped out first: a resumed coroutine that asks again while `holdAnswers`
        // is set parks itself in the emptied `_held`, not in the vector being walked.
        for (const auto handle : std::exchange(_held, {}))
            handle.resume();
    }

    QMap<QString, QString> values;
    bool failWrites = false;
    // Plays a system without a keychain.
    bool forThisRunOnly = false;
    bool holdAnswers = false;

private:
    struct Answer {
        FakeSecureStore* store;
        [[nodiscard]] bool await_ready() const noexcept { return !store->holdAnswers; }
        void await_suspend(std::coroutine_handle<> handle) { store->_held.push_back(handle); }
        void await_resume() const noexcept {}
    };

    [[nodiscard]] Answer _answer() { return Answer{this}; }

    std::vector<std::coroutine_handle<>> _held;
};

}  // namespace support
