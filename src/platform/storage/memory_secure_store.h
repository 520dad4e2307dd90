#pragma once
// A secure store that keeps its entries in memory, for tests: each operation can be switched to
// fail, so callers' failure handling can be exercised without a real keychain.

#include "platform/storage/secure_store.h"

#include <QMap>

namespace kestrune {

class MemorySecureStore final : public SecureStore {
public:
    enum class Operation { read, write, remove };

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // While set, every call of `operation` raises SecureStoreError and changes nothing.
    void setFailing(Operation operation, bool failing);
    void setAllFailing(bool failing);

    // What is stored right now, for assertions.
    QMap<QString, QString> entries() const { return entries_; }

private:
    void throwIfFailing(Operation operation, const QString& key) const;

    QMap<QString, QString> entries_;
    bool readFails_ = false;
    bool writeFails_ = false;
    bool removeFails_ = false;
};

}  // namespace kestrune
