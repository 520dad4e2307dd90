#pragma once
// The freedesktop Secret Service on the session bus, asked directly for what qtkeychain cannot
// tell: whether the item of a key exists in a locked collection (the service hides those from a
// lookup, which then reports "not found", and a delete of such an item reports success while it
// stays), how to have the desktop unlock it, and how to drop libsecret's session with a daemon
// that was restarted. Items are found by the attributes qtkeychain gives them: "user" is the key
// and "server" the service name.

#include "platform/storage/keychain_backend.h"

#include <QCoroTask>
#include <QString>

namespace kestrune::secret_service {

QCoro::Task<KeychainPresence> presence(QString service, QString key);

// Unlocks the default collection and every collection that holds an item of `service`, through
// the service's prompt; `done` when nothing of it is locked any more.
QCoro::Task<KeychainAnswer> unlock(QString service);

// Drops libsecret's cached connection with the service (its session); the next call opens a new
// one. Nothing when libsecret is not loaded.
void dropSession();

}  // namespace kestrune::secret_service
