#pragma once
// The view model of PlanningSetupScreen: loads the user's repositories and open GitHub Projects,
// filters the repositories by the search text, and stores the chosen (or newly created) planning
// repository and project for the selected workspace, then starts a planning sync.

#include "core/network/failure_text.h"
#include "core/network/github_operation_types.h"
#include "core/network/github_sign_in.h"
#include "features/planning/domain/planning_repository_entity.h"
#include "features/planning/presentation/screens/planning_repo_list_model.h"
#include "platform/providers/providers.h"
#include "platform/routing/router.h"
#include "platform/ui/property_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrune {

// A GitHub Project as the screen names it: its title on one line, or "#<number>" when the title
// shows nothing.
QString projectTitle(const nlohmann::ordered_json& project);

// The repositories whose lower-cased "full_name" contains the lower-cased search text (not
// trimmed); all of them, in GitHub's order, for an empty search.
GitHubJsonList filteredRepos(const std::optional<GitHubJsonList>& repositories, const QString& search);

class PlanningSetupViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool hasPlanningRepo READ hasPlanningRepo NOTIFY hasPlanningRepoChanged)
    Q_PROPERTY(QString currentRepoName READ currentRepoName NOTIFY currentRepoNameChanged)
    // Empty with currentProjectMissing: "Not configured".
    Q_PROPERTY(QString currentProjectTitle READ currentProjectTitle NOTIFY currentProjectTitleChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The failure's own text under errorText's plain words, to be copied; "" when there is none.
    Q_PROPERTY(QString errorDetails READ errorDetails NOTIFY errorTextChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool reposLoading READ reposLoading NOTIFY reposLoadingChanged)
    Q_PROPERTY(bool projectsLoading READ projectsLoading NOTIFY projectsLoadingChanged)
    Q_PROPERTY(bool createNew READ createNew WRITE setCreateNew NOTIFY createNewChanged)
    Q_PROPERTY(QString repoName READ repoName WRITE setRepoName NOTIFY repoNameChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // The shown repositories, those the search matches.
    Q_PROPERTY(kestrune::PlanningRepoListModel* repos READ repoModel CONSTANT)
    // "None" first, then the projects' titles.
    Q_PROPERTY(QStringList projectChoices READ projectChoices NOTIFY projectChoicesChanged)
    // Index into projectChoices of the selected project (0: none).
    Q_PROPERTY(int projectIndex READ projectIndex NOTIFY projectIndexChanged)
    Q_PROPERTY(QString projectsErrorText READ projectsErrorText NOTIFY projectsErrorTextChanged)
    // Shown when GitHub refused the screen for demo mode.
    Q_PROPERTY(kestrune::GitHubSignInNotice* signInNotice READ signInNotice CONSTANT)

public:
    PlanningSetupViewModel(ProviderContainer& container, routing::Router* router);

    QString title() const;
    bool hasPlanningRepo() const { return repository_.has_value(); }
    QString currentRepoName() const { return repoFullName_.value_or(QString()); }
    QString currentProjectTitle() const;
    QString errorText() const { return errorText_.value_or(QString()); }
    QString errorDetails() const { return errorText_ ? errorDetails_ : QString(); }
    bool saving() const { return saving_; }
    bool reposLoading() const { return reposLoading_; }
    bool projectsLoading() const { return projectsLoading_; }
    bool createNew() const { return createNew_; }
    void setCreateNew(bool createNew);
    QString repoName() const { return repoName_; }
    void setRepoName(const QString& name);
    QString search() const { return search_; }
    void setSearch(const QString& search);
    PlanningRepoListModel* repoModel() { return &repoModel_; }
    QStringList projectChoices() const;
    int projectIndex() const;
    QString projectsErrorText() const { return projectsErrorText_.value_or(QString()); }
    GitHubSignInNotice* signInNotice() { return &signInNotice_; }
    // The project the actions use: the user's choice, else the stored one when it was loaded.
    std::optional<nlohmann::ordered_json> selectedProject() const;

    Q_INVOKABLE void selectRepo(const QString& fullName);
    Q_INVOKABLE void chooseProject(int index);
    Q_INVOKABLE void reloadRepos();
    Q_INVOKABLE void reloadProjects();
    Q_INVOKABLE void configure();
    Q_INVOKABLE void updateProject();
    Q_INVOKABLE void close();

    QCoro::Task<> loadGitHubRepos();
    QCoro::Task<> loadProjects();
    QCoro::Task<> setupPlanningRepo();
    QCoro::Task<> updateProjectOnly();

signals:
    void titleChanged();
    void hasPlanningRepoChanged();
    void currentRepoNameChanged();
    void currentProjectTitleChanged();
    void errorTextChanged();
    void savingChanged();
    void reposLoadingChanged();
    void projectsLoadingChanged();
    void createNewChanged();
    void repoNameChanged();
    void searchChanged();
    void projectChoicesChanged();
    void projectIndexChanged();
    void projectsErrorTextChanged();

private:
    // Brings the repository rows up to the current state, then tells the bindings.
    void publish();
    QList<PlanningRepoRow> repoRows() const;
    // Ends a save: the spinner stops and a failure is shown; true when there was none.
    bool endSaving(std::optional<FailureText> failure);

    ProviderContainer& container_;
    QPointer<routing::Router> router_;
    std::optional<PlanningRepositoryEntity> repository_;
    std::optional<QString> repoFullName_;
    bool saving_ = false;
    bool reposLoading_ = true;
    bool projectsLoading_ = false;
    std::optional<QString> errorText_;
    QString errorDetails_;
    std::optional<GitHubJsonList> repos_;
    std::optional<GitHubJsonList> projects_;
    std::optional<nlohmann::ordered_json> selectedRepo_;
    // Absent until the user picks in the drop-down; then the pick (none for "None").
    std::optional<std::optional<nlohmann::ordered_json>> chosenProject_;
    bool createNew_ = false;
    QString repoName_;
    QString search_;
    std::optional<QString> projectsErrorText_;
    GitHubSignInNotice signInNotice_;
    PlanningRepoListModel repoModel_{this};
    std::vector<Subscription> subscriptions_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
