#pragma once
// The local data as a whole: who it belongs to (the GitHub login, or the demo user, it was made
// under) and clearing all of it, rows, Productboard keys and every value the providers derived
// from them. Disconnecting clears it; a sign-in under another login clears it before anything of
// it is shown.

#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <variant>

namespace kestrune {

// Completes once no workspace or planning sync runs any more, so that none writes rows back after
// the tables were emptied. A provider so that a test can hold the clearing at this point.
using WaitForSyncs = std::function<QCoro::Task<>()>;
extern const Provider<WaitForSyncs> waitForSyncsProvider;

class LocalDataController : public Notifier<std::monostate> {
public:
    std::monostate build(Ref&) override { return {}; }

    // Waits for running syncs, forgets every workspace's Productboard token, empties every table,
    // forgets the owner, clears the selected workspace and makes every provider that holds stored
    // values load them again. Every step is tried; the first failure is raised afterwards.
    QCoro::Task<> clearAll();
    // Makes the local data `owner`'s (a GitHub login, or the demo login): when it was made under
    // another one, or nobody is recorded, clears it all first; then records `owner`. Logins are
    // compared without letter case, as GitHub does. A failure to read the owner, to clear or to
    // record is raised.
    QCoro::Task<> claimFor(QString owner);
};

extern const NotifierProvider<LocalDataController> localDataControllerProvider;

}  // namespace kestrune
