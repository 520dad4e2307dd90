#pragma once
// What the application does before it shows any page: it finishes a Disconnect that an earlier run
// began and did not end, and waits until the stored sign-in has been read. Until then the window
// shows its start screen (StartScreen), not the sign-in page.

#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

namespace kestrune {

struct AppStartState {
    enum class Phase {
        starting,
        // The Disconnect could not be finished; `problem` says why, and retry() tries again.
        failed,
        ready,
    };
    Phase phase = Phase::starting;
    QString problem;
};

class AppStart : public Notifier<AppStartState> {
public:
    AppStartState build(Ref&) override { return {}; }

    // Runs the start once (a second call while it runs or after it did does nothing). When the
    // user is signed in and no owner of the local data is recorded yet, the data of that earlier
    // run is theirs: the login is recorded.
    QCoro::Task<> start();
    // After a failed start: asks the keychain to unlock (its prompt may show) and starts again.
    QCoro::Task<> retry();

private:
    QCoro::Task<> _run();
    bool started_ = false;
};

extern const NotifierProvider<AppStart> appStartProvider;

}  // namespace kestrune
