#pragma once
// The application's credentials (the GitHub token and login, and each workspace's Productboard
// token) in the platform's secure store. Every outcome is written to the console naming the key
// and the outcome only, never a value.

#include "platform/providers/providers.h"
#include "platform/storage/secure_store.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace kestrune {

class TokenStorage {
public:
    static constexpr auto githubTokenKey = "github_token";
    static constexpr auto githubUserKey = "github_user";
    // Where earlier versions kept the GitHub login (or the demo login) the local data was made
    // under; it now lies beside the data, and this key is only read to move it there.
    static constexpr auto localDataOwnerKey = "local_data_owner";

    explicit TokenStorage(std::shared_ptr<SecureStore> store);

    // The text stored under `key`, or null when the key holds nothing. Never fails: a store that
    // cannot be read is logged and gives null, so the user is simply asked to sign in again.
    QCoro::Task<std::optional<QString>> read(QString key);
    // Like read, but a store that cannot be read is logged and raised to the caller: where a
    // failed read must not pass for an empty key.
    QCoro::Task<std::optional<QString>> readOrFail(QString key);
    // Stores `value` under `key`; a failure is logged and raised to the caller.
    QCoro::Task<> write(QString key, QString value);
    // Forgets `key` (TokenStorage.delete in the console). A key that holds nothing is deleted
    // successfully; a failure is logged and goes no further.
    QCoro::Task<> deleteKey(QString key);
    // Forgets `key` like deleteKey, but a failure is logged and raised to the caller: where a
    // failed delete would leave a credential behind unnoticed (disconnecting Productboard).
    QCoro::Task<> deleteKeyOrFail(QString key);
    // Asks the platform to unlock the store, showing its prompt where it has one. Never fails: the
    // outcome is logged, and the next call says whether the store is open.
    QCoro::Task<> unlock();

private:
    std::shared_ptr<SecureStore> store_;
};

// Makes the secure store the credentials live in: the platform keychain. Tests override it with an
// in-memory store.
std::shared_ptr<SecureStore> makeSecureStore(Ref& ref);
// The one TokenStorage of the application, over the store of secureStoreProvider.
std::shared_ptr<TokenStorage> makeTokenStorage(Ref& ref);

extern const Provider<std::shared_ptr<SecureStore>> secureStoreProvider;
extern const Provider<std::shared_ptr<TokenStorage>> tokenStorageProvider;

}  // namespace kestrune
