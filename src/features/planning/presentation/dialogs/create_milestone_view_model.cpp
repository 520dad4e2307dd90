#include "features/planning/presentation/dialogs/create_milestone_view_model.h"

#include "core/network/github_client.h"
#include "features/planning/presentation/dialogs/milestone_body.h"
#include "features/planning/presentation/planning_providers.h"
#include "platform/async/task.h"
#include "platform/base/app_exception.h"
#include "platform/ui/message_bar.h"

#include <QPointer>

namespace kestrune {

CreateMilestoneViewModel::CreateMilestoneViewModel(ProviderContainer& container, StartPlanningSync startSync,
                                                   QObject* parent)
    : MilestoneFormViewModel(container, std::move(startSync), parent)
{
    repositorySubscription_ =
        container_.listen(planningRepoInfoProvider, [this](const std::optional<PlanningRepoInfo>& info) {
            repository_ = info;
            emit repositoryChanged();
        });
    repository_ = container_.read(planningRepoInfoProvider);
}

CreateMilestoneViewModel::CreateMilestoneViewModel(ProviderContainer& container, QObject* parent)
    : CreateMilestoneViewModel(container, planningSyncStarter(container), parent)
{
}

QObject* CreateMilestoneViewModel::selectCommitDate()
{
    const QDate today = _today();
    return _openPicker(QStringLiteral("Select Commit Date"), today, today.addDays(730),
                       commitDate().value_or(today.addDays(14)), [this](QDate date) { setCommitDate(date); });
}

QObject* CreateMilestoneViewModel::selectTargetDate()
{
    const QDate today = _today();
    return _openPicker(QStringLiteral("Select Target Date (Optional)"), today, today.addDays(730),
                       targetDate().value_or(commitDate().value_or(today.addDays(21))),
                       [this](QDate date) { setTargetDate(date); });
}

QString CreateMilestoneViewModel::buildMilestoneBody() const
{
    return kestrune::buildMilestoneBody({
        .commitDate = commitDate(),
        .targetDate = targetDate(),
        .owner = owner(),
        .must = mustIssues(),
        .stretch = stretchIssues(),
    });
}

void CreateMilestoneViewModel::create()
{
    async::startDetached(createMilestone(), QStringLiteral("[Create Milestone] create"));
}

void CreateMilestoneViewModel::_setLoading(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    picker().setEnabled(!loading);
    emit loadingChanged();
}

QCoro::Task<> CreateMilestoneViewModel::createMilestone()
{
    if (loading_)
        co_return;
    // Without a planning repository there is no form to validate, and nothing is sent.
    if (!repositoryConfigured() || !_validate())
        co_return;
    _setLoading(true);
    _setError(std::nullopt);

    // What the request needs is taken now: the dialog may be closed while it runs.
    QPointer<CreateMilestoneViewModel> alive(this);
    ProviderContainer& container = container_;
    const StartPlanningSync startSync = startSync_;
    std::exception_ptr failure;
    try {
        const std::optional<PlanningRepoInfo> info = container.read(planningRepoInfoProvider);
        if (!info)
            throw AppException(QStringLiteral("Planning repository not configured. Go to Settings to configure."));
        const QString body = buildMilestoneBody();
        std::shared_ptr<GitHubClient> github = container.read(githubClientProvider);
        QStringList labels;
        labels.append(QStringLiteral("pm:milestone"));
        co_await github->createIssue(info->owner(), info->repo(), title().trimmed(), body, std::move(labels));
        if (startSync)
            startSync();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        _setLoading(false);
        _setFailure(failure);
        co_return;
    }
    emit finished(true);
    container.read(ui::messageBarProvider)->show(QStringLiteral("Milestone created successfully"));
}

}  // namespace kestrune
