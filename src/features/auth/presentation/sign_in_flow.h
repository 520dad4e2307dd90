#pragma once
// The onboarding screen's two ways in, kept in the container rather than on the page: storing the
// token (or the demo marker) replaces the router and with it the onboarding page, so the flow's
// last steps (checking the token with GitHub, recording the login, choosing where to land) and the
// outcome that the next onboarding page shows must outlive that page.

#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

#include <coroutine>
#include <optional>

namespace kestrune {

// A question about the local data that the flow waits on: the user decides whether data that may
// belong to someone else is cleared.
struct LocalDataQuestion {
    QString title;
    QString text;
    QString clearLabel;
    // Only where the data may well be the user's own (its owner is not known at a sign-in).
    std::optional<QString> keepLabel;
};

enum class LocalDataAnswer { cancel, clear, keep };

struct SignInFlowState {
    // A sign-in or demo start runs.
    bool busy = false;
    // What the running flow asks before it clears the local data; it waits for answer().
    std::optional<LocalDataQuestion> question;
    // What the token field's error line shows.
    std::optional<QString> error;
    // The text that was in the token field when the last sign-in failed, so that an onboarding page
    // made anew after the sign-out shows it again. Memory only; empty after a success.
    QString typedToken;
};

class SignInFlow : public Notifier<SignInFlowState> {
public:
    static constexpr auto setupLocation = "/workspace/setup";

    SignInFlowState build(Ref& ref) override;

    // Signs in with the trimmed token: stores it, asks GitHub for its user, clears the local data
    // when it was made under another login (asking first when its owner is not known), records
    // the login as the data's owner and in the sign-in state (only now is the user signed in) and
    // goes to the cockpit when the data was kept and holds a workspace, else to the workspace
    // setup. A blank token only sets "Please enter a GitHub token". A token
    // that cannot be stored ends with "Authentication failed: " and why, and leaves the keychain
    // as it was; any later failure, and a Cancel of the question, signs out again (nothing of the
    // token stays in the keychain). Ignored while busy.
    QCoro::Task<> signIn(QString typed);
    // Clears the local data unless it is the demo's, asking first when there is any (whose it is;
    // Cancel keeps everything and starts nothing), records the demo user as the data's owner,
    // generates the demo data, signs in as the demo
    // user, selects the demo workspace and goes to "/". A failed generation does not stop it; its
    // error is shown in the message bar once there. A failure to clear or to sign in ends with
    // "Failed to load demo: " and the error. Ignored while busy.
    QCoro::Task<> tryDemo();
    // The user's answer to the question the flow waits on; nothing when it waits on none.
    void answer(LocalDataAnswer answer);

private:
    QCoro::Task<LocalDataAnswer> ask(LocalDataQuestion question);
    void publish(bool busy, std::optional<QString> error, QString typedToken);
    void go(const QString& location);

    std::coroutine_handle<> answerWaiter_;
    std::optional<LocalDataAnswer> answer_;
};

// The question before the local data of `owner` (nothing: not known) is cleared for the demo.
LocalDataQuestion demoQuestion(const std::optional<QString>& owner);
// The question before `login` signs in over local data whose owner is not known.
LocalDataQuestion unknownOwnerQuestion(const QString& login);

extern const NotifierProvider<SignInFlow> signInFlowProvider;

// The same text with every occurrence of `secret` masked; `secret` empty leaves it as it is.
QString withoutSecret(QString text, const QString& secret);

}  // namespace kestrune
