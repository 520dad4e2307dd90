#pragma once
// The onboarding screen's two ways in, kept in the container rather than on the page: storing the
// token (or the demo marker) replaces the router and with it the onboarding page, so the flow's
// last steps (checking the token with GitHub, recording the login, choosing where to land) and the
// outcome that the next onboarding page shows must outlive that page.

#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace kestrune {

struct SignInFlowState {
    // A sign-in or demo start runs.
    bool busy = false;
    // What the token field's error line shows.
    std::optional<QString> error;
    // The text that was in the token field when the last sign-in failed, so that an onboarding page
    // made anew after the sign-out shows it again. Memory only; empty after a success.
    QString typedToken;
};

class SignInFlow : public Notifier<SignInFlowState> {
public:
    static constexpr auto setupLocation = "/workspace/setup";

    SignInFlowState build(Ref&) override { return {}; }

    // Signs in with the trimmed token: stores it, asks GitHub for its user, clears the local data
    // when it was made under another login, records the login (only now is the user signed in)
    // and goes to the workspace setup. A blank token only sets "Please enter a GitHub token". Any
    // failure signs out again (nothing of the token stays in the keychain) and ends with
    // "Authentication failed: " and the error. Ignored while busy.
    QCoro::Task<> signIn(QString typed);
    // Clears the local data when it was made under a GitHub login, generates the demo data, signs
    // in as the demo user, selects the demo workspace and goes to "/". A failed generation does
    // not stop it; its error is shown in the message bar once there. A failed demo sign-in ends
    // with "Failed to load demo: " and the error. Ignored while busy.
    QCoro::Task<> tryDemo();

private:
    void publish(bool busy, std::optional<QString> error, QString typedToken);
    void go(const QString& location);
};

extern const NotifierProvider<SignInFlow> signInFlowProvider;

// The same text with every occurrence of `secret` masked; `secret` empty leaves it as it is.
QString withoutSecret(QString text, const QString& secret);

}  // namespace kestrune
