/*
 * Sends read, write and remove through one gate, pass(), before they touch the map: the call is
 * logged, waits if held, then raises if the store is set to fail. unlock() bypasses that gate, so
 * it is counted separately and cannot be held. Waiting calls are coroutine handles that release()
 * and failHeld() resume on their caller's stack, without locking, so the store must outlive them
 * and stay on one thread.
 */
#include "platform/storage/memory_secure_store.h"

#include <utility>

namespace kestrune {

namespace {

QString operationName(MemorySecureStore::Operation operation)
{
    switch (operation) {
    case MemorySecureStore::Operation::read: return QStringLiteral("read");
    case MemorySecureStore::Operation::write: return QStringLiteral("write");
    case MemorySecureStore::Operation::remove: return QStringLiteral("delete");
    }
    return QStringLiteral("call");
}

}  // namespace

void MemorySecureStore::Awaiter::await_resume() const
{
    // Testing held_ too spares a call that never waited but is made by a resumed coroutine while
    // failHeld() still runs.
    if (held_ && store_->failingHeld_)
        throw SecureStoreError("Secure store call failed: the store went away");
}

QCoro::Task<> MemorySecureStore::pass(Operation operation, QString key)
{
    calls_ << operationName(operation) + QLatin1Char(' ') + key;
    const bool held = held_.contains(operation) || heldKeys_.contains({operation, key});
    co_await Awaiter(this, held);
    // Checked after the wait, so a condition or failure set while the call was held decides its
    // outcome.
    throwIfFailing(operation, key);
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    co_await pass(Operation::read, key);
    const auto found = entries_.constFind(key);
    if (found == entries_.cend())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    co_await pass(Operation::write, key);
    entries_.insert(key, value);
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    co_await pass(Operation::remove, key);
    entries_.remove(key);
}

QCoro::Task<> MemorySecureStore::unlock()
{
    ++unlockCalls_;
    if (condition_ == Condition::unreachable)
        throw SecureStoreError("Secure store unlock failed: store unavailable");
    if (condition_ == Condition::locked) {
        if (!unlockAnswered_)
            throw SecureStoreError("Secure store unlock failed: the keyring is still locked",
                                   SecureStoreError::Reason::locked);
        condition_ = Condition::open;
    }
    co_return;
}

void MemorySecureStore::release()
{
    // Holds are cleared first, so a follow-up call from a resumed coroutine does not wait again.
    held_.clear();
    heldKeys_.clear();
    // Looping over a detached list keeps it valid if a resumed coroutine adds a new waiter.
    for (auto handle : std::exchange(waiters_, {}))
        handle.resume();
}

void MemorySecureStore::failHeld()
{
    // The flag need only span release(), because each waiter reads it in await_resume() as it is
    // resumed.
    failingHeld_ = true;
    release();
    failingHeld_ = false;
}

void MemorySecureStore::setFailing(Operation operation, bool failing)
{
    switch (operation) {
    case Operation::read: readFails_ = failing; break;
    case Operation::write: writeFails_ = failing; break;
    case Operation::remove: removeFails_ = failing; break;
    }
}

void MemorySecureStore::setAllFailing(bool failing)
{
    readFails_ = writeFails_ = removeFails_ = failing;
}

void MemorySecureStore::throwIfFailing(Operation operation, const QString& key) const
{
    const QString what = operationName(operation) + QStringLiteral(" of ") + key;
    // Locked wins over the failure switches: a read with readFails_ set still reports
    // Reason::locked.
    if (condition_ == Condition::locked)
        throw SecureStoreError(QStringLiteral("Secure store %1 failed: the keyring is locked").arg(what).toStdString(),
                               SecureStoreError::Reason::locked);
    const bool failing = condition_ == Condition::unreachable
                         || (operation == Operation::read    ? readFails_
                             : operation == Operation::write ? writeFails_
                                                             : removeFails_);
    if (failing)
        throw SecureStoreError(QStringLiteral("Secure store %1 failed: store unavailable").arg(what).toStdString());
}

}  // namespace kestrune
