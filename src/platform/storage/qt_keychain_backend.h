#pragma once
// The platform's keychain through qtkeychain: the macOS keychain, the Windows credential store,
// or the freedesktop Secret Service on Linux. On Linux the questions qtkeychain cannot answer
// (is a key it did not find hidden in a locked collection; unlocking; a daemon that restarted)
// go to the Secret Service over the session bus and to libsecret, which qtkeychain uses there.
// Elsewhere the keychain's own answers are taken as they are.

#include "platform/storage/keychain_backend.h"

#include <memory>

namespace kestrune {

class QtKeychainBackend final : public KeychainBackend {
public:
    QtKeychainBackend();
    ~QtKeychainBackend() override;

    QCoro::Task<KeychainAnswer> read(QString service, QString key) override;
    QCoro::Task<KeychainAnswer> write(QString service, QString key, QString value) override;
    QCoro::Task<KeychainAnswer> remove(QString service, QString key) override;
    QCoro::Task<KeychainPresence> presence(QString service, QString key) override;
    QCoro::Task<KeychainAnswer> unlock(QString service) override;
    void dropSession() override;

    // The keychain's jobs still in flight, for dropSession.
    struct InFlight;

private:
    std::shared_ptr<InFlight> inFlight_;
};

}  // namespace kestrune
