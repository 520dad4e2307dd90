#pragma once
// The secure store over the platform keychain (qtkeychain): the macOS keychain, the Windows
// credential store, or the freedesktop secret service on Linux. Items are kept by the platform's
// store, so they survive restarts of the application.
//
// Every call is bounded by a time-out, because a locked keyring can wait on a password prompt
// that nobody answers. There is no plain-text fallback: a store that cannot be reached fails.
//
// macOS: the items must be readable after the first unlock of the device, kept on this device
// only (never synchronised) and held in the data-protection keychain. qtkeychain 0.13 has no
// setting for any of these (its Apple backend writes generic-password items with the system
// defaults), so there is nothing to ask for here; the macOS build must supply them itself, with
// kSecAttrAccessibleAfterFirstUnlockThisDeviceOnly and kSecUseDataProtectionKeychain, through a
// qtkeychain that offers them or a Security-framework backend of its own behind SecureStore.

#include "platform/storage/secure_store.h"

#include <chrono>

namespace kestrune {

class KeychainSecureStore final : public SecureStore {
public:
    static constexpr auto defaultServiceName = "Kestrune";
    static constexpr std::chrono::milliseconds defaultTimeout{5000};

    explicit KeychainSecureStore(QString serviceName = QString::fromLatin1(defaultServiceName),
                                 std::chrono::milliseconds timeout = defaultTimeout);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QString serviceName() const { return serviceName_; }
    std::chrono::milliseconds timeout() const { return timeout_; }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

private:
    QString serviceName_;
    std::chrono::milliseconds timeout_;
};

// Loads the library through which the keychain reaches the Secret Service on Linux (libsecret),
// which the keychain otherwise loads at its first job, on the thread that runs the job. The
// library stays loaded, so that load then finds it in place. Any thread may call it, also before
// the application object exists; where the library is missing, or on other platforms, it does
// nothing.
void preloadKeychainBackend();

}  // namespace kestrune
