/*
 * Creates a milestone issue on GitHub after looking for an open one with the same title, so that a
 * repeated request makes no duplicate. createMilestone runs as a coroutine: it copies what it
 * needs, looks up, creates if nothing was found and starts the sync. An exception on the way is
 * kept and handed to _finishSave, provided the dialog still exists.
 */
#include "features/planning/presentation/dialogs/create_milestone_view_model.h"

#include "core/network/github_client.h"
#include "features/planning/presentation/dialogs/milestone_body.h"
#include "features/planning/presentation/planning_providers.h"
#include "platform/async/task.h"
#include "platform/base/app_exception.h"

#include <QPointer>

namespace kestrune {

namespace {

// What an earlier create of the same milestone left: an open milestone issue of that title. Its
// answer may never have come (the application was closed, the connection dropped) although
// GitHub made the issue.
struct EarlierIssue {
    qint64 number = 0;
    QString body;
};

// Returns the first match in list order, by exact, case-sensitive title. A missing or non-string
// field reads as empty, so an issue without a state is passed over as not open.
std::optional<EarlierIssue> openMilestoneTitled(const GitHubJsonList& issues, const QString& title)
{
    for (const nlohmann::ordered_json& issue : issues) {
        if (!issue.is_object())
            continue;
        const auto text = [&](const char* key) {
            const auto it = issue.find(key);
            return it != issue.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
        };
        if (text("state") != QLatin1String("open") || text("title") != title)
            continue;
        const auto number = issue.find("number");
        // An issue without an integer number still counts as a match, with 0 for its number, since
        // the number serves only the error message.
        return EarlierIssue{number != issue.end() && number->is_number_integer() ? number->get<qint64>() : 0,
                            text("body")};
    }
    return std::nullopt;
}

}  // namespace

CreateMilestoneViewModel::CreateMilestoneViewModel(ProviderContainer& container, StartPlanningSync startSync,
                                                   QObject* parent)
    : MilestoneFormViewModel(container, std::move(startSync), parent)
{
    repositorySubscription_ =
        container_.listen(planningRepoInfoProvider, [this](const std::optional<PlanningRepoInfo>& info) {
            repository_ = info;
            emit repositoryChanged();
        });
    // The listener above serves later changes; this read gives repository_ its value before the
    // constructor returns, without a signal.
    repository_ = container_.read(planningRepoInfoProvider);
}

CreateMilestoneViewModel::CreateMilestoneViewModel(ProviderContainer& container, QObject* parent)
    : CreateMilestoneViewModel(container, planningSyncStarter(container), parent)
{
}

ui::DatePicker* CreateMilestoneViewModel::selectCommitDate()
{
    // Read once, so the range and the default of 14 days ahead count from the same day even if
    // midnight passes in between.
    const QDate today = _today();
    return _openPicker(QStringLiteral("Select Commit Date"), today, today.addDays(730),
                       commitDate().value_or(today.addDays(14)), [this](QDate date) { setCommitDate(date); });
}

ui::DatePicker* CreateMilestoneViewModel::selectTargetDate()
{
    const QDate today = _today();
    // Falls back from the target date to the commit date, then to 21 days from today: with a
    // commit date 10 days ahead and no target, the picker is given the commit date.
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
    // Returns without waiting; the outcome reaches the user through _finishSave.
    async::startDetached(createMilestone(), QStringLiteral("[Create Milestone] create"));
}

void CreateMilestoneViewModel::_setBusy(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    // Both conditions are needed: the end of a save must not enable the picker again for a user
    // who is signed out.
    picker().setEnabled(!loading && !signedOut());
    emit loadingChanged();
}

QCoro::Task<> CreateMilestoneViewModel::createMilestone()
{
    // Without a planning repository there is no form to validate, and nothing is sent.
    if (!repositoryConfigured() || !_beginSave())
        co_return;

    // What the request needs is taken now: the dialog may be closed while it runs.
    QPointer<CreateMilestoneViewModel> alive(this);
    // Past the first co_await this object may be gone, so the code there uses these locals and
    // touches no member until alive is checked. The container is held by reference and has to
    // outlive the task.
    ProviderContainer& container = container_;
    const StartPlanningSync startSync = startSync_;
    std::exception_ptr failure;
    try {
        const PlanningRepoInfo info = configuredPlanningRepository(container);
        const QString body = buildMilestoneBody();
        std::shared_ptr<GitHubClient> github = container.read(githubClientProvider);
        const QString issueTitle = title().trimmed();
        // Never a second issue for one milestone: the same request made before is taken as made,
        // and another milestone of that title is not repeated.
        const GitHubJsonList existing = co_await github->getIssuesByLabel(info.owner(), info.repo());
        if (const std::optional<EarlierIssue> earlier = openMilestoneTitled(existing, issueTitle)) {
            // With issue 41 open under this title, an equal body goes straight on to the sync and
            // the success message, while a different one throws and names #41. The bodies are
            // compared exactly, so one edited on GitHub since then counts as different.
            if (earlier->body != body)
                throw AppException(QStringLiteral("A milestone titled \"%1\" already exists as issue #%2; "
                                                  "choose another title or edit that milestone")
                                       .arg(issueTitle, QString::number(earlier->number)));
        } else {
            QStringList labels;
            labels.append(QStringLiteral("pm:milestone"));
            co_await github->createIssue(info.owner(), info.repo(), issueTitle, body, std::move(labels));
        }
        // An empty callback is allowed and means no sync.
        if (startSync)
            startSync();
    } catch (...) {
        // Kept rather than reported here, so success and failure share the one check of alive
        // below.
        failure = std::current_exception();
    }
    if (alive)
        _finishSave(failure, QStringLiteral("Milestone created successfully"));
}

}  // namespace kestrune
