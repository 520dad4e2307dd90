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
    // A keychain that was locked or out of reach when the sign-in was read, with "Try again".
    Q_PROPERTY(QString keychainNotice READ keychainNotice NOTIFY flowChanged)
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT)
    // The start finished a Disconnect that an earlier run began.
    Q_PROPERTY(QString disconnectNotice READ disconnectNotice NOTIFY flowChanged)
    Q_PROPERTY(bool retrying READ retrying NOTIFY flowChanged)
    // The question before the local data is cleared (see SignInFlow).
    Q_PROPERTY(bool asking READ asking NOTIFY flowChanged)
    Q_PROPERTY(QString questionTitle READ questionTitle NOTIFY flowChanged)
    Q_PROPERTY(QString questionText READ questionText NOTIFY flowChanged)
    Q_PROPERTY(QString clearLabel READ clearLabel NOTIFY flowChanged)
    Q_PROPERTY(QString keepLabel READ keepLabel NOTIFY flowChanged)
    Q_PROPERTY(bool showKeep READ showKeep NOTIFY flowChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)

public:
    OnboardingViewModel(ProviderContainer& container, routing::Router* router);

    QString productName() const { return QStringLiteral("Kestrune"); }
    QString tagline() const { return QStringLiteral("Product-aware repository intelligence"); }
    QString cardTitle() const { return QStringLiteral("Connect to GitHub"); }
    QString cardText() const
    {
        return QStringLiteral(
            "Create a Personal Access Token with these scopes: repo, read:user, read:project, read:org");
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
        return QStringLiteral(
            "Your token is stored securely on your device and is only used to access the GitHub API.");
    }

    QString token() const { return token_; }
    void setToken(const QString& token);
    bool busy() const { return flow_.busy || retrying_; }
    // The field's error line: the last sign-in's failure, else why the user was signed out without
    // asking (a refused token); empty when there is none.
    QString errorText() const;
    // Why the stored sign-in could not be read (a locked keyring, one out of reach), saying that
    // nothing was signed out or cleared; empty when it was read.
    QString keychainNotice() const;
    QString retryLabel() const { return QStringLiteral("Try again"); }
    // That the start finished a Disconnect an earlier run began and did not end, and what it
    // removed; empty otherwise.
    QString disconnectNotice() const;
    // "Try again" runs: the keychain is asked to unlock and read once more.
    bool retrying() const { return retrying_; }
    bool asking() const { return flow_.question.has_value(); }
    QString questionTitle() const { return flow_.question ? flow_.question->title : QString(); }
    QString questionText() const { return flow_.question ? flow_.question->text : QString(); }
    QString clearLabel() const { return flow_.question ? flow_.question->clearLabel : QString(); }
    QString keepLabel() const { return flow_.question ? flow_.question->keepLabel.value_or(QString()) : QString(); }
    bool showKeep() const { return flow_.question && flow_.question->keepLabel.has_value(); }
    QString cancelLabel() const { return QStringLiteral("Cancel"); }

    // "Connect" and Enter in the field.
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void tryDemo();
    Q_INVOKABLE void openTokenCreationPage();
    // Replaces the field's text with the clipboard's, when it holds any; works while busy too.
    Q_INVOKABLE void paste();
    // "Try again" of the keychain notice (AuthNotifier::retryRestore); ignored while busy.
    Q_INVOKABLE void retryKeychain();
    // The answers to the question; Cancel also stands for closing its dialog any other way.
    Q_INVOKABLE void answerClear();
    Q_INVOKABLE void answerKeep();
    Q_INVOKABLE void answerCancel();

signals:
    void tokenChanged();
    void flowChanged();

private:
    ProviderContainer& container_;
    QPointer<routing::Router> router_;
    SignInFlowState flow_;
    SignOutReason signOutReason_ = SignOutReason::none;
    bool retrying_ = false;
    QString token_;
    Subscription subscription_;
    Subscription authSubscription_;
};

}  // namespace kestrune
