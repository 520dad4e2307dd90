#pragma once
// Demo mode and GitHub: the demo marker is no token, so a GitHub request that would carry it is
// refused before it leaves the machine (GitHubSignInRequired), as is every request to the user's
// other services (DemoRequestRefusal: Productboard), and the screens whose action needs GitHub say
// so with a way to sign in (GitHubSignInNotice).

#include "core/auth/auth_state.h"
#include "platform/base/app_exception.h"
#include "platform/http/http_interceptor.h"
#include "platform/providers/container.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>

namespace kestrune {

// Raised by the API client for a GitHub request made in demo mode; nothing was sent.
class GitHubSignInRequired : public AppException {
public:
    static constexpr auto text = "This needs a GitHub sign-in. Demo mode works with its sample data only.";
    GitHubSignInRequired() : AppException(QString::fromLatin1(text)) {}
};

bool isGitHubSignInRequired(const std::exception_ptr& error);

// The sign-in state is the demo mode's (the demo marker as the token).
bool isDemoSignIn(const AsyncValue<AuthState>& state);

// A step for the client of a service other than GitHub: in demo mode every request fails with
// GitHubSignInRequired before anything is sent, so the demo's invented data never reaches the
// user's real accounts. `service` names it in the console line.
class DemoRequestRefusal final : public HttpInterceptor {
public:
    DemoRequestRefusal(Ref ref, QString service);

    QCoro::Task<HttpStep> onRequest(HttpRequest& request) override;

private:
    Ref ref_;
    QString service_;
};

// Leaves demo mode for the sign-in screen: the router follows the sign-out to "/onboarding"; the
// demo data stays where it is.
void leaveDemoToSignIn(ProviderContainer& container);

// What a screen shows when its action was refused for demo mode: the notice, and "Sign in to
// GitHub", which (once the user has confirmed leaving the demo) runs the screen's own way out
// (leaveDemoToSignIn, after closing a dialog).
class GitHubSignInNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString actionLabel READ actionLabel CONSTANT)
    Q_PROPERTY(QString confirmTitle READ confirmTitle CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)

public:
    explicit GitHubSignInNotice(std::function<void()> signIn, QObject* parent = nullptr);

    bool shown() const { return shown_; }
    QString text() const { return QString::fromLatin1(GitHubSignInRequired::text); }
    QString actionLabel() const { return QStringLiteral("Sign in to GitHub"); }
    // Signing in ends the demo: the screen asks first.
    QString confirmTitle() const { return QStringLiteral("Leave demo mode and sign in to GitHub?"); }
    QString confirmText() const
    {
        return QStringLiteral("This ends the demo and opens the sign-in screen. The demo data stays on this computer; "
                              "what you have entered here is not kept.");
    }
    QString confirmLabel() const { return QStringLiteral("Leave Demo"); }

    // Shows the notice when `error` is the demo refusal and says whether it was; hides it otherwise.
    bool showFor(const std::exception_ptr& error);
    void show();
    void hide();

    Q_INVOKABLE void signIn();

signals:
    void shownChanged();

private:
    void setShown(bool shown);

    std::function<void()> signIn_;
    bool shown_ = false;
};

}  // namespace kestrune
