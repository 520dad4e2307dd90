#pragma once
// Disconnecting from GitHub: clearing all local data and every credential, in the container so
// that it finishes when the settings page is gone. The Productboard keys and the rows go first,
// the GitHub login and token last, so that the user stays signed in for as long as anything of
// the sign-in is left; that a Disconnect has begun is recorded beside the data, and a start that
// finds it finishes it before anything else is shown.

#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace kestrune {

struct DisconnectState {
    // A Disconnect runs (it may wait on the keychain).
    bool running = false;
    // It waits for a running workspace or planning sync to end before it clears anything.
    bool waitingForSyncs = false;
    // Why the last one could not finish; the user is still signed in.
    std::optional<QString> error;
};

class DisconnectController : public Notifier<DisconnectState> {
public:
    DisconnectState build(Ref&) override { return {}; }

    // Records that a Disconnect has begun, clears all local data (LocalDataController::clearAll),
    // signs out (the login, then the token), records that it is done and goes to "/onboarding".
    // A step that fails stops it: the state's error says why, nothing after it is done, and the
    // user stays signed in. A second call while one runs does nothing.
    QCoro::Task<> disconnect();
    // The same after asking the keychain to unlock (its prompt may show): "Try again".
    QCoro::Task<> retry();
    // At start: finishes a Disconnect that an earlier run began and did not finish, without going
    // anywhere. Raises what stopped it (see disconnect); nothing to do completes at once.
    QCoro::Task<> finishInterrupted();

private:
    QCoro::Task<> _run();
    // _run, with the state running meanwhile and its failure (logged, and in the state) returned.
    struct Attempt {
        std::exception_ptr failure;
    };
    QCoro::Task<Attempt> _attempt();
    void publish(bool running, std::optional<QString> error, bool waitingForSyncs = false);
};

// What a screen says when a Disconnect could not finish: "Could not disconnect: " and the reason
// (the keyring is locked, cannot be reached, or the error's own text).
QString disconnectFailureText(std::exception_ptr error);

extern const NotifierProvider<DisconnectController> disconnectControllerProvider;

}  // namespace kestrune
