#include "states.h"

#include "core/auth/token_storage.h"
#include "core/network/github_client.h"
#include "features/planning/presentation/dialogs/create_milestone_view_model.h"
#include "features/planning/presentation/dialogs/edit_milestone_view_model.h"
#include "features/planning/presentation/dialogs/issue_selector_view_model.h"
#include "features/planning/presentation/dialogs/show_milestone_dialogs.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/http/http_client.h"
#include "platform/http/http_interceptor.h"
#include "platform/async/task.h"
#include "platform/base/clock.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/ui/message_bar.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQuickItem>

namespace kestrune::screenshot {

namespace {

std::vector<ProviderOverride> signedIn()
{
    auto store = std::make_shared<MemorySecureStore>();
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), QStringLiteral("screenshot-token")));
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubUserKey), QStringLiteral("octocat")));
    std::vector<ProviderOverride> overrides;
    overrides.push_back(secureStoreProvider.overrideWithValue(store));
    return overrides;
}

std::vector<ProviderOverride> signedOut()
{
    std::vector<ProviderOverride> overrides;
    overrides.push_back(secureStoreProvider.overrideWithValue(std::make_shared<MemorySecureStore>()));
    return overrides;
}

// Waits (running the event loop) until the stored token has been read and the router is the
// signed-in one.
void untilAt(AppRuntime& runtime, const QString& location)
{
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !(runtime.app->router() && runtime.app->router()->location() == location))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void go(AppRuntime& runtime, const QString& location)
{
    untilAt(runtime, QStringLiteral("/"));
    runtime.app->router()->go(location);
}


// GitHub as the milestone dialogs' states need it: a few open issues of acme/api, every other
// request refused. No network is touched.
class CannedGitHub : public HttpInterceptor {
public:
    QCoro::Task<HttpStep> onRequest(HttpRequest& request) override
    {
        HttpResponse response;
        response.request = request;
        response.url = request.url();
        if (request.method == QStringLiteral("GET") && request.path == QStringLiteral("/repos/acme/api/issues")) {
            response.status = 200;
            response.data = nlohmann::ordered_json::array({
                {{"number", 112}, {"title", "Search across all repositories"}},
                {{"number", 12}, {"title", "Sign in with GitHub"}},
                {{"number", 57}, {"title", "Export the milestone report as PDF"}},
                {{"number", 64}, {"title", "Keyboard shortcuts for the cockpit"}},
            });
            co_return HttpStep::resolve(std::move(response));
        }
        response.status = 404;
        co_return HttpStep::reject(HttpError(HttpError::Kind::BadResponse, request, response,
                                             QStringLiteral("Not served in screenshots")));
    }
};

RepositoryEntity screenshotRepository(const QString& fullName)
{
    return RepositoryEntity({
        .id = fullName,
        .workspaceId = "w1",
        .githubId = 1,
        .name = fullName.section('/', 1),
        .fullName = fullName,
        .url = "https://github.com/" + fullName,
        .defaultBranch = "main",
        .syncStatus = SyncStatus::synced,
        .lastParsedAt = std::nullopt,
        .rawMetadata = std::nullopt,
    });
}

std::vector<ProviderOverride> planning()
{
    std::vector<ProviderOverride> overrides = signedIn();
    auto http = std::make_shared<HttpClient>();
    http->addInterceptor(std::make_shared<CannedGitHub>());
    overrides.push_back(githubClientProvider.overrideWithValue(
        std::make_shared<GitHubClient>(std::move(http), QStringLiteral("https://github.invalid/graphql"))));
    overrides.push_back(planningRepoInfoProvider.overrideWithValue(
        std::optional<PlanningRepoInfo>(PlanningRepoInfo({.owner = "acme", .repo = "plan"}))));
    overrides.push_back(workspaceRepositoriesProvider.overrideWith([](Ref&) {
        return singleValueStream(QList<RepositoryEntity>{screenshotRepository("acme/api"),
                                                         screenshotRepository("acme/web")});
    }));
    return overrides;
}

void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// Presses a button of the window as a click would (its onClicked runs).
void press(AppRuntime& runtime, const QString& name)
{
    if (QQuickItem* item = findItem(runtime.window()->contentItem(), name))
        QMetaObject::invokeMethod(item, "clicked");
    settle(400);
}

CreateMilestoneViewModel* createDialog(AppRuntime& runtime)
{
    untilAt(runtime, QStringLiteral("/"));
    runtime.app->router()->go(QStringLiteral("/planning"));
    settle(300);
    CreateMilestoneViewModel* vm = showCreateMilestoneDialog(runtime.window(), *runtime.container);
    if (!vm)
        return nullptr;
    vm->setTitle(QStringLiteral("v1.0 Release"));
    vm->setOwner(QStringLiteral("octocat"));
    vm->setCommitDate(clock::now().date().addDays(14));
    vm->setMustIssues({SelectedIssue("acme", "api", 12, "Sign in with GitHub", 5),
                       SelectedIssue("acme", "api", 57, "Export the milestone report as PDF", 3)});
    vm->setStretchIssues({SelectedIssue("acme", "web", 8, "Dark mode for the settings page")});
    settle(400);
    return vm;
}

void editDialog(AppRuntime& runtime)
{
    untilAt(runtime, QStringLiteral("/"));
    runtime.app->router()->go(QStringLiteral("/planning"));
    settle(300);
    const QDate today = clock::now().date();
    const auto reference = [](const char* id, IssueReferenceSection section, const char* repo, qint64 number,
                              const char* title, std::optional<qint64> points) {
        return IssueReferenceEntity({
            .id = id,
            .milestoneId = "m1",
            .section = section,
            .repoOwner = "acme",
            .repoName = repo,
            .issueNumber = number,
            .state = IssueState::open,
            .title = QString::fromUtf8(title),
            .storyPoints = points,
            .isBlocked = false,
        });
    };
    const MilestoneEntity milestone({
        .id = QStringLiteral("m1"),
        .planningRepoId = QStringLiteral("p1"),
        .issueNumber = 7,
        .title = QStringLiteral("Public beta"),
        .description = QStringLiteral("Open the cockpit to the first hundred teams"),
        .manualStartDate = today.addDays(-10).startOfDay(),
        .commitDate = today.addDays(30).startOfDay(),
        .targetDate = std::nullopt,
        .owner = QStringLiteral("octocat"),
        .state = MilestoneState::active,
        .parseWarnings = QList<ParseWarning>(),
        .issueReferences = QList<IssueReferenceEntity>{reference("r1", IssueReferenceSection::must, "api", 12, "Sign in with GitHub", 5),
                            reference("r2", IssueReferenceSection::stretch, "web", 8, "Dark mode", std::nullopt)},
        .slippageRisks = QList<SlippageRiskEntity>(),
        .initialMustCount = 0,
        .initialMustPoints = 0,
        .baselineCapturedAt = std::nullopt,
    });
    showEditMilestoneDialog(runtime.window(), *runtime.container, milestone);
    settle(500);
}

}  // namespace

const std::vector<State>& states()
{
    static const std::vector<State> all{
        {QStringLiteral("shell"), signedIn, [](AppRuntime& r) { untilAt(r, QStringLiteral("/")); }},
        {QStringLiteral("milestones"), signedIn, [](AppRuntime& r) { go(r, QStringLiteral("/planning")); }},
        {QStringLiteral("not-found"), signedIn, [](AppRuntime& r) { go(r, QStringLiteral("/nope")); }},
        {QStringLiteral("onboarding"), signedOut, [](AppRuntime& r) { untilAt(r, QStringLiteral("/onboarding")); }},
        {QStringLiteral("message"), signedIn,
         [](AppRuntime& r) {
             untilAt(r, QStringLiteral("/"));
             r.messages->show(QStringLiteral("Workspace synced"));
         }},
        {QStringLiteral("create-milestone"), planning, [](AppRuntime& r) { createDialog(r); }},
        {QStringLiteral("create-milestone-date"), planning,
         [](AppRuntime& r) {
             if (createDialog(r))
                 press(r, QStringLiteral("createMilestone.commitDate"));
         }},
        {QStringLiteral("issue-selector"), planning,
         [](AppRuntime& r) {
             CreateMilestoneViewModel* vm = createDialog(r);
             if (!vm)
                 return;
             press(r, QStringLiteral("createMilestone.issues.must.add"));
             const auto selectors = vm->picker().findChildren<IssueSelectorViewModel*>();
             if (!selectors.isEmpty())
                 selectors.first()->chooseRepository(QStringLiteral("acme/api"));
             settle(500);
         }},
        {QStringLiteral("edit-milestone"), planning, [](AppRuntime& r) { editDialog(r); }},
    };
    return all;
}

const State* find(const QString& name)
{
    for (const auto& state : states())
        if (state.name == name)
            return &state;
    return nullptr;
}

}  // namespace kestrune::screenshot
