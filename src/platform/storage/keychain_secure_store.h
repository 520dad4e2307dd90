#pragma once
// The secure store over the platform keychain (KeychainBackend; qtkeychain by default): the macOS
// keychain, the Windows credential store, or the freedesktop secret service on Linux. Items are
// kept by the platform's store, so they survive restarts of the application.
//
// Every call is bounded by a time-out. One that has not answered in time may be waiting on the
// desktop's unlock prompt, which the call itself opened: when the keychain then says that what
// holds the item is locked, the call is awaited further (awaitingUnlock, up to the unlock
// time-out) and completes once the user unlocks; a keychain that does not say anything either is
// not answering, and the call fails. There is no plain-text fallback: a store that cannot be
// reached fails. A locked keychain is never taken for an empty one: a key that was not found, or
// that a delete reported gone, is looked for once more among the locked items. A call that fails
// for another reason, or times out, drops the session first (a keyring daemon that restarted has
// forgotten it) and is tried once more on a new one where the keychain still answers.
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
    // The calls waiting on the unlock prompt, and who hears of it; shared with the calls, which may
    // outlive the store.
    struct Prompts;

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
    bool awaitingUnlock() const override;
    void setUnlockPromptListener(std::function<void(bool)> listener) override;

    QString serviceName() const { return serviceName_; }
    std::chrono::milliseconds timeout() const { return timeout_; }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    void setUnlockTimeout(std::chrono::milliseconds timeout) { unlockTimeout_ = timeout; }

private:
    QString serviceName_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds unlockTimeout_ = defaultUnlockTimeout;
    std::shared_ptr<KeychainBackend> backend_;
    std::shared_ptr<Prompts> prompts_;
};

// Loads the library through which the keychain reaches the Secret Service on Linux (libsecret),
// which the keychain otherwise loads at its first job, on the thread that runs the job. The
// library stays loaded, so that load then finds it in place. Any thread may call it, also before
// the application object exists; where the library is missing, or on other platforms, it does
// nothing.
void preloadKeychainBackend();

}  // namespace kestrune
