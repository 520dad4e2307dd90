/*
 * Drives the choice of one open GitHub issue: a repository, its issues narrowed by a search, then
 * a pick handed back through a callback. Two coroutines fill the state, one with the chosen
 * repository's issues and one with the project's story points, and either may finish first or
 * after the selector is gone. _refilter derives the rows from the loaded issues, while chips and
 * selection marks are computed on demand from the view model, so newly loaded points must be
 * announced to the list model separately. pick and cancel share one flag that ends the selector.
 */
#include "features/planning/presentation/dialogs/issue_selector_view_model.h"

#include "core/network/failure_text.h"
#include "core/network/github_client.h"
#include "features/planning/presentation/dialogs/issue_picker_text.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/log.h"

#include <QPointer>

namespace kestrune {

IssueSelectorListModel::IssueSelectorListModel(IssueSelectorViewModel& owner) : owner_(owner) {}

int IssueSelectorListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant IssueSelectorListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    return valueOf(rows_.at(index.row()), role);
}

// Serves both data() and the row update in setRows. Only title and number come from the issue
// itself; the chip and the selection mark are looked up in the owner for the repository selected
// at that moment.
QVariant IssueSelectorListModel::valueOf(const nlohmann::ordered_json& issue, int role) const
{
    const qint64 number = issueNumberOf(issue);
    const std::optional<int> points = owner_.pointsForIssue(number);
    switch (role) {
    case TitleRole: return issueRowTitle(issueTitleOf(issue), number);
    case NumberTextRole: return QStringLiteral("#") + QString::number(number);
    case ChipTextRole:
        if (points)
            return QString::number(*points) + QStringLiteral(" pts");
        return owner_.pointsLoading() ? QString() : QStringLiteral("no estimate");
    // "points", "none" or "" (no chip while the points load).
    case ChipKindRole:
        if (points)
            return QStringLiteral("points");
        return owner_.pointsLoading() ? QString() : QStringLiteral("none");
    case SelectedRole: return owner_.isAlreadySelected(number);
    default: return {};
    }
}

QHash<int, QByteArray> IssueSelectorListModel::roleNames() const
{
    return {{TitleRole, "title"},
            {NumberTextRole, "numberText"},
            {ChipTextRole, "chipText"},
            {ChipKindRole, "chipKind"},
            {SelectedRole, "alreadySelected"}};
}

void IssueSelectorListModel::setRows(const std::vector<nlohmann::ordered_json>& rows)
{
    const QList<nlohmann::ordered_json> issues(rows.begin(), rows.end());
    updateItems(
        rows_, issues, [](const nlohmann::ordered_json& issue) { return issueNumberOf(issue); },
        [this](const nlohmann::ordered_json& issue, int role) { return valueOf(issue, role); });
}

// Limited to the two chip roles, the only ones that depend on the points. An empty list has no
// first and last row to name, so nothing is emitted for it.
void IssueSelectorListModel::pointsChanged()
{
    if (!rows_.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), {ChipTextRole, ChipKindRole});
}

IssueSelectorViewModel::IssueSelectorViewModel(ProviderContainer& container, QString title,
                                               QList<SelectedIssue> alreadySelected, Picked onPicked, QObject* parent)
    : QObject(parent),
      container_(container),
      title_(std::move(title)),
      alreadySelected_(std::move(alreadySelected)),
      onPicked_(std::move(onPicked)),
      model_(*this),
      signInNotice_([this] {
          // Copied to locals first: cancel() emits finished, on which whoever opened the selector
          // may dispose of it, so no member is touched afterwards. The selector closes before the
          // sign-in starts.
          ProviderContainer& container = container_;
          const std::function<void()> signIn = signIn_;
          cancel();
          if (signIn)
              signIn();
          else
              leaveDemoToSignIn(container);
      })
{
    repositoriesSubscription_ =
        container_.listen(workspaceRepositoriesProvider, [this](const AsyncValue<QList<RepositoryEntity>>& value) {
            repositories_ = value;
            emit repositoriesChanged();
        });
    // The value present at opening is fetched directly and needs no signal, as nobody can be
    // connected to this object before its constructor ends.
    repositories_ = container_.read(workspaceRepositoriesProvider);
    async::startDetached(_loadProjectPoints(), QStringLiteral("[Issue Picker] project points"));
}

IssueSelectorViewModel::RepositoriesState IssueSelectorViewModel::repositoriesState() const
{
    // The error is tested before the data, so it wins should the value hold both.
    if (repositories_.hasError())
        return RepositoriesState::Error;
    if (!repositories_.hasData())
        return RepositoriesState::Loading;
    return repositories_.requireValue().isEmpty() ? RepositoriesState::Empty : RepositoriesState::Ready;
}

QString IssueSelectorViewModel::repositoriesErrorText() const
{
    if (!repositories_.hasError())
        return {};
    return QStringLiteral("Error loading repos: ") + failureSummary(repositories_.error());
}

QStringList IssueSelectorViewModel::repositoryNames() const
{
    QStringList names;
    if (repositories_.hasData()) {
        for (const RepositoryEntity& repository : repositories_.requireValue())
            names.append(repository.fullName());
    }
    return names;
}

void IssueSelectorViewModel::setSearch(const QString& search)
{
    if (search == search_)
        return;
    search_ = search;
    emit searchChanged();
    _refilter();
}

// The order of the tests decides what is shown: a running load hides the outcome of the previous
// one, and the sign-in notice goes before the plain error. Empty covers both a repository without
// issues and a search without matches; emptyText tells them apart.
IssueSelectorViewModel::IssuesState IssueSelectorViewModel::issuesState() const
{
    if (!selectedRepository_)
        return IssuesState::None;
    if (issuesLoading_)
        return IssuesState::Loading;
    if (signInNotice_.shown())
        return IssuesState::SignIn;
    if (errorText_)
        return IssuesState::Error;
    return model_.rows().empty() ? IssuesState::Empty : IssuesState::List;
}

QString IssueSelectorViewModel::emptyText() const
{
    return search_.isEmpty() ? QStringLiteral("No open issues in this repository")
                             : QStringLiteral("No issues match your search");
}

std::optional<int> IssueSelectorViewModel::pointsForIssue(qint64 number) const
{
    if (!selectedRepository_)
        return std::nullopt;
    // The keys have the form "owner/repo#12", so equal issue numbers in different repositories do
    // not share points.
    const auto it = projectPoints_.find(*selectedRepository_ + QLatin1Char('#') + QString::number(number));
    if (it == projectPoints_.end())
        return std::nullopt;
    return it->second;
}

// Compares against the list taken when the selector was opened. Owner and repository come from
// splitting the full name at "/"; a name without one matches nothing, and pick refuses it too.
bool IssueSelectorViewModel::isAlreadySelected(qint64 number) const
{
    if (!selectedRepository_)
        return false;
    const QStringList parts = selectedRepository_->split(QLatin1Char('/'));
    if (parts.size() < 2)
        return false;
    for (const SelectedIssue& issue : alreadySelected_) {
        if (issue.owner() == parts.at(0) && issue.repo() == parts.at(1) && issue.number() == number)
            return true;
    }
    return false;
}

// Choosing the same repository again also loads its issues anew.
void IssueSelectorViewModel::chooseRepository(const QString& fullName)
{
    selectedRepository_ = fullName;
    emit selectedRepositoryChanged();
    async::startDetached(_loadIssues(fullName), QStringLiteral("[Issue Picker] issues"));
}

void IssueSelectorViewModel::retry()
{
    if (selectedRepository_)
        async::startDetached(_loadIssues(*selectedRepository_), QStringLiteral("[Issue Picker] issues"));
}

void IssueSelectorViewModel::pick(int row)
{
    if (done_ || !selectedRepository_ || row < 0 || row >= model_.rows().size())
        return;
    const nlohmann::ordered_json& issue = model_.rows().at(row);
    const qint64 number = issueNumberOf(issue);
    const QStringList parts = selectedRepository_->split(QLatin1Char('/'));
    if (isAlreadySelected(number) || parts.size() < 2)
        return;
    // While the project points are still loading, or when the project has none for this issue, it
    // is handed over without points.
    std::optional<qint64> points;
    if (const std::optional<int> project = pointsForIssue(number))
        points = *project;
    // Set before the callback, so that a pick or cancel arriving from within it does nothing and
    // finished is emitted once. The callback runs before finished, so the issue is delivered
    // before the selector is disposed of.
    done_ = true;
    if (onPicked_)
        onPicked_(SelectedIssue(parts.at(0), parts.at(1), number, issueTitleOf(issue), points));
    emit finished();
}

void IssueSelectorViewModel::cancel()
{
    if (done_)
        return;
    done_ = true;
    emit finished();
}

// Also the one place that emits issuesChanged, which is why _loadIssues calls it after altering
// the loading and error state, even when the rows stay empty.
void IssueSelectorViewModel::_refilter()
{
    model_.setRows(loadedIssues_ ? filteredIssues(*loadedIssues_, search_) : std::vector<nlohmann::ordered_json>());
    emit issuesChanged();
}

// The name is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the co_await.
QCoro::Task<> IssueSelectorViewModel::_loadIssues(QString fullName)
{
    // Numbers this load so a late answer can be recognised: if repository A starts load 1 and B
    // then starts load 2, A's answer finds 2 in the member and is dropped, whichever arrives
    // first.
    const quint64 generation = ++loadGeneration_;
    issuesLoading_ = true;
    errorText_.reset();
    signInNotice_.hide();
    // Emptying the rows at once keeps the old repository's issues from being shown, or picked,
    // under the new repository's name.
    loadedIssues_.reset();
    _refilter();
    QPointer<IssueSelectorViewModel> alive(this);
    std::optional<GitHubJsonList> issues;
    std::exception_ptr failure;
    try {
        const QStringList parts = fullName.split(QLatin1Char('/'));
        // Thrown inside the try, so a malformed name ends up in the same error state as a failed
        // request.
        if (parts.size() < 2)
            throw std::runtime_error(("Invalid repository name: " + fullName).toStdString());
        std::shared_ptr<GitHubClient> github = container_.read(githubClientProvider);
        issues = co_await github->getOpenIssues(parts.at(0), parts.at(1));
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed meanwhile, or another repository chosen since: this answer belongs to nobody.
    if (!alive || generation != loadGeneration_)
        co_return;
    issuesLoading_ = false;
    if (failure) {
        // A failure the sign-in notice takes on leaves errorText_ unset, so issuesState reports
        // SignIn. Otherwise the full description goes to the log and the summary to errorReason.
        if (!signInNotice_.showFor(failure)) {
            errorText_ = async::describe(failure);
            errorReason_ = failureSummary(failure);
            log::console(QStringLiteral("[Issue Picker] Issues not loaded: ") + *errorText_);
        }
    } else
        loadedIssues_ = std::move(*issues);
    _refilter();
}

QCoro::Task<> IssueSelectorViewModel::_loadProjectPoints()
{
    const std::optional<PlanningRepositoryEntity> repository =
        currentPlanningRepository(container_.read(planningRepositoryEntityProvider));
    // Without a project nothing is requested and pointsLoading_ stays false, so the chips read "no
    // estimate" from the start.
    if (!repository || !repository->projectId() || repository->projectId()->isEmpty())
        co_return;
    pointsLoading_ = true;
    // Two announcements are needed: the signal updates the pointsLoading property, the model's
    // call updates the chips of rows already shown.
    emit pointsChanged();
    model_.pointsChanged();
    QPointer<IssueSelectorViewModel> alive(this);
    std::optional<StoryPointsMap> points;
    try {
        std::shared_ptr<GitHubClient> github = container_.read(githubClientProvider);
        points = co_await github->getProjectItemsWithPoints(*repository->projectId());
    } catch (...) {
        // The chips then say "no estimate"; the failure itself is not shown, only logged.
        log::console(QStringLiteral("[Issue Picker] Project points not loaded: ")
                     + async::describe(std::current_exception()));
    }
    if (!alive)
        co_return;
    pointsLoading_ = false;
    // After a failure the map stays as it was, but the loading flag is cleared all the same, so
    // the chips do not stay blank.
    if (points)
        projectPoints_ = std::move(*points);
    emit pointsChanged();
    model_.pointsChanged();
}

}  // namespace kestrune
