#pragma once
// An in-memory secure store whose calls can be held back until the test lets them go, so a test
// decides when a sign-in's write or a sign-out's delete finishes relative to other events.

#include "platform/storage/memory_secure_store.h"

#include <QCoroTask>

#include <coroutine>
#include <set>
#include <utility>
#include <vector>

namespace kestrune::test {

class HeldSecureStore final : public SecureStore {
public:
    MemorySecureStore& memory() { return memory_; }

    using Operation = MemorySecureStore::Operation;

    // Calls of `operation` made from now on wait until release().
    void hold(Operation operation) { held_.insert(operation); }
    void holdAll() { held_ = {Operation::read, Operation::write, Operation::remove}; }
    // Lets every waiting call go on, in the order they were made.
    void release()
    {
        held_.clear();
        for (auto handle : std::exchange(waiters_, {}))
            handle.resume();
    }
    std::size_t waiting() const { return waiters_.size(); }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await pass(Operation::read);
        co_return co_await memory_.read(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        co_await pass(Operation::write);
        co_await memory_.write(key, value);
    }
    QCoro::Task<> remove(QString key) override
    {
        co_await pass(Operation::remove);
        co_await memory_.remove(key);
    }

private:
    // Not an aggregate: g++ 12 destroys an aggregate temporary in `co_await T{...}` twice.
    class Awaiter {
    public:
        Awaiter(HeldSecureStore* store, Operation operation) : store_(store), operation_(operation) {}
        bool await_ready() const noexcept { return !store_->held_.contains(operation_); }
        void await_suspend(std::coroutine_handle<> handle) { store_->waiters_.push_back(handle); }
        void await_resume() const noexcept {}

    private:
        HeldSecureStore* store_;
        Operation operation_;
    };

    QCoro::Task<> pass(Operation operation) { co_await Awaiter(this, operation); }

    MemorySecureStore memory_;
    std::set<Operation> held_;
    std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace kestrune::test
