#pragma once
// A small key-value store for secrets (tokens), kept somewhere safer than a plain file. Every call
// is asynchronous; a key that holds nothing is a normal outcome, never an error.

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace kestrune {

// Raised when the store cannot be reached or refuses a call. The message names the operation and
// the key, never the value.
class SecureStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SecureStore {
public:
    virtual ~SecureStore() = default;

    // The text stored under `key`, or nothing when the key holds nothing.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Stores `value` under `key`, replacing what was there.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Forgets `key`; forgetting a key that holds nothing succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
};

}  // namespace kestrune
