#pragma once
// The secure store over the platform keychain (KeychainBackend; qtkeychain by default): the macOS
// keychain, the Windows credential store, or the freedesktop secret service on Linux. Items are
// kept by the platform's store, so they survive restarts of the application.
//
// Every call is bounded by a time-out, because a locked keyring can wait on a password prompt
// that nobody answers. There is no plain-text fallback: a store that cannot be reached fails.
// A locked keychain is never taken for an empty one: a key that was not found, or that a delete
// reported gone, is looked for once more among the locked items, and a call that fails for
// another reason is tried once more on a new session (a keyring daemon that restarted has
// forgotten the old one).
//
// macOS: the items must be readable after the first unlock of the device, kept on this device
// only (never synchronised) and held in the data-protection keychain. qtkeychain 0.13 has no
// setting for any of these (its Apple backend writes generic-password items with the system
// defaults), so there is nothing to ask for here; the macOS build must supply them itself, with
// kSecAttrAccessibleAfterFirstUnlockThisDeviceOnly and kSecUseDataProtectionKeychain, through a
// qtkeychain that offers them or a Security-framework backend of its own behind KeychainBackend.

#include "platform/storage/keychain_backend.h"
#include "platform/storage/secure_store.h"

#include <chrono>
#include <memory>

namespace kestrune {

class KeychainSecureStore final : public SecureStore {
public:
    static constexpr auto defaultServiceName = "Kestrune";
    static constexpr std::chrono::milliseconds defaultTimeout{5000};
    // Unlocking waits on the user typing a password into the desktop's prompt.
    static constexpr std::chrono::milliseconds defaultUnlockTimeout{120000};

    // `backend` null: the platform's keychain through qtkeychain.
    explicit KeychainSecureStore(QString serviceName = QString::fromLatin1(defaultServiceName),
                                 std::chrono::milliseconds timeout = defaultTimeout,
                                 std::shared_ptr<KeychainBackend> backend = nullptr);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> unlock() override;

    QString serviceName() const { return serviceName_; }
    std::chrono::milliseconds timeout() const { return timeout_; }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    void setUnlockTimeout(std::chrono::milliseconds timeout) { unlockTimeout_ = timeout; }

private:
    QString serviceName_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds unlockTimeout_ = defaultUnlockTimeout;
    std::shared_ptr<KeychainBackend> backend_;
};

// Loads the library through which the keychain reaches the Secret Service on Linux (libsecret),
// which the keychain otherwise loads at its first job, on the thread that runs the job. The
// library stays loaded, so that load then finds it in place. Any thread may call it, also before
// the application object exists; where the library is missing, or on other platforms, it does
// nothing.
void preloadKeychainBackend();

}  // namespace kestrune
