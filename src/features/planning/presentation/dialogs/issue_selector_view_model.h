#pragma once
// The view model of the issue selector: the workspace's repositories to choose from, the open
// issues of the chosen one filtered by the search text, and the story points of the planning
// repository's GitHub Project as chips. Picking an issue hands a SelectedIssue to whoever opened
// the selector; issues already in either list of the milestone cannot be picked.

#include "core/network/github_operation_types.h"
#include "core/network/github_sign_in.h"
#include "features/planning/presentation/dialogs/selected_issue.h"
#include "features/workspace/domain/workspace.h"
#include "platform/providers/async_value.h"
#include "platform/providers/container.h"
#include "platform/ui/keyed_list_model.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace kestrune {

class IssueSelectorViewModel;

// The filtered issues of the selector, one row each, changed by issue number as the search narrows
// or widens, so the rows that stay keep their place under the pointer.
class IssueSelectorListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

public:
    enum Role { TitleRole = Qt::UserRole + 1, NumberTextRole, ChipTextRole, ChipKindRole, SelectedRole };

    explicit IssueSelectorListModel(IssueSelectorViewModel& owner);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const std::vector<nlohmann::ordered_json>& rows);
    // The project's points began or ended loading: every row's chip changes.
    void pointsChanged();
    const QList<nlohmann::ordered_json>& rows() const { return rows_; }

private:
    QVariant valueOf(const nlohmann::ordered_json& issue, int role) const;

    IssueSelectorViewModel& owner_;
    QList<nlohmann::ordered_json> rows_;
};

class IssueSelectorViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // Its two state enumerations share value names: QML reads them by enumeration.
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(QString title READ title CONSTANT)
    // What stands in the repository choice's place.
    Q_PROPERTY(RepositoriesState repositoriesState READ repositoriesState NOTIFY repositoriesChanged)
    Q_PROPERTY(QString repositoriesErrorText READ repositoriesErrorText NOTIFY repositoriesChanged)
    Q_PROPERTY(QStringList repositoryNames READ repositoryNames NOTIFY repositoriesChanged)
    Q_PROPERTY(QString selectedRepository READ selectedRepository NOTIFY selectedRepositoryChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // What the issue area shows.
    Q_PROPERTY(IssuesState issuesState READ issuesState NOTIFY issuesChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY issuesChanged)
    // Why the issues did not load, in plain words under "Error loading issues".
    Q_PROPERTY(QString errorReason READ errorReason NOTIFY issuesChanged)
    Q_PROPERTY(bool pointsLoading READ pointsLoading NOTIFY pointsChanged)
    Q_PROPERTY(kestrune::IssueSelectorListModel* issues READ issueModel CONSTANT)
    // Shown in the issue area (state SignIn) when listing the issues needs a GitHub sign-in.
    Q_PROPERTY(kestrune::GitHubSignInNotice* signInNotice READ signInNotice CONSTANT)

public:
    enum class RepositoriesState { Loading, Error, Empty, Ready };
    Q_ENUM(RepositoriesState)

    // None: no repository chosen.
    enum class IssuesState { None, Loading, SignIn, Error, Empty, List };
    Q_ENUM(IssuesState)

    using Picked = std::function<void(const SelectedIssue&)>;

    // Starts loading the project points at once.
    IssueSelectorViewModel(ProviderContainer& container, QString title, QList<SelectedIssue> alreadySelected,
                           Picked onPicked, QObject* parent = nullptr);

    QString title() const { return title_; }
    RepositoriesState repositoriesState() const;
    QString repositoriesErrorText() const;
    QStringList repositoryNames() const;
    QString selectedRepository() const { return selectedRepository_.value_or(QString()); }
    QString search() const { return search_; }
    void setSearch(const QString& search);
    IssuesState issuesState() const;
    GitHubSignInNotice* signInNotice() { return &signInNotice_; }
    // What "Sign in to GitHub" does after the selector is done (the milestone dialog closes too);
    // without one it leaves demo mode itself.
    void setSignIn(std::function<void()> signIn) { signIn_ = std::move(signIn); }
    QString emptyText() const;
    bool pointsLoading() const { return pointsLoading_; }
    bool issuesLoading() const { return issuesLoading_; }
    std::optional<QString> errorText() const { return errorText_; }
    QString errorReason() const { return errorText_ ? errorReason_ : QString(); }
    IssueSelectorListModel* issueModel() { return &model_; }
    IssueSelectorListModel& model() { return model_; }

    // The chip of an issue of the selected repository: its points, or none.
    std::optional<int> pointsForIssue(qint64 number) const;
    bool isAlreadySelected(qint64 number) const;

    Q_INVOKABLE void chooseRepository(const QString& fullName);
    Q_INVOKABLE void retry();
    // Does nothing for an issue already selected.
    Q_INVOKABLE void pick(int row);
    Q_INVOKABLE void cancel();

signals:
    void repositoriesChanged();
    void selectedRepositoryChanged();
    void searchChanged();
    void issuesChanged();
    void pointsChanged();
    // The selector is done, with or without a pick.
    void finished();

private:
    QCoro::Task<> _loadIssues(QString fullName);
    QCoro::Task<> _loadProjectPoints();
    void _refilter();

    ProviderContainer& container_;
    QString title_;
    QList<SelectedIssue> alreadySelected_;
    Picked onPicked_;
    AsyncValue<QList<RepositoryEntity>> repositories_ = AsyncValue<QList<RepositoryEntity>>::loading();
    Subscription repositoriesSubscription_;
    std::optional<QString> selectedRepository_;
    std::optional<std::vector<nlohmann::ordered_json>> loadedIssues_;
    StoryPointsMap projectPoints_;
    bool issuesLoading_ = false;
    bool pointsLoading_ = false;
    std::optional<QString> errorText_;
    QString errorReason_;
    QString search_;
    quint64 loadGeneration_ = 0;  // a load that is not the latest one is dropped
    bool done_ = false;
    IssueSelectorListModel model_;
    std::function<void()> signIn_;
    GitHubSignInNotice signInNotice_;
};

}  // namespace kestrune
