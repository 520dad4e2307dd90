#pragma once
// The view model of WorkspaceSetupScreen: the workspace name, the user's GitHub repositories to
// tick, creating the workspace with the ticked ones, and leaving (to "/" when a workspace exists,
// else through the "Sign Out?" question).

#include "core/network/github_sign_in.h"
#include "features/workspace/domain/workspace.h"
#include "features/workspace/presentation/repository_choice_list_model.h"
#include "platform/async/stream.h"
#include "platform/routing/router.h"
#include "platform/ui/property_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrune {

class ProviderContainer;

class WorkspaceSetupViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString nameLabel READ nameLabel CONSTANT)
    Q_PROPERTY(QString nameHint READ nameHint CONSTANT)
    Q_PROPERTY(QString selectHeading READ selectHeading CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString refreshLabel READ refreshLabel CONSTANT)
    Q_PROPERTY(QString createLabel READ createLabel CONSTANT)
    Q_PROPERTY(QString signOutTitle READ signOutTitle CONSTANT)
    Q_PROPERTY(QString signOutText READ signOutText CONSTANT)
    Q_PROPERTY(QString stayLabel READ stayLabel CONSTANT)
    Q_PROPERTY(QString signOutLabel READ signOutLabel CONSTANT)
    Q_PROPERTY(kestrune::RepositoryChoiceListModel* repositories READ repositories CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool hasWorkspaces READ hasWorkspaces NOTIFY hasWorkspacesChanged)
    Q_PROPERTY(QString closeTooltip READ closeTooltip NOTIFY hasWorkspacesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY showEmptyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The failure's own text under errorText's plain words, to be copied; "" when there is none.
    Q_PROPERTY(QString errorDetails READ errorDetails NOTIFY errorTextChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
    Q_PROPERTY(bool confirmingSignOut READ confirmingSignOut NOTIFY confirmingSignOutChanged)
    // Shown in place of the list when GitHub refused it for demo mode.
    Q_PROPERTY(kestrune::GitHubSignInNotice* signInNotice READ signInNotice CONSTANT)

public:
    // Starts loading the repositories at once.
    WorkspaceSetupViewModel(ProviderContainer& container, routing::Router* router);

    QString title() const { return QStringLiteral("Create Workspace"); }
    QString nameLabel() const { return QStringLiteral("Workspace Name"); }
    QString nameHint() const { return QStringLiteral("e.g., My Product, Team Alpha"); }
    QString selectHeading() const { return QStringLiteral("Select Repositories"); }
    QString emptyText() const { return QStringLiteral("No repositories found"); }
    QString refreshLabel() const { return QStringLiteral("Refresh"); }
    QString createLabel() const { return QStringLiteral("Create Workspace"); }
    QString signOutTitle() const { return QStringLiteral("Sign Out?"); }
    QString signOutText() const
    {
        return QStringLiteral(
            "You haven't created a workspace yet. Would you like to sign out and return to the login screen?");
    }
    QString stayLabel() const { return QStringLiteral("Stay"); }
    QString signOutLabel() const { return QStringLiteral("Sign Out"); }

    RepositoryChoiceListModel* repositories() { return &repositories_; }
    QString name() const { return name_; }
    void setName(const QString& name);
    // Any workspace stored (a list still loading or failed counts as none): the close icon.
    bool hasWorkspaces() const { return hasWorkspaces_; }
    QString closeTooltip() const { return hasWorkspaces_ ? QStringLiteral("Close") : QStringLiteral("Back"); }
    bool loading() const { return loading_; }
    bool creating() const { return creating_; }
    // Loaded, and GitHub listed nothing.
    bool showEmpty() const { return !loading_ && repositories_.rowCount() == 0 && !signInNotice_.shown(); }
    GitHubSignInNotice* signInNotice() { return &signInNotice_; }
    QString errorText() const { return error_.value_or(QString()); }
    QString errorDetails() const { return error_ ? errorDetails_ : QString(); }
    bool hasSelection() const { return repositories_.selectedCount() > 0; }
    // The number of ticked repositories and " selected".
    QString selectedText() const;
    bool confirmingSignOut() const { return confirmingSignOut_; }

    // Asks GitHub for the repositories again (also "Refresh"); an answer after the page closed is
    // dropped.
    Q_INVOKABLE void loadRepositories();
    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void createWorkspace();
    // The title bar's leading button.
    Q_INVOKABLE void handleClose();
    // The "Sign Out?" answers.
    Q_INVOKABLE void stay();
    Q_INVOKABLE void signOut();

signals:
    void nameChanged();
    void hasWorkspacesChanged();
    void loadingChanged();
    void creatingChanged();
    void showEmptyChanged();
    void errorTextChanged();
    void selectionChanged();
    void confirmingSignOutChanged();

private:
    // `details`: the failure's own text under the plain words.
    void setError(std::optional<QString> error, QString details = QString());
    QCoro::Task<> _loadRepositories();
    QCoro::Task<> _createWorkspace();

    ProviderContainer& container_;
    QPointer<routing::Router> router_;
    RepositoryChoiceListModel repositories_;
    QString name_;
    bool hasWorkspaces_ = false;
    bool loading_ = true;
    bool creating_ = false;
    bool confirmingSignOut_ = false;
    std::optional<QString> error_;
    QString errorDetails_;
    // What an earlier attempt stored: a retry reuses the workspace and adds only the rest.
    std::optional<WorkspaceEntity> created_;
    QSet<qint64> added_;
    GitHubSignInNotice signInNotice_;
    Subscription workspaces_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
