#pragma once
// A small key-value store for secrets (tokens), kept somewhere safer than a plain file. Every call
// is asynchronous; a key that holds nothing is a normal outcome, never an error. A store that is
// locked or cannot be reached says so with an error: it never passes for an empty one.

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace kestrune {

// Raised when the store cannot be reached or refuses a call. The message names the operation and
// the key, never the value.
class SecureStoreError : public std::runtime_error {
public:
    enum class Reason {
        // The store could not be reached, failed, or did not answer in time.
        unavailable,
        // The store is there but locked: its items can be neither seen nor changed until the user
        // unlocks it.
        locked,
    };

    explicit SecureStoreError(const std::string& message, Reason reason = Reason::unavailable)
        : std::runtime_error(message), reason_(reason)
    {
    }

    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

// The reason of `error` when it is a SecureStoreError, else nothing.
std::optional<SecureStoreError::Reason> secureStoreReason(const std::exception_ptr& error);

class SecureStore {
public:
    virtual ~SecureStore() = default;

    // The text stored under `key`, or nothing when the key holds nothing.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Stores `value` under `key`, replacing what was there.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Forgets `key`; forgetting a key that holds nothing succeeds. Succeeds only once the key is
    // known to hold nothing: a key the store cannot see (a locked store) is a failure.
    virtual QCoro::Task<> remove(QString key) = 0;
    // Asks the platform to unlock the store, with its own prompt where it has one, and completes
    // once that prompt has ended. Raises SecureStoreError when the store is still locked or cannot
    // be reached. A store that cannot be locked does nothing.
    virtual QCoro::Task<> unlock() { co_return; }

    // Whether a call waits on the user's answer to the platform's unlock prompt, which the call
    // itself opened: the store is locked, and the call goes on once it is unlocked.
    virtual bool awaitingUnlock() const { return false; }
    // `listener` hears every change of awaitingUnlock(); an empty one: nobody. One at a time.
    virtual void setUnlockPromptListener(std::function<void(bool)> listener) { (void)listener; }
};

}  // namespace kestrune
