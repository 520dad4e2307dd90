#pragma once
// The local data as a whole: who it belongs to (the GitHub login, or the demo user, it was made
// under, recorded beside the data so that it outlives the keychain), whether there is any, and
// clearing all of it, rows, Productboard keys and every value the providers derived from them.
// Disconnecting clears it; a verified sign-in under another login clears it before anything of it
// is shown; the sign-in screen asks first where the owner is unknown or the demo would replace a
// GitHub login's data.

#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace kestrune {

// Completes once no workspace or planning sync runs any more, so that none writes rows back after
// the tables were emptied. A provider so that a test can hold the clearing at this point.
using WaitForSyncs = std::function<QCoro::Task<>()>;
extern const Provider<WaitForSyncs> waitForSyncsProvider;

struct LocalDataOwnership {
    // The login (or demo login) the data was made under; nothing when it is not known.
    std::optional<QString> owner;
    // Some table holds a row.
    bool hasData = false;
};

// Logins are compared without letter case, as GitHub does.
bool sameLogin(const QString& a, const QString& b);

class LocalDataController : public Notifier<std::monostate> {
public:
    std::monostate build(Ref&) override { return {}; }

    // Whose the data is, and whether there is any. An owner that earlier versions kept in the
    // keychain is moved beside the data first. Raises when the database cannot be read.
    QCoro::Task<LocalDataOwnership> ownership();
    // Records `owner` as the owner of the data. Raises when the record cannot be written.
    void recordOwner(const QString& owner);
    // For a run signed in as `login` when no owner is recorded: the data is that earlier run's,
    // so the owner earlier versions kept in the keychain, else `login`, is recorded.
    QCoro::Task<> adoptOwner(QString login);

    // Waits for running syncs, forgets every workspace's Productboard token, then empties every
    // table, forgets the owner, clears the selected workspace and makes every provider that holds
    // stored values load them again. A Productboard token that cannot be forgotten stops it
    // before any row goes (the rows name the keys to forget), and is raised. `removed`, when
    // given, is called after each token forgotten and before the rows go, so that a caller whose
    // clearing stops can tell whether anything is gone.
    QCoro::Task<> clearAll(std::function<void()> removed = {});
    // Some table holds a row. Raises when the database cannot be read.
    QCoro::Task<bool> hasData();

    // Whether a Disconnect has begun and not finished; marking it is recorded beside the data.
    bool disconnectUnderWay() const;
    void markDisconnectUnderWay(bool underWay);

private:
    // The owner earlier versions kept in the keychain, moved beside the data; nothing when there
    // is none or the keychain cannot be read.
    QCoro::Task<std::optional<QString>> _moveKeychainOwner();
};

extern const NotifierProvider<LocalDataController> localDataControllerProvider;

}  // namespace kestrune
