#include "platform/storage/memory_secure_store.h"

namespace kestrune {

namespace {
QString operationName(MemorySecureStore::Operation operation)
{
    switch (operation) {
    case MemorySecureStore::Operation::read:
        return QStringLiteral("read");
    case MemorySecureStore::Operation::write:
        return QStringLiteral("write");
    case MemorySecureStore::Operation::remove:
        return QStringLiteral("delete");
    }
    return QStringLiteral("call");
}
}  // namespace

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    throwIfFailing(Operation::read, key);
    const auto found = entries_.constFind(key);
    if (found == entries_.cend())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    throwIfFailing(Operation::write, key);
    entries_.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    throwIfFailing(Operation::remove, key);
    entries_.remove(key);
    co_return;
}

void MemorySecureStore::setFailing(Operation operation, bool failing)
{
    switch (operation) {
    case Operation::read:
        readFails_ = failing;
        break;
    case Operation::write:
        writeFails_ = failing;
        break;
    case Operation::remove:
        removeFails_ = failing;
        break;
    }
}

void MemorySecureStore::setAllFailing(bool failing)
{
    readFails_ = writeFails_ = removeFails_ = failing;
}

void MemorySecureStore::throwIfFailing(Operation operation, const QString& key) const
{
    const bool failing = operation == Operation::read    ? readFails_
                         : operation == Operation::write ? writeFails_
                                                         : removeFails_;
    if (failing)
        throw SecureStoreError(QStringLiteral("Secure store %1 of %2 failed: store unavailable")
                                   .arg(operationName(operation), key)
                                   .toStdString());
}

}  // namespace kestrune
