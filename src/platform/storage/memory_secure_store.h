#pragma once
// A secure store that keeps its entries in memory, for tests. It plays the keychain's troubles:
// each operation can be switched to fail, the whole store can be locked or out of reach, and
// calls can be held back until the test lets them go (a keychain that answers slowly, or a
// process that ends while it waits).

#include "platform/storage/secure_store.h"

#include <QMap>
#include <QStringList>

#include <coroutine>
#include <set>
#include <vector>

namespace kestrune {

class MemorySecureStore : public SecureStore {
public:
    enum class Operation { read, write, remove };
    enum class Condition {
        open,
        // Every call raises SecureStoreError with Reason::locked until unlock() succeeds.
        locked,
        // Every call raises SecureStoreError with Reason::unavailable.
        unreachable,
    };

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    // Opens a locked store when the unlock prompt is answered (setUnlockAnswered), else raises
    // locked; raises unavailable while the store is out of reach.
    QCoro::Task<> unlock() override;

    // While set, every call of `operation` raises SecureStoreError and changes nothing.
    void setFailing(Operation operation, bool failing);
    void setAllFailing(bool failing);
    void setCondition(Condition condition) { condition_ = condition; }
    Condition condition() const { return condition_; }
    // Whether unlock() opens a locked store (the user types the password) or not (the prompt is
    // dismissed, or none can be shown). Answered at first.
    void setUnlockAnswered(bool answered) { unlockAnswered_ = answered; }
    int unlockCalls() const { return unlockCalls_; }

    // Calls of `operation` made from now on wait (before they do anything) until release() or
    // failHeld(); with `key`, only the calls for that key.
    void hold(Operation operation) { held_.insert(operation); }
    void hold(Operation operation, const QString& key) { heldKeys_.insert({operation, key}); }
    void holdAll() { held_ = {Operation::read, Operation::write, Operation::remove}; }
    // Lets every waiting call go on, in the order they were made.
    void release();
    // Ends every waiting call with an unavailable error, changing nothing: the store was gone.
    void failHeld();
    std::size_t waiting() const { return waiters_.size(); }

    // What is stored right now, for assertions.
    QMap<QString, QString> entries() const { return entries_; }
    // Every call made, in order, as "read github_token" / "write ..." / "delete ...".
    QStringList calls() const { return calls_; }

private:
    // Not an aggregate: g++ 12 destroys an aggregate temporary in `co_await T{...}` twice.
    class Awaiter {
    public:
        Awaiter(MemorySecureStore* store, bool held) : store_(store), held_(held) {}
        bool await_ready() const noexcept { return !held_; }
        void await_suspend(std::coroutine_handle<> handle) { store_->waiters_.push_back(handle); }
        // Raises when the wait was ended by failHeld().
        void await_resume() const;

    private:
        MemorySecureStore* store_;
        bool held_;
    };

    QCoro::Task<> pass(Operation operation, QString key);
    void throwIfFailing(Operation operation, const QString& key) const;

    QMap<QString, QString> entries_;
    QStringList calls_;
    bool readFails_ = false;
    bool writeFails_ = false;
    bool removeFails_ = false;
    Condition condition_ = Condition::open;
    bool unlockAnswered_ = true;
    int unlockCalls_ = 0;
    std::set<Operation> held_;
    std::set<std::pair<Operation, QString>> heldKeys_;
    std::vector<std::coroutine_handle<>> waiters_;
    bool failingHeld_ = false;
};

}  // namespace kestrune
