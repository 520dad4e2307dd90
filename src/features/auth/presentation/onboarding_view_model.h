#pragma once
// The view model of OnboardingScreen: the texts, the token field, and the sign-in, demo start,
// token page and paste actions. The sign-in and the demo start run in SignInFlow, whose busy flag
// and error this page shows, because they replace the router (and this page) while they run.

#include "core/auth/auth_state.h"
#include "features/auth/presentation/sign_in_flow.h"
#include "platform/routing/router.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class ProviderContainer;

// GitHub's page for a new personal access token, with the description and scopes filled in.
QUrl tokenCreationUrl();

class OnboardingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString tagline READ tagline CONSTANT)
    Q_PROPERTY(QString cardTitle READ cardTitle CONSTANT)
    Q_PROPERTY(QString cardText READ cardText CONSTANT)
    Q_PROPERTY(QString createTokenLabel READ createTokenLabel CONSTANT)
    Q_PROPERTY(QString tokenLabel READ tokenLabel CONSTANT)
    Q_PROPERTY(QString tokenHint READ tokenHint CONSTANT)
    Q_PROPERTY(QString pasteTooltip READ pasteTooltip CONSTANT)
    Q_PROPERTY(QString connectLabel READ connectLabel CONSTANT)
    Q_PROPERTY(QString orLabel READ orLabel CONSTANT)
    Q_PROPERTY(QString tryDemoLabel READ tryDemoLabel CONSTANT)
    Q_PROPERTY(QString demoNote READ demoNote CONSTANT)
    Q_PROPERTY(QString securityNote READ securityNote CONSTANT)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY flowChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY flowChanged)

public:
    OnboardingViewModel(ProviderContainer& container, routing::Router* router);

    QString productName() const { return QStringLiteral("Kestrune"); }
    QString tagline() const { return QStringLiteral("Product-aware repository intelligence"); }
    QString cardTitle() const { return QStringLiteral("Connect to GitHub"); }
    QString cardText() const
    {
        return QStringLiteral("Create a Personal Access Token with these scopes: repo, read:user, read:project, read:org");
    }
    QString createTokenLabel() const { return QStringLiteral("Create Token on GitHub"); }
    QString tokenLabel() const { return QStringLiteral("GitHub Personal Access Token"); }
    QString tokenHint() const { return QStringLiteral("ghp_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"); }
    QString pasteTooltip() const { return QStringLiteral("Paste from clipboard"); }
    QString connectLabel() const { return QStringLiteral("Connect"); }
    QString orLabel() const { return QStringLiteral("or"); }
    QString tryDemoLabel() const { return QStringLiteral("Try Demo"); }
    QString demoNote() const { return QStringLiteral("Explore with sample data - no GitHub account needed"); }
    QString securityNote() const
    {
        return QStringLiteral("Your token is stored securely on your device and is only used to access the GitHub API.");
    }

    QString token() const { return token_; }
    void setToken(const QString& token);
    bool busy() const { return flow_.busy; }
    // The field's error line: the last sign-in's failure, else why the user was signed out without
    // asking (a refused token, an unreachable keychain); empty when there is none.
    QString errorText() const;

    // "Connect" and Enter in the field.
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void tryDemo();
    Q_INVOKABLE void openTokenCreationPage();
    // Replaces the field's text with the clipboard's, when it holds any; works while busy too.
    Q_INVOKABLE void paste();

signals:
    void tokenChanged();
    void flowChanged();

private:
    ProviderContainer& container_;
    QPointer<routing::Router> router_;
    SignInFlowState flow_;
    SignOutReason signOutReason_ = SignOutReason::none;
    QString token_;
    Subscription subscription_;
    Subscription authSubscription_;
};

}  // namespace kestrune
