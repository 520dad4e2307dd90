#pragma once
// Disconnecting from GitHub: clearing all local data and every credential, in the container so
// that it finishes when the settings page is gone. The Productboard keys and the rows go first,
// the GitHub login and token last, so that the user stays signed in for as long as anything of
// the sign-in is left. That a Disconnect is under way is recorded beside the data while it runs:
// one that stops before it removed anything is withdrawn (the user goes on with everything), one
// that stops after it removed something stays under way and must be finished before anything
// else can be done, and a start that finds it under way finishes it before anything is shown.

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
    // The last one stopped after it had removed something (or was one an earlier run began): it
    // is still under way, and the window shows nothing but the screen that finishes it.
    bool unfinished = false;
    // What an unfinished one has still to remove, as the screen says it.
    QString left;
};

class DisconnectController : public Notifier<DisconnectState> {
public:
    DisconnectState build(Ref&) override { return {}; }

    // Records that a Disconnect is under way, clears all local data (LocalDataController::clearAll),
    // signs out (the login, then the token), records that it is done and goes to "/onboarding".
    // A step that fails stops it: the state's error says why, nothing after it is done, and the
    // user stays signed in; it is withdrawn or left unfinished as the header says. A second call
    // while one runs does nothing.
    QCoro::Task<> disconnect();
    // The same after asking the keychain to unlock (its prompt may show): "Try again", also of an
    // unfinished one.
    QCoro::Task<> retry();
    // At start: finishes a Disconnect that an earlier run began and did not finish, without going
    // anywhere; the sign-in page then says so. Raises what stopped it (it stays unfinished);
    // nothing to do completes at once.
    QCoro::Task<> finishInterrupted();

private:
    QCoro::Task<> _run(bool interrupted);
    // _run, with the state running meanwhile and its failure (logged, and in the state) returned.
    struct Attempt {
        std::exception_ptr failure;
    };
    QCoro::Task<Attempt> _attempt(bool interrupted);
    // What an unfinished Disconnect has left, for its screen.
    QCoro::Task<QString> _left();
    void publish(bool running, std::optional<QString> error, bool waitingForSyncs = false);

    // This Disconnect has removed something: it cannot be withdrawn any more.
    bool removed_ = false;
    // The sign-out, its last removal, is done.
    bool signedOut_ = false;
};

// What a screen says when a Disconnect could not finish: "Could not disconnect: " and the reason
// (the keyring is locked, cannot be reached, or the error's own text).
QString disconnectFailureText(std::exception_ptr error);

extern const NotifierProvider<DisconnectController> disconnectControllerProvider;

}  // namespace kestrune
