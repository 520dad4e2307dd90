#include "states.h"

#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "core/network/api_http_client.h"
#include "core/network/failure_text.h"
#include "core/network/github_client.h"
#include "features/auth/presentation/sign_in_flow.h"
#include "features/capacity/presentation/capacity_settings_view_model.h"
#include "features/capacity/presentation/team_tab_view_model.h"
#include "features/cockpit/presentation/milestone_focus_view_model.h"
#include "features/database_problem/presentation/database_problem_view_model.h"
#include "features/demo/data/demo_data_generator.h"
#include "features/demo/data/demo_seeds.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/planning/data/planning_data_repository_provider.h"
#include "features/planning/presentation/capacity_providers.h"
#include "features/planning/presentation/detail/milestone_detail_view_model.h"
#include "features/planning/presentation/dialogs/create_milestone_view_model.h"
#include "features/planning/presentation/dialogs/edit_milestone_view_model.h"
#include "features/planning/presentation/dialogs/issue_selector_view_model.h"
#include "features/planning/presentation/dialogs/show_milestone_dialogs.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/planning/presentation/screens/milestone_list_view_model.h"
#include "features/planning/presentation/widgets/milestone_progress_tile_view_model.h"
#include "features/productboard/data/productboard_sync_service.h"
#include "features/productboard/presentation/push_to_productboard_view_model.h"
#include "features/productboard/presentation/show_push_to_productboard_dialog.h"
#include "features/scoring/data/scoring_service.h"
#include "features/settings/data/local_data_record.h"
#include "features/sync/presentation/repository_sync_failures.h"
#include "features/sync/presentation/sync_notifier.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/presentation/workspace_controller.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "features/workspace/presentation/workspace_setup_view_model.h"
#include "platform/async/task.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/http/http_client.h"
#include "platform/http/http_interceptor.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/ui/message_bar.h"
#include <QCoroTimer>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace kestrune::screenshot {

namespace {

// The token and login of an earlier run in `store`, the keychain of the run.
std::vector<ProviderOverride> signedInOn(std::shared_ptr<MemorySecureStore> store)
{
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), QStringLiteral("screenshot-token")));
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubUserKey), QStringLiteral("octocat")));
    std::vector<ProviderOverride> overrides;
    overrides.push_back(secureStoreProvider.overrideWithValue(std::move(store)));
    return overrides;
}

std::vector<ProviderOverride> signedIn()
{
    return signedInOn(std::make_shared<MemorySecureStore>());
}

// Demo mode: the demo marker and "Demo User" in the keychain.
std::vector<ProviderOverride> signedInAsDemo()
{
    auto store = std::make_shared<MemorySecureStore>();
    async::waitFor(
        store->write(QString::fromLatin1(TokenStorage::githubTokenKey), QString::fromLatin1(AuthNotifier::demoToken)));
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubUserKey), QStringLiteral("Demo User")));
    std::vector<ProviderOverride> overrides;
    overrides.push_back(secureStoreProvider.overrideWithValue(store));
    return overrides;
}

// A keyring that is locked at start and stays so (its unlock prompt dismissed), over the token and
// login of an earlier run; with `disconnecting`, that run began a Disconnect it did not finish.
std::vector<ProviderOverride> lockedKeyring(bool disconnecting = false)
{
    auto store = std::make_shared<MemorySecureStore>();
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), QStringLiteral("screenshot-token")));
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubUserKey), QStringLiteral("octocat")));
    store->setCondition(MemorySecureStore::Condition::locked);
    store->setUnlockAnswered(false);
    writeLocalDataRecord(LocalDataRecord{.owner = QStringLiteral("octocat"), .disconnecting = disconnecting});
    std::vector<ProviderOverride> overrides;
    overrides.push_back(secureStoreProvider.overrideWithValue(store));
    return overrides;
}

// A keychain whose calls, once showPrompt() is called, wait on the unlock prompt they opened.
class PromptingKeychain : public MemorySecureStore {
public:
    void showPrompt()
    {
        prompting_ = true;
        if (listener_)
            listener_(true);
    }
    bool awaitingUnlock() const override { return prompting_; }
    void setUnlockPromptListener(std::function<void(bool)> listener) override { listener_ = std::move(listener); }

private:
    bool prompting_ = false;
    std::function<void(bool)> listener_;
};

std::vector<ProviderOverride> signedInOnAPromptingKeychain()
{
    return signedInOn(std::make_shared<PromptingKeychain>());
}

// The keychain of this run, as the states that lock it later need it.
MemorySecureStore& memoryKeychain(AppRuntime& runtime)
{
    auto* store = dynamic_cast<MemorySecureStore*>(runtime.container->read(secureStoreProvider).get());
    if (!store)
        throw std::runtime_error("the keychain is not the in-memory one");
    return *store;
}

std::vector<ProviderOverride> signedOut()
{
    std::vector<ProviderOverride> overrides;
    overrides.push_back(secureStoreProvider.overrideWithValue(std::make_shared<MemorySecureStore>()));
    return overrides;
}

// An answer made up for `request`, as the client would hand it on.
HttpResponse cannedAnswer(const HttpRequest& request, int status, nlohmann::ordered_json body)
{
    HttpResponse response;
    response.status = status;
    response.data = std::move(body);
    response.request = request;
    response.url = request.url();
    return response;
}

// Fails `request` as the client does on an error status, with GitHub's `message`.
[[noreturn]] void failWithStatus(const HttpRequest& request, int status, const char* message)
{
    nlohmann::ordered_json body{{"message", message}};
    throw HttpError(HttpError::Kind::BadResponse, request, cannedAnswer(request, status, std::move(body)),
                    QStringLiteral("GET ") + request.path + QStringLiteral(" failed with status ")
                        + QString::number(status));
}

// GitHub refusing the repository list with an error text that holds a long address.
class FailingSetupGitHub final : public HttpInterceptor {
public:
    QCoro::Task<HttpStep> onRequest(HttpRequest& request) override
    {
        if (request.path == QLatin1String("/user/repos")) {
            throw HttpError(
                HttpError::Kind::BadResponse, request,
                cannedAnswer(request, 502, nlohmann::ordered_json{{"message", "Bad Gateway"}}),
                QStringLiteral("GET https://api.github.com/user/repos?per_page=100&sort=updated"
                               "&affiliation=owner,collaborator,organization_member failed with status 502"));
        }
        co_return HttpStep::next();
    }
};

// GitHub as the pictures need it, answered before anything is sent: five repositories of the user,
// and a token that GitHub refuses.
class CannedGitHub final : public HttpInterceptor {
public:
    QCoro::Task<HttpStep> onRequest(HttpRequest& request) override
    {
        if (request.path == QLatin1String("/user/repos"))
            co_return HttpStep::resolve(cannedAnswer(request, 200, repositories()));
        if (request.path == QLatin1String("/user"))
            failWithStatus(request, 401, "Bad credentials");
        co_return HttpStep::next();
    }

private:
    static nlohmann::ordered_json repository(int id, const char* name, const char* description, bool isPrivate)
    {
        nlohmann::ordered_json json{{"id", id},
                                    {"name", name},
                                    {"full_name", std::string("northwind/") + name},
                                    {"html_url", std::string("https://github.com/northwind/") + name},
                                    {"description", nullptr},
                                    {"private", isPrivate},
                                    {"default_branch", "main"}};
        if (description)
            json["description"] = description;
        return json;
    }
    static nlohmann::ordered_json repositories()
    {
        return nlohmann::ordered_json::array({
            repository(101, "checkout-service", "Payments and checkout flow for the web shop", true),
            repository(102, "mobile-app", "iOS and Android client", true),
            repository(103, "design-system", "Shared UI components and tokens", false),
            repository(104, "infra", nullptr, true),
            repository(105, "docs", "Public developer documentation", false),
        });
    }
};

// `overrides` with GitHub played by the interceptor `Answers`.
template <class Answers>
std::vector<ProviderOverride> withGitHub(std::vector<ProviderOverride> overrides)
{
    overrides.push_back(apiHttpClientProvider.overrideWith([](Ref& ref) {
        std::shared_ptr<HttpClient> client = makeApiHttpClient(ref);
        client->addInterceptor(std::make_shared<Answers>());
        return client;
    }));
    return overrides;
}

// Runs the event loop until `done` holds (at most five seconds), looking every 10 ms.
void until(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && !done())
        settle(10);
}

// Waits (running the event loop) until the stored token has been read and the router is the
// signed-in one.
void untilAt(AppRuntime& runtime, const QString& location)
{
    until([&] { return runtime.app->router() && runtime.app->router()->location() == location; });
}

// The settings of a signed-in user with one workspace.
void settingsOverAWorkspace(AppRuntime& runtime)
{
    untilAt(runtime, QStringLiteral("/"));
    async::waitFor(
        runtime.container->notifier(workspaceControllerProvider)->createWorkspace(QStringLiteral("Platform Team")));
    runtime.app->router()->go(QStringLiteral("/settings"));
    settle(800);
}

void go(AppRuntime& runtime, const QString& location)
{
    untilAt(runtime, QStringLiteral("/"));
    runtime.app->router()->go(location);
}

// Fills the database with the demo workspace and selects it.
void demoWorkspace(AppRuntime& runtime)
{
    untilAt(runtime, QStringLiteral("/"));
    async::waitFor(runtime.container->notifier(demoProvider)->generateDemoData());
    runtime.container->notifier(selectedWorkspaceIdProvider)->set(demo_seeds::kWorkspaceId);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Lays `body` (QML that binds `viewModel`) over the whole window, scrolled to the top, with the
// screen's background colour; the item owns the view model.
void overlay(AppRuntime& runtime, const QString& body, QObject* viewModel)
{
    const QString source =
        QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\nimport Kestrune\n"
                       "Rectangle { id: root; property QtObject viewModel; color: Theme.surface\n"
                       "  Flickable { anchors.fill: parent; contentHeight: content.implicitHeight + 32\n"
                       "    ColumnLayout { id: content; x: 16; y: 16; width: root.width - 32; spacing: 8\n")
        + body + QStringLiteral("\n}}}");
    auto* component = new QQmlComponent(runtime.engine.get(), runtime.window());
    component->setData(source.toUtf8(), QUrl(QStringLiteral("qrc:/Kestrune/screenshot_overlay.qml")));
    auto* item = qobject_cast<QQuickItem*>(
        component->createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(viewModel)}}));
    if (!item) {
        for (const auto& error : component->errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return;
    }
    viewModel->setParent(item);
    item->setParentItem(runtime.window()->contentItem());
    item->setSize(runtime.window()->contentItem()->size());
    item->setZ(1000);
}

void cockpitFocus(AppRuntime& runtime)
{
    demoWorkspace(runtime);
    auto* viewModel = new MilestoneFocusViewModel(*runtime.container, runtime.app->router());
    // The milestones arrive from the database after a moment; unfold the evidence once it is there.
    until([&] { return viewModel->healthCard()->hasEvidence(); });
    viewModel->healthCard()->toggle();
    overlay(runtime, QStringLiteral("MilestoneFocusSection { Layout.fillWidth: true; viewModel: root.viewModel }"),
            viewModel);
}

// Four tiles side by side in the demo workspace's capacity: critical, warning, normal, completed.
class TileGallery : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> tiles MEMBER tiles CONSTANT)

public:
    QList<QObject*> tiles;
};

MilestoneEntity galleryMilestone(const QString& id, const QString& title, MilestoneState state, qint64 commitInDays,
                                 qint64 closed, qint64 open, QList<SlippageRiskEntity> risks, qint64 baseline = 0)
{
    QList<IssueReferenceEntity> references;
    for (qint64 i = 0; i < closed + open; ++i) {
        references.append(IssueReferenceEntity({
            .id = id + QString::number(i),
            .milestoneId = id,
            .section = IssueReferenceSection::must,
            .repoOwner = QStringLiteral("acme"),
            .repoName = QStringLiteral("api"),
            .issueNumber = i + 1,
            .state = i < closed ? IssueState::closed : IssueState::open,
            .title = std::nullopt,
            .storyPoints = 3,
            .isBlocked = i == closed && state == MilestoneState::atRisk,
        }));
    }
    const QDateTime now = clock::now();
    return MilestoneEntity({
        .id = id,
        .planningRepoId = demo_seeds::kPlanningRepoId,
        .issueNumber = 1,
        .title = title,
        .description = std::nullopt,
        .manualStartDate = std::nullopt,
        .commitDate = now.addMSecs(commitInDays * 86'400'000 + 3'600'000),
        .targetDate = std::nullopt,
        .owner = std::nullopt,
        .state = state,
        .parseWarnings = QList<ParseWarning>{},
        .issueReferences = references,
        .slippageRisks = std::move(risks),
        .initialMustCount = 0,
        .initialMustPoints = baseline,
        .baselineCapturedAt = baseline > 0 ? std::optional<QDateTime>(now.addDays(-20)) : std::nullopt,
    });
}

SlippageRiskEntity galleryRisk(const QString& milestoneId, SlippageRiskSeverity severity, const QString& title)
{
    return SlippageRiskEntity({
        .id = milestoneId + title,
        .milestoneId = milestoneId,
        .riskType = SlippageRiskType::capacityExceeded,
        .severity = severity,
        .title = title,
        .explanation = title,
        .evidence = QList<Evidence>{},
        .detectedAt = clock::now(),
    });
}

void milestoneTiles(AppRuntime& runtime)
{
    demoWorkspace(runtime);
    auto* gallery = new TileGallery;
    const QList<MilestoneEntity> milestones{
        galleryMilestone(QStringLiteral("g1"), QStringLiteral("Payments v2 beta"), MilestoneState::atRisk, 3, 2, 8,
                         {galleryRisk(QStringLiteral("g1"), SlippageRiskSeverity::error,
                                      QStringLiteral("Remaining work exceeds capacity"))},
                         21),
        galleryMilestone(
            QStringLiteral("g2"), QStringLiteral("Search relevance"), MilestoneState::active, 12, 5, 5,
            {galleryRisk(QStringLiteral("g2"), SlippageRiskSeverity::warning, QStringLiteral("Velocity is declining"))},
            26),
        galleryMilestone(QStringLiteral("g3"), QStringLiteral("Onboarding refresh"), MilestoneState::active, 30, 4, 3,
                         {}, 30),
        galleryMilestone(QStringLiteral("g4"), QStringLiteral("Audit log export"), MilestoneState::completed, -2, 6, 0,
                         {}),
    };
    for (const MilestoneEntity& m : milestones)
        gallery->tiles.append(new MilestoneProgressTileViewModel(m, runtime.container.get(), {}, gallery));
    overlay(runtime,
            QStringLiteral("Repeater { model: root.viewModel.tiles\n"
                           "  MilestoneProgressTile { required property var modelData; Layout.fillWidth: true;"
                           " viewModel: modelData } }"),
            gallery);
}

// GitHub as the milestone dialogs' states need it: a few open issues of acme/api, every other
// request refused. No network is touched.
class CannedPlanningGitHub : public HttpInterceptor {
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
        co_return HttpStep::reject(
            HttpError(HttpError::Kind::BadResponse, request, response, QStringLiteral("Not served in screenshots")));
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
    http->addInterceptor(std::make_shared<CannedPlanningGitHub>());
    overrides.push_back(githubClientProvider.overrideWithValue(
        std::make_shared<GitHubClient>(std::move(http), QStringLiteral("https://github.invalid/graphql"))));
    overrides.push_back(planningRepoInfoProvider.overrideWithValue(
        std::optional<PlanningRepoInfo>(PlanningRepoInfo({.owner = "acme", .repo = "plan"}))));
    overrides.push_back(workspaceRepositoriesProvider.overrideWith([](Ref&) {
        return singleValueStream(
            QList<RepositoryEntity>{screenshotRepository("acme/api"), screenshotRepository("acme/web")});
    }));
    return overrides;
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
    untilSettled(runtime);
    if (QQuickItem* item = findItem(runtime.window()->contentItem(), name))
        QMetaObject::invokeMethod(item, "clicked");
    settle(400);
}

// Moves the mouse onto the middle of an item, as a user pointing at it would: once the window has
// settled, since the item is where the finished layout puts it.
void hover(AppRuntime& runtime, const QString& name)
{
    untilSettled(runtime);
    QQuickItem* item = findItem(runtime.window()->contentItem(), name);
    if (!item)
        return;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QMouseEvent move(QEvent::MouseMove, centre, centre, runtime.window()->mapToGlobal(centre.toPoint()), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(runtime.window(), &move);
    settle(500);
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
        .issueReferences =
            QList<IssueReferenceEntity>{
                reference("r1", IssueReferenceSection::must, "api", 12, "Sign in with GitHub", 5),
                reference("r2", IssueReferenceSection::stretch, "web", 8, "Dark mode", std::nullopt)},
        .slippageRisks = QList<SlippageRiskEntity>(),
        .initialMustCount = 0,
        .initialMustPoints = 0,
        .baselineCapturedAt = std::nullopt,
    });
    showEditMilestoneDialog(runtime.window(), *runtime.container, milestone);
    settle(500);
}

// GitHub answered in process: a few repositories and open projects for planning set-up.
class CannedSetupGitHub : public HttpInterceptor {
public:
    QCoro::Task<HttpStep> onRequest(HttpRequest& request) override
    {
        using Json = nlohmann::ordered_json;
        Json body = Json::array();
        if (request.path == QLatin1String("/user/repos"))
            body = Json::array({Json{{"full_name", "acme/planning"}, {"private", true}},
                                Json{{"full_name", "acme/web-app"}, {"private", false}},
                                Json{{"full_name", "octocat/roadmap"}, {"private", false}}});
        else if (request.path == QLatin1String("/user/orgs"))
            body = Json::array({Json{{"login", "acme"}}});
        else if (request.path.endsWith(QLatin1String("/graphql")))
            body = Json{
                {"data",
                 {{"viewer", {{"projectsV2", {{"nodes", Json::array({Json{{"id", "PV_1"}, {"title", "Roadmap"}}})}}}}},
                  {"organization",
                   {{"projectsV2", {{"nodes", Json::array({Json{{"id", "PV_2"}, {"title", "Acme delivery"}}})}}}}}}}};
        HttpResponse response;
        response.status = 200;
        response.data = body;
        response.rawBody = QByteArray::fromStdString(body.dump());
        response.request = request;
        response.url = request.url();
        co_return HttpStep::resolve(std::move(response));
    }
};

std::vector<ProviderOverride> signedInWithGitHub()
{
    std::vector<ProviderOverride> overrides = signedIn();
    auto http = std::make_shared<HttpClient>();
    http->addInterceptor(std::make_shared<CannedSetupGitHub>());
    overrides.push_back(githubClientProvider.overrideWithValue(
        std::make_shared<GitHubClient>(std::move(http), QStringLiteral("https://github.invalid/graphql"))));
    return overrides;
}

// The demo workspace generated and selected, then the planning tab.
void demoMilestones(AppRuntime& runtime)
{
    untilAt(runtime, QStringLiteral("/"));
    async::waitFor(runtime.container->notifier(demoProvider)->generateDemoData());
    runtime.container->notifier(selectedWorkspaceIdProvider)->set(demo_seeds::kWorkspaceId);
    runtime.app->router()->go(QStringLiteral("/planning"));
    untilSettled(runtime);
}

// The demo milestone list narrowed to its at-risk milestones, whose tiles carry the risk banner.
void demoMilestonesAtRisk(AppRuntime& runtime)
{
    demoMilestones(runtime);
    routing::Page* shell = runtime.app->router()->top();
    routing::Page* tab = shell ? shell->child() : nullptr;
    if (auto* list = tab ? qobject_cast<MilestoneListViewModel*>(tab->viewModel()) : nullptr)
        list->selectFilter(MilestoneFilter::AtRisk);
    settle(500);
}

// The demo workspace in the database, then the capacity settings of it on `tab`.
CapacitySettingsViewModel* capacity(AppRuntime& runtime, int tab)
{
    untilAt(runtime, QStringLiteral("/"));
    DemoDataGenerator generator(*runtime.database);
    async::waitFor(generator.generateAll());
    runtime.app->router()->push(QStringLiteral("/planning/capacity/") + demo_seeds::kWorkspaceId);
    auto* screen = qobject_cast<CapacitySettingsViewModel*>(runtime.app->router()->top()->viewModel());
    if (screen)
        screen->setTabIndex(tab);
    return screen;
}

// The demo data in the database; the id of its first repository.
QString demoRepository(AppRuntime& runtime)
{
    untilAt(runtime, QStringLiteral("/"));
    DemoDataGenerator generator(*runtime.database);
    async::waitFor(generator.generateAll());
    const auto rows =
        async::waitFor(runtime.database->selectRaw(QStringLiteral("SELECT id FROM repositories ORDER BY id LIMIT 1")));
    return std::get<QString>(rows.front().values().front());
}

// A demo repository with a month of commits, seven contributors and its health scores.
void repository(AppRuntime& runtime)
{
    const QString id = demoRepository(runtime);
    const QStringList people{"mira", "tomasz", "aiko", "lena", "raj", "ines", "olu"};
    const QDateTime now = clock::now();
    std::vector<CommitsCompanion> commits;
    for (int day = 0; day < 30; ++day)
        for (int k = 0; k < (day * 7 + 3) % 5; ++k)
            commits.push_back(
                CommitsCompanion{.sha = QStringLiteral("s%1-%2").arg(day).arg(k),
                                 .repositoryId = id,
                                 .author = people[(day + k) % 4],
                                 .message = QStringLiteral("change"),
                                 .committedAt = now.addSecs(-86400LL * day - 3600LL * (k + 1)).toMSecsSinceEpoch()});
    async::waitFor(runtime.database->insertCommits(std::move(commits)));
    std::vector<ContributorsCompanion> contributors;
    const qint64 counts[] = {182, 121, 64, 30, 12, 6, 2};
    for (int i = 0; i < 7; ++i)
        contributors.push_back(
            ContributorsCompanion{.login = people[i], .repositoryId = id, .contributions = counts[i]});
    async::waitFor(runtime.database->insertContributors(std::move(contributors)));
    std::vector<BranchesCompanion> branches;
    branches.push_back(BranchesCompanion{.name = QStringLiteral("main"), .repositoryId = id, .isDefault = true});
    async::waitFor(runtime.database->insertBranches(std::move(branches)));
    async::waitFor(runtime.container->read(scoringServiceProvider)->calculateHealthScores(id));
    runtime.app->router()->push(QStringLiteral("/repository/") + id);
}

// The demo milestone with the most slippage risks, its risk list open; `scrollTo` names an item
// of the page to scroll to the top of the window (empty: none).
// Renames the first two people of the issue activity (of one milestone's issues, or of all) as
// outside data may name them: a 2,000-character login, and a name holding a line break.
void awkwardActors(AppRuntime& runtime, const QString& milestoneId = QString())
{
    const QString scope = milestoneId.isEmpty()
                              ? QString()
                              : QStringLiteral(" WHERE issue_reference_id IN "
                                               "(SELECT id FROM issue_references WHERE milestone_id = ?)");
    std::vector<SqlValue> arguments;
    if (!milestoneId.isEmpty())
        arguments.push_back(milestoneId);
    const auto actors =
        async::waitFor(runtime.database->selectRaw(QStringLiteral("SELECT DISTINCT actor_login FROM issue_activities")
                                                       + scope + QStringLiteral(" ORDER BY actor_login LIMIT 2"),
                                                   arguments));
    const QString names[] = {QStringLiteral("a-very-long-login-").repeated(112).left(2000),
                             QStringLiteral("Ada\nLovelace")};
    for (std::size_t i = 0; i < actors.size() && i < std::size(names); ++i)
        async::waitFor(runtime.database->runRaw(
            QStringLiteral("UPDATE issue_activities SET actor_login = ? WHERE actor_login = ?"),
            {names[i], std::get<QString>(actors[i].values().front())}));
}

// The team tab's discovery over the demo, with half of its team gone so that it has people to
// propose.
TeamTabViewModel* thinnedTeam(AppRuntime& runtime);

void discovery(AppRuntime& runtime, bool awkwardNames)
{
    TeamTabViewModel* team = thinnedTeam(runtime);
    if (awkwardNames)
        awkwardActors(runtime);
    team->discover();
    settle(300);
}

void milestoneDetail(AppRuntime& runtime, const QString& scrollTo, bool awkwardNames = false)
{
    demoWorkspace(runtime);
    const auto rows = async::waitFor(runtime.database->selectRaw(QStringLiteral(
        "SELECT milestone_id FROM slippage_risks GROUP BY milestone_id ORDER BY COUNT(*) DESC, milestone_id LIMIT 1")));
    if (rows.empty())
        return;
    const QString id = std::get<QString>(rows.front().values().front());
    if (awkwardNames)
        awkwardActors(runtime, id);
    runtime.app->router()->push(QStringLiteral("/planning/milestone/") + id);
    untilSettled(runtime);
    auto* page = qobject_cast<MilestoneDetailViewModel*>(runtime.app->router()->top()->viewModel());
    if (page && !page->riskList()->expanded())
        page->riskList()->toggle();
    // Where the target lies depends on everything above it having arrived and unfolded.
    untilSettled(runtime);
    if (scrollTo.isEmpty())
        return;
    auto* body =
        qobject_cast<QQuickItem*>(findItem(runtime.window()->contentItem(), QStringLiteral("milestoneDetail.body")));
    QQuickItem* target = findItem(runtime.window()->contentItem(), scrollTo);
    if (body && target)
        body->setProperty("contentY",
                          target->mapToItem(body->property("contentItem").value<QQuickItem*>(), QPointF()).y() - 16);
}

// Productboard answered by a loopback server in process: a small feature tree (with `moreFeatures`
// further top-level ones, for a long list), four statuses, and sub-features made or updated,
// except that "Offline sync" is refused.
class CannedProductboard {
public:
    explicit CannedProductboard(int moreFeatures = 0)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this, moreFeatures] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, moreFeatures] {
                    *buffer += socket->readAll();
                    const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
                    if (headerEnd < 0)
                        return;
                    const QByteArray head = buffer->left(headerEnd);
                    qsizetype length = 0;
                    for (const QByteArray& line : head.split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    if (buffer->size() < headerEnd + 4 + length)
                        return;
                    const QByteArray body = buffer->mid(headerEnd + 4, length);
                    const QList<QByteArray> words = head.left(head.indexOf('\r')).split(' ');
                    buffer->remove(0, headerEnd + 4 + length);
                    const auto [status, json] = answer(words.value(0), words.value(1), body, moreFeatures);
                    const QByteArray text = QByteArray::fromStdString(json.dump());
                    socket->write("HTTP/1.1 " + QByteArray::number(status)
                                  + " X\r\nContent-Type: application/json\r\n"
                                    "Content-Length: "
                                  + QByteArray::number(text.size()) + "\r\n\r\n" + text);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    using Json = nlohmann::ordered_json;
    static std::pair<int, Json> answer(const QByteArray& method, const QByteArray& target, const QByteArray& body,
                                       int moreFeatures)
    {
        const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        const auto feature = [](const char* id, const char* name, const char* parent) {
            Json json{{"id", id}, {"name", name}};
            if (parent)
                json["parent"] = Json{{"feature", {{"id", parent}}}};
            return json;
        };
        if (method == "GET" && path == "/features") {
            Json features = Json::array({feature("f1", "Platform", nullptr), feature("f2", "Checkout", nullptr),
                                         feature("f3", "Payments", "f2"), feature("f4", "Mobile apps", "f1"),
                                         feature("f5", "Offline mode", "f4")});
            for (int i = 1; i <= moreFeatures; ++i) {
                const std::string id = "g" + std::to_string(i);
                const std::string name = "Roadmap item " + std::to_string(i);
                features.push_back(feature(id.c_str(), name.c_str(), nullptr));
            }
            return {200, Json{{"data", features}, {"links", {{"next", nullptr}}}}};
        }
        if (method == "GET" && path == "/feature-statuses")
            return {200, Json{{"data", Json::array({Json{{"id", "s0"}, {"name", "New idea"}},
                                                    Json{{"id", "s1"}, {"name", "Planned"}},
                                                    Json{{"id", "s2"}, {"name", "In progress"}},
                                                    Json{{"id", "s3"}, {"name", "Released"}}})}}};
        if (method == "GET")
            return {200, Json{{"data", Json::array()}}};
        if (body.contains("Offline sync"))
            return {422, Json{{"message", "Timeframe end date is before its start date"}}};
        static int made = 0;
        return {method == "POST" ? 201 : 200,
                Json{{"data", {{"id", "sf-" + std::to_string(++made)}, {"name", "Sub"}}}}};
    }

    QTcpServer server_;
};

// Productboard answered by the canned server, over `overrides`.
std::vector<ProviderOverride> cannedProductboardOver(std::vector<ProviderOverride> overrides)
{
    static CannedProductboard* productboard = new CannedProductboard();
    overrides.push_back(productboardApiRootProvider.overrideWithValue(productboard->root()));
    return overrides;
}

std::vector<ProviderOverride> withCannedProductboard()
{
    return cannedProductboardOver(signedInWithGitHub());
}

// The same with a hundred features more: a list far longer than the window.
std::vector<ProviderOverride> withManyProductboardFeatures()
{
    static CannedProductboard* productboard = new CannedProductboard(99);
    std::vector<ProviderOverride> overrides = signedInWithGitHub();
    overrides.push_back(productboardApiRootProvider.overrideWithValue(productboard->root()));
    return overrides;
}

MilestoneEntity pushMilestone(const char* id, const char* title, MilestoneState state, qint64 commitInDays)
{
    const QDate today = clock::now().date();
    return MilestoneEntity({
        .id = QString::fromUtf8(id),
        .planningRepoId = QStringLiteral("p1"),
        .issueNumber = 7,
        .title = QString::fromUtf8(title),
        .description = std::nullopt,
        .manualStartDate = today.addDays(-14).startOfDay(),
        .commitDate = today.addDays(commitInDays).startOfDay(),
        .targetDate = std::nullopt,
        .owner = std::nullopt,
        .state = state,
        .parseWarnings = QList<ParseWarning>(),
        .issueReferences = QList<IssueReferenceEntity>(),
        .slippageRisks = QList<SlippageRiskEntity>(),
        .initialMustCount = 0,
        .initialMustPoints = 0,
        .baselineCapturedAt = std::nullopt,
    });
}

void storeScreenshotWorkspace(AppDatabase& database, const QString& id, std::optional<qint64> lastSyncedAt);

// A connected workspace, one milestone pushed before under "Checkout" (unless `linked` is false:
// then no parent feature is chosen yet), and the dialog over the milestone list with all three
// ticked and "In progress" chosen for the new ones; with `keyringLocked`, the keyring locks before
// the dialog opens and stays so.
PushToProductboardViewModel* pushDialog(AppRuntime& runtime, bool linked = true, bool keyringLocked = false)
{
    untilAt(runtime, QStringLiteral("/"));
    // A fixed id, not a made one: the keychain's entry is named after it, and a failure to read
    // that entry shows the name, which would wrap differently in each picture.
    const QString workspaceId = QStringLiteral("w1");
    storeScreenshotWorkspace(*runtime.database, workspaceId, std::nullopt);
    runtime.container->notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(workspaceId));
    until([&] { return runtime.container->read(selectedWorkspaceProvider).has_value(); });
    async::waitFor(runtime.container->read(productboardSyncServiceProvider)
                       ->saveConfig(QStringLiteral("pb-screenshot-token"), workspaceId));
    ProductboardMilestoneLinksCompanion link{.id = QStringLiteral("l1"),
                                             .milestoneId = QStringLiteral("m1"),
                                             .pbSubFeatureId = QStringLiteral("sf-old"),
                                             .pbFeatureId = QStringLiteral("f2"),
                                             .pbFeatureName = std::optional<QString>(QStringLiteral("Checkout")),
                                             .lastSyncedAt = clock::now().toMSecsSinceEpoch(),
                                             .syncStatus = QStringLiteral("synced")};
    if (linked)
        async::waitFor(runtime.database->upsertProductboardLink(std::move(link)));
    runtime.app->router()->go(QStringLiteral("/planning"));
    settle(300);
    if (keyringLocked) {
        memoryKeychain(runtime).setCondition(MemorySecureStore::Condition::locked);
        memoryKeychain(runtime).setUnlockAnswered(false);
    }
    PushToProductboardViewModel* vm =
        showPushToProductboardDialog(runtime.window(), *runtime.container,
                                     {pushMilestone("m1", "Public beta", MilestoneState::active, 20),
                                      pushMilestone("m2", "Payments v2", MilestoneState::atRisk, 45),
                                      pushMilestone("m3", "Offline sync", MilestoneState::active, 70)});
    if (!vm)
        return nullptr;
    until([&] { return !vm->loading(); });
    vm->selectInitialStatus(2);
    settle(400);
    return vm;
}

// A request for northwind's repository `name`: its record (`rest` empty) or one of its lists.
struct NorthwindTarget {
    QString name;
    QString rest;
};
std::optional<NorthwindTarget> northwindTarget(const HttpRequest& request)
{
    if (!request.path.startsWith(QLatin1String("/repos/northwind/")))
        return std::nullopt;
    return NorthwindTarget{request.path.section('/', 3, 3), request.path.section('/', 4)};
}

// GitHub's answer to a request of a sync of northwind's repository `name`: the repository record
// (`rest` empty), one branch, one contributor, and empty lists for the rest.
HttpResponse northwindAnswer(const HttpRequest& request, const QString& name, const QString& rest)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::array();
    if (rest.isEmpty())
        body = {{"id", 7},
                {"name", name.toStdString()},
                {"full_name", ("northwind/" + name).toStdString()},
                {"default_branch", "main"},
                {"html_url", ("https://github.com/northwind/" + name).toStdString()}};
    else if (rest == QLatin1String("branches"))
        body = nlohmann::ordered_json::array({{{"name", "main"}}});
    else if (rest == QLatin1String("contributors"))
        body = nlohmann::ordered_json::array({{{"login", "ada"}, {"contributions", 42}}});
    return cannedAnswer(request, 200, std::move(body));
}

// In demo mode, with a Productboard token entered in the demo's settings: the dialog over the demo
// milestones says that pushing needs a GitHub sign-in.
void demoPush(AppRuntime& runtime)
{
    demoWorkspace(runtime);
    async::waitFor(runtime.container->read(productboardSyncServiceProvider)
                       ->saveConfig(QStringLiteral("pb-screenshot-token"), demo_seeds::kWorkspaceId));
    runtime.app->router()->go(QStringLiteral("/planning"));
    settle(300);
    const QList<MilestoneEntity> milestones =
        async::waitFor(runtime.container->read(planningDataRepositoryProvider)
                           ->getMilestonesByPlanningRepo(demo_seeds::kPlanningRepoId));
    PushToProductboardViewModel* vm = showPushToProductboardDialog(runtime.window(), *runtime.container, milestones);
    if (!vm)
        return;
    until([&] { return !vm->loading(); });
    settle(400);
}

// GitHub during a workspace sync of three repositories: checkout-service answers everything,
// mobile-app fails on its branches, and design-system's commits are still on their way.
class SyncingGitHub final : public HttpInterceptor {
public:
    QCoro::Task<HttpStep> onRequest(HttpRequest& request) override
    {
        const std::optional<NorthwindTarget> target = northwindTarget(request);
        if (!target)
            co_return HttpStep::next();
        const QString& name = target->name;
        const QString& rest = target->rest;
        if (name == QLatin1String("design-system") && rest == QLatin1String("commits"))
            co_await QCoro::sleepFor(std::chrono::minutes(10));
        if (name == QLatin1String("mobile-app") && rest == QLatin1String("branches"))
            failWithStatus(request, 500, "Server Error");
        co_return HttpStep::resolve(northwindAnswer(request, name, rest));
    }
};

// GitHub failing a workspace sync in each way it can: a server error, no connection, no answer
// within the time-out, a repository it does not know, and a rate limit used up. The errors are
// the client's own, as its steps would have made them.
class FailingSyncGitHub final : public HttpInterceptor {
public:
    QCoro::Task<HttpStep> onRequest(HttpRequest& request) override
    {
        const std::optional<NorthwindTarget> target = northwindTarget(request);
        if (!target)
            co_return HttpStep::next();
        const QString& name = target->name;
        const QString& rest = target->rest;
        const QString what = request.method + QLatin1Char(' ') + request.url();
        if (name == QLatin1String("checkout-service") && rest == QLatin1String("branches"))
            failWithStatus(request, 500, "Server Error");
        if (name == QLatin1String("mobile-app"))
            throw HttpError(HttpError::Kind::Connection, request, std::nullopt,
                            what + QStringLiteral(" failed: Connection refused"));
        if (name == QLatin1String("design-system") && rest == QLatin1String("commits"))
            throw HttpError(HttpError::Kind::Timeout, request, std::nullopt,
                            what + QStringLiteral(" got no answer within 30000 ms"));
        if (name == QLatin1String("legacy-api"))
            failWithStatus(request, 404, "Not Found");
        if (name == QLatin1String("docs") && rest == QLatin1String("pulls")) {
            const QDateTime resetsAt = clock::now().addSecs(27 * 60);
            HttpRequest limited = request;
            limited.extra.insert(QString::fromLatin1(rateLimitResetNote), resetsAt);
            throw HttpError(HttpError::Kind::BadResponse, limited,
                            cannedAnswer(request, 403, nlohmann::ordered_json{{"message", "API rate limit exceeded"}}),
                            QStringLiteral("Rate limit exceeded. Resets at ")
                                + resetsAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        }
        co_return HttpStep::resolve(northwindAnswer(request, name, rest));
    }
};

void storeScreenshotWorkspace(AppDatabase& database, const QString& id, std::optional<qint64> lastSyncedAt)
{
    WorkspacesCompanion row{.id = id,
                            .name = QStringLiteral("Platform Team"),
                            .createdAt = clock::now().toMSecsSinceEpoch(),
                            .lastSyncedAt = lastSyncedAt};
    async::waitFor(database.insertWorkspace(std::move(row)));
}

// Repository `name` of workspace "w1" (northwind/<name>, GitHub id `githubId`) in the sync
// status given.
void storeNorthwindRepository(AppDatabase& database, const QString& name, qint64 githubId, const QString& status,
                              std::optional<qint64> lastParsedAt)
{
    RepositoriesCompanion row{.id = name,
                              .workspaceId = QStringLiteral("w1"),
                              .githubId = githubId,
                              .name = name,
                              .fullName = QStringLiteral("northwind/") + name,
                              .url = QStringLiteral("https://github.com/northwind/") + name,
                              .defaultBranch = QStringLiteral("main"),
                              .syncStatus = status,
                              .lastParsedAt = lastParsedAt,
                              .rawMetadata = std::optional<QString>()};
    async::waitFor(database.insertRepository(std::move(row)));
}

// The three repositories of workspace "w1" (northwind/checkout-service, mobile-app and
// design-system, GitHub ids 101 to 103), each in the sync status given for it.
void storeNorthwindRepositories(AppDatabase& database, const std::array<const char*, 3>& statuses,
                                std::optional<qint64> lastParsedAt)
{
    const char* const names[] = {"checkout-service", "mobile-app", "design-system"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        storeNorthwindRepository(database, QString::fromLatin1(names[i]), qint64(101 + i),
                                 QString::fromLatin1(statuses[i]), lastParsedAt);
}

void cockpitSync(AppRuntime& runtime)
{
    untilAt(runtime, QStringLiteral("/"));
    storeScreenshotWorkspace(*runtime.database, QStringLiteral("w1"),
                             clock::now().addSecs(-3 * 3600).toMSecsSinceEpoch());
    storeNorthwindRepositories(*runtime.database, {"pending", "pending", "pending"}, std::nullopt);
    runtime.container->notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(QStringLiteral("w1")));
    settle(300);
    async::startDetached(runtime.container->notifier(syncProvider)->syncWorkspace(QStringLiteral("w1")),
                         QStringLiteral("[Screenshot] sync"));
    until([&] {
        const WorkspaceSyncState s = runtime.container->read(syncProvider);
        const SyncProgress* last = s.repositoryProgress().find(QStringLiteral("design-system"));
        return last && last->stage() == SyncStage::fetchingCommits;
    });
    settle(800);
}

// Opens the tooltip of every tile whose sync failed, as a lasting hover opens it.
void openSyncErrorTips(AppRuntime& runtime)
{
    // List rows are items without an object parent: walk the item tree.
    const std::function<void(QQuickItem*)> open = [&](QQuickItem* item) {
        for (QObject* tip : item->findChildren<QObject*>(QStringLiteral("tile.syncError"), Qt::FindDirectChildrenOnly))
            if (!tip->property("text").toString().isEmpty())
                tip->setProperty("visible", true);
        for (QQuickItem* child : item->childItems())
            open(child);
    };
    open(runtime.window()->contentItem());
    settle(1500);
}

// The cockpit's sync with its failed repository's tooltip open.
void cockpitSyncError(AppRuntime& runtime)
{
    cockpitSync(runtime);
    openSyncErrorTips(runtime);
}

// A demo repository whose last sync failed, on its page.
void repositorySyncError(AppRuntime& runtime)
{
    const QString id = demoRepository(runtime);
    async::waitFor(runtime.database->runRaw(QStringLiteral("UPDATE repositories SET sync_status = 'error'")));
    runtime.container->notifier(repositorySyncFailuresProvider)
        ->set({{id, FailureText{QStringLiteral("GitHub had a server error (500). Try again later."),
                                QStringLiteral("HttpError [bad response]: GET https://api.github.com/repos/zezida/")
                                    + id + QStringLiteral("/branches failed with status 500")}}});
    runtime.app->router()->push(QStringLiteral("/repository/") + id);
    settle(800);
}

// The file the application will open, in a data folder whose name is the same in every process:
// the cover shows the path, and the pictures of both renderers must agree. The states that use it
// write the same file in any order, so processes side by side do not disturb each other.
QString databaseFile(const QString& state)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("kestrune-screenshot-%1/Kestrune").arg(state));
    QDir().mkpath(folder);
    paths::overrideDataDirectory(folder);
    return QDir(folder).filePath(QStringLiteral("kestrune.sqlite"));
}

// Signed in over a file at the database's place that is no database.
std::vector<ProviderOverride> damagedDatabase()
{
    // Replaced whole, never seen half written by a process beside this one.
    QSaveFile file(databaseFile(QStringLiteral("damaged")));
    const QByteArray text = QByteArray("This is a text file, not a database.\n").repeated(64);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0 || !file.commit())
        throw std::runtime_error("the damaged file could not be written");
    return signedIn();
}

// Signed in over a file that another program's database took the place of.
std::vector<ProviderOverride> foreignDatabase()
{
    sqlite3* db = nullptr;
    sqlite3_open(databaseFile(QStringLiteral("foreign")).toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 5000);
    const int code = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY, text TEXT)", nullptr,
                                  nullptr, nullptr);
    sqlite3_close(db);
    if (code != SQLITE_OK)
        throw std::runtime_error("the foreign file could not be written");
    return signedIn();
}

// The cover over the window once the opening has failed.
void databaseProblem(AppRuntime& runtime)
{
    until([&] { return runtime.databaseProblem && runtime.databaseProblem->shown(); });
    if (!runtime.databaseProblem || !runtime.databaseProblem->shown())
        throw std::runtime_error("the database problem is not shown");
    settle(800);
}

// The cover over the window when nothing can be written in the data folder (`error`, an errno
// value, says why), as the host shows it after it could not take the folder.
void folderProblem(AppRuntime& runtime, int error)
{
    const std::optional<QString> folder = paths::dataDirectory();
    if (!runtime.databaseProblem || !folder)
        throw std::runtime_error("there is no data folder or no database problem cover");
    runtime.databaseProblem->showFolderProblem(DatabaseProblem::ofFolder(*folder, error), {});
    databaseProblem(runtime);
}

// Signed in, the data folder's name the same in every process.
std::vector<ProviderOverride> signedInWithFolder(const QString& state)
{
    databaseFile(state);
    return signedIn();
}

// Signed in over a file that an earlier run left in the middle of syncing its second repository.
std::vector<ProviderOverride> interruptedSync()
{
    {
        AppDatabase database;
        const qint64 dayAgo = clock::now().addDays(-1).toMSecsSinceEpoch();
        storeScreenshotWorkspace(database, QStringLiteral("w1"), dayAgo);
        storeNorthwindRepositories(database, {"synced", "syncing", "synced"}, dayAgo);
    }
    return signedIn();
}

// The cockpit of that file at the next start, the interrupted tile's reason open.
void cockpitInterrupted(AppRuntime& runtime)
{
    untilAt(runtime, QStringLiteral("/"));
    until([&] { return !runtime.container->read(repositorySyncFailuresProvider).isEmpty(); });
    settle(800);
    openSyncErrorTips(runtime);
}

void riskList(AppRuntime& runtime)
{
    untilAt(runtime, QStringLiteral("/"));
    storeScreenshotWorkspace(*runtime.database, QStringLiteral("w1"), std::nullopt);
    struct Row {
        const char* id;
        const char* type;
        qint64 severity;
        const char* title;
        const char* explanation;
    };
    const Row rows[] = {
        {"hero", "hero", 4, "Payments v2 beta is at risk", "Remaining work exceeds the team's capacity."},
        {"r1", "risk", 4, "checkout-service has no recent commits",
         "No commits in the last 30 days on the default branch; the milestone depends on it."},
        {"r2", "risk", 3, "mobile-app depends on one contributor",
         "One person wrote 92% of the commits of the last quarter. Reviews and releases stall when they are away."},
        {"r3", "risk", 2, "Search relevance velocity is declining",
         "The last three iterations closed fewer points each."},
        {"r4", "risk", 1, "design-system has 14 open pull requests", "Consider a review rotation."},
    };
    for (const Row& r : rows) {
        InsightsCompanion row{.id = QString::fromLatin1(r.id),
                              .workspaceId = QStringLiteral("w1"),
                              .repositoryId = std::optional<QString>(),
                              .type = QString::fromLatin1(r.type),
                              .severity = r.severity,
                              .title = QString::fromLatin1(r.title),
                              .explanation = QString::fromLatin1(r.explanation),
                              .evidence = std::optional<QString>(),
                              .isDismissed = false,
                              .createdAt = clock::now().toMSecsSinceEpoch()};
        async::waitFor(runtime.database->insertInsight(std::move(row)));
    }
    runtime.container->notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(QStringLiteral("w1")));
    runtime.app->router()->push(QStringLiteral("/risks"));
    settle(800);
}

// The dialogs and drop-down lists, opened as a user opens them. A script that cannot find what it
// acts on fails its state: the picture would not show what it is named after.

// The visible item `name` once the window has settled, as a person waits for it before clicking.
QQuickItem* itemNamed(AppRuntime& runtime, const QString& name)
{
    untilSettled(runtime);
    QQuickItem* item = nullptr;
    until([&] { return (item = findItem(runtime.window()->contentItem(), name)) != nullptr; });
    if (!item)
        throw std::runtime_error("no visible item named " + name.toStdString());
    return item;
}

// A left click at the item's centre, as the mouse gives it.
void click(AppRuntime& runtime, const QString& name)
{
    QQuickItem* item = itemNamed(runtime, name);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = runtime.window()->mapToGlobal(centre.toPoint());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, centre, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(runtime.window(), &event);
    }
    settle(500);
}

// The drop-down list of the ComboBox `name` opened by a click, and shown once it is open.
void openDropDown(AppRuntime& runtime, const QString& name)
{
    click(runtime, name);
    auto* popup = itemNamed(runtime, name)->property("popup").value<QObject*>();
    until([&] { return popup && popup->property("opened").toBool(); });
    if (!popup || !popup->property("opened").toBool())
        throw std::runtime_error("the drop-down of " + name.toStdString() + " did not open");
    settle(300);
}

// Workspace set-up in demo mode, once it has asked GitHub (and been refused).
void demoWorkspaceSetup(AppRuntime& runtime)
{
    go(runtime, QStringLiteral("/workspace/setup"));
    auto* setup = qobject_cast<WorkspaceSetupViewModel*>(runtime.app->router()->top()->viewModel());
    if (setup)
        until([&] { return !setup->loading(); });
    settle(300);
}

// A sync of five repositories that each fail in another way, the cockpit's summary unfolded.
void cockpitSyncEveryFailure(AppRuntime& runtime)
{
    untilAt(runtime, QStringLiteral("/"));
    storeScreenshotWorkspace(*runtime.database, QStringLiteral("w1"),
                             clock::now().addSecs(-3 * 3600).toMSecsSinceEpoch());
    const char* const names[] = {"checkout-service", "mobile-app", "design-system", "legacy-api", "docs"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        storeNorthwindRepository(*runtime.database, QString::fromLatin1(names[i]), qint64(101 + i),
                                 QStringLiteral("pending"), std::nullopt);
    runtime.container->notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(QStringLiteral("w1")));
    settle(300);
    async::waitFor(runtime.container->notifier(syncProvider)->syncWorkspace(QStringLiteral("w1")));
    settle(1000);
    click(runtime, QStringLiteral("cockpit.syncFailures.details"));
    settle(600);
}

// The demo workspace after a sync in which two of its three repositories failed: the cockpit's
// summary with the reasons unfolded.
void cockpitSyncFailures(AppRuntime& runtime)
{
    untilAt(runtime, QStringLiteral("/"));
    async::waitFor(runtime.container->notifier(demoProvider)->generateDemoData());
    const auto rows = async::waitFor(
        runtime.database->selectRaw(QStringLiteral("SELECT id, full_name FROM repositories ORDER BY id LIMIT 2")));
    RepositorySyncFailures failures;
    for (const auto& row : rows) {
        const QString id = std::get<QString>(row.values().at(0));
        const QString fullName = std::get<QString>(row.values().at(1));
        async::waitFor(runtime.database->runRaw(
            QStringLiteral("UPDATE repositories SET sync_status = 'error' WHERE id = '") + id + QStringLiteral("'")));
        failures.insert(id, FailureText{QStringLiteral("GitHub had a server error (502). Try again later."),
                                        QStringLiteral("HttpError [bad response]: GET https://api.github.com/repos/")
                                            + fullName + QStringLiteral("/commits failed with status 502")});
    }
    runtime.container->notifier(repositorySyncFailuresProvider)->set(failures);
    // Selected once its rows read as they are now.
    runtime.container->notifier(selectedWorkspaceIdProvider)->set(demo_seeds::kWorkspaceId);
    settle(1500);
    click(runtime, QStringLiteral("cockpit.syncFailures.details"));
    settle(500);
}

// The open drop-down list of `name` scrolled to its end with the mouse wheel, notch by notch.
void scrollDropDownToEnd(AppRuntime& runtime, const QString& name)
{
    openDropDown(runtime, name);
    QQuickItem* list = itemNamed(runtime, name + QStringLiteral(".list"));
    const QPointF over = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    // Each notch later than the one before: the list takes notches of one instant for one.
    ulong timestamp = 1000;
    for (int notch = 0; notch < 300 && !list->property("atYEnd").toBool(); ++notch) {
        QWheelEvent wheel(over, runtime.window()->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        wheel.setTimestamp(timestamp += 50);
        QCoreApplication::sendEvent(runtime.window(), &wheel);
        until([&] { return !list->property("moving").toBool(); }, 1000);
    }
    if (!list->property("atYEnd").toBool())
        throw std::runtime_error("the drop-down of " + name.toStdString() + " did not scroll to its end");
    settle(600);
}

// The milestone list as planning set-up leaves it: the page opened anew, its velocity card coming
// after its tiles.
void milestonesAfterSetup(AppRuntime& runtime)
{
    demoWorkspace(runtime);
    runtime.app->router()->go(QStringLiteral("/planning/setup"));
    settle(800);
    runtime.app->router()->go(QStringLiteral("/planning"));
    untilSettled(runtime);
}

// Planning set-up once its repositories and projects are listed.
void planningSetup(AppRuntime& runtime)
{
    go(runtime, QStringLiteral("/planning/setup"));
    settle(1500);
}

// The team tab of the capacity settings, its members loaded again from the database.
TeamTabViewModel* reloadedTeam(CapacitySettingsViewModel* screen)
{
    auto* team = screen ? qobject_cast<TeamTabViewModel*>(screen->tab()) : nullptr;
    if (!team)
        throw std::runtime_error("the capacity settings show no team tab");
    async::waitFor(team->loadMembers());
    return team;
}

// The capacity settings' team tab with half of the demo team gone, so that discovery has people
// to propose.
TeamTabViewModel* thinnedTeam(AppRuntime& runtime)
{
    auto service = runtime.container->read(capacityServiceProvider);
    CapacitySettingsViewModel* screen = capacity(runtime, 0);
    const QList<TeamMemberEntity> members = async::waitFor(service->getTeamMembers(demo_seeds::kWorkspaceId));
    for (qsizetype i = 0; i < members.size(); i += 2)
        async::waitFor(service->deleteTeamMember(members[i].id()));
    TeamTabViewModel* team = reloadedTeam(screen);
    settle(300);
    return team;
}

// The issue selector of the create dialog's must-have section with acme/api chosen.
IssueSelectorViewModel* issueSelector(AppRuntime& runtime)
{
    CreateMilestoneViewModel* vm = createDialog(runtime);
    if (!vm)
        throw std::runtime_error("the create dialog did not open");
    press(runtime, QStringLiteral("createMilestone.issues.must.add"));
    const auto selectors = vm->picker().findChildren<IssueSelectorViewModel*>();
    if (selectors.isEmpty())
        throw std::runtime_error("the issue selector did not open");
    selectors.first()->chooseRepository(QStringLiteral("acme/api"));
    settle(500);
    return selectors.first();
}

// Names as outside data may give them: a right-to-left name, one holding a line break and one of
// 2,000 characters.
const QString kRightToLeftName = QString::fromUtf8("\xd8\xae\xd8\xa7\xd9\x84\xd8\xaf \xd8\xb9\xd9\x85\xd8\xb1");
const QString kTwoLineName = QStringLiteral("Ada\nLovelace");
const QString kLongName = QStringLiteral("a-very-long-name-").repeated(118).left(2000);

// The team tab with members named as outside data names them: a name with a line break, a
// right-to-left name and login, and a 2,000-character name.
void awkwardTeam(AppRuntime& runtime)
{
    CapacitySettingsViewModel* screen = capacity(runtime, 0);
    auto service = runtime.container->read(capacityServiceProvider);
    const QList<TeamMemberEntity> members = async::waitFor(service->getTeamMembers(demo_seeds::kWorkspaceId));
    if (members.size() < 3)
        throw std::runtime_error("the demo team has fewer than three members");
    const auto rename = [&](const TeamMemberEntity& member, const QString& name, const QString& login) {
        async::waitFor(runtime.database->runRaw(
            QStringLiteral("UPDATE team_members SET display_name = ?, github_login = ? WHERE id = ?"),
            {name, login, member.id()}));
    };
    rename(members[0], kTwoLineName, members[0].githubLogin());
    rename(members[1], kRightToLeftName, kRightToLeftName);
    rename(members[2], kLongName, members[2].githubLogin());
    reloadedTeam(screen);
    settle(300);
}

// A demo repository whose name has 100 characters, on its page.
void longNamedRepository(AppRuntime& runtime)
{
    const QString id = demoRepository(runtime);
    const QString name = QStringLiteral("payments-reconciliation-").repeated(5).left(100);
    async::waitFor(runtime.database->runRaw(
        QStringLiteral("UPDATE repositories SET name = ?, full_name = ?, url = ? WHERE id = ?"),
        {name, QStringLiteral("northwind/") + name, QStringLiteral("https://github.com/northwind/") + name, id}));
    runtime.app->router()->push(QStringLiteral("/repository/") + id);
    settle(800);
}

// Planning set-up over the demo workspace, whose planning repository has a 2,000-character name.
void longNamedPlanningSettings(AppRuntime& runtime)
{
    untilAt(runtime, QStringLiteral("/"));
    async::waitFor(runtime.container->notifier(demoProvider)->generateDemoData());
    async::waitFor(runtime.database->runRaw(QStringLiteral("UPDATE planning_repositories SET full_name = ?"),
                                            {QStringLiteral("northwind/") + kLongName}));
    runtime.container->notifier(selectedWorkspaceIdProvider)->set(demo_seeds::kWorkspaceId);
    runtime.app->router()->go(QStringLiteral("/planning/setup"));
    settle(1500);
}

}  // namespace

// Keyboard focus on `name`, with its ring, once `name` is there and the window has stopped
// changing.
void focusByKeyboard(AppRuntime& runtime, const QString& name)
{
    // Only an active window has a focused item (Xvfb has no window manager to activate it). A
    // loaded machine can take seconds for each of these.
    runtime.window()->requestActivate();
    until([&] { return runtime.window()->isActive(); }, 15000);
    until([&] { return findItem(runtime.window()->contentItem(), name) != nullptr; }, 15000);
    untilSettled(runtime);
    // The focus as a Tab gives it (the ring shows for that reason), given at once: a walk of Tab
    // presses scrolls each list it passes, so where the picture stops would depend on the
    // machine's pace. The walk itself is the keyboard walk test's.
    if (QQuickItem* item = findItem(runtime.window()->contentItem(), name))
        item->forceActiveFocus(Qt::TabFocusReason);
    // The list scrolls to the focused item and its ring fades in.
    untilSettled(runtime);
}

void focusOnboarding(AppRuntime& runtime, const QString& name)
{
    untilAt(runtime, QStringLiteral("/onboarding"));
    settle(300);
    focusByKeyboard(runtime, name);
}

void focusRepositoryTile(AppRuntime& runtime)
{
    demoWorkspace(runtime);
    focusByKeyboard(runtime, QStringLiteral("tile.tap"));
}

const std::vector<State>& states()
{
    static const std::vector<State> all{
        {QStringLiteral("shell"), signedIn, [](AppRuntime& r) { untilAt(r, QStringLiteral("/")); }},
        {QStringLiteral("milestones"), signedIn, [](AppRuntime& r) { go(r, QStringLiteral("/planning")); }},
        {QStringLiteral("milestones-demo"), signedIn, demoMilestones},
        {QStringLiteral("milestones-demo-at-risk"), signedIn, demoMilestonesAtRisk},
        {QStringLiteral("planning-setup"), signedInWithGitHub, planningSetup},
        {QStringLiteral("planning-setup-error"), [] { return withGitHub<FailingSetupGitHub>(signedIn()); },
         planningSetup},
        {QStringLiteral("not-found"), signedIn, [](AppRuntime& r) { go(r, QStringLiteral("/nope")); }},
        {QStringLiteral("onboarding"), signedOut, [](AppRuntime& r) { untilAt(r, QStringLiteral("/onboarding")); }},
        {QStringLiteral("onboarding-error"), [] { return withGitHub<CannedGitHub>(signedOut()); },
         [](AppRuntime& r) {
             untilAt(r, QStringLiteral("/onboarding"));
             auto flow = r.container->notifier(signInFlowProvider);
             async::startDetached(flow->signIn(QStringLiteral("ghp_Screenshot0123456789abcdefghijklmnop")),
                                  QStringLiteral("sign-in"));
             until([&] { return !flow->state().busy; });
             untilAt(r, QStringLiteral("/onboarding"));
         }},
        {QStringLiteral("workspace-setup"), [] { return withGitHub<CannedGitHub>(signedIn()); },
         [](AppRuntime& r) {
             go(r, QStringLiteral("/workspace/setup"));
             auto* setup = qobject_cast<WorkspaceSetupViewModel*>(r.app->router()->top()->viewModel());
             if (!setup)
                 return;
             until([&] { return !setup->loading(); });
             setup->setName(QStringLiteral("Team Alpha"));
             setup->toggle(0);
             setup->toggle(2);
         }},
        {QStringLiteral("settings"), signedIn,
         [](AppRuntime& r) {
             untilAt(r, QStringLiteral("/"));
             async::waitFor(r.container->notifier(demoProvider)->generateDemoData());
             async::waitFor(
                 r.container->notifier(workspaceControllerProvider)->createWorkspace(QStringLiteral("Platform Team")));
             r.container->notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(demo_seeds::kWorkspaceId));
             r.app->router()->go(QStringLiteral("/settings"));
         }},
        // The message shows for four seconds; each picture is taken inside a new four seconds.
        {QStringLiteral("message"), signedIn,
         [](AppRuntime& r) {
             untilAt(r, QStringLiteral("/"));
             r.messages->show(QStringLiteral("Workspace synced"));
         },
         QSize(1280, 800), [](AppRuntime& r) { r.messages->show(QStringLiteral("Workspace synced")); }},
        {QStringLiteral("cockpit-demo"), signedIn,
         [](AppRuntime& r) {
             demoWorkspace(r);
             settle(1500);
         }},
        {QStringLiteral("cockpit-focus"), signedIn, cockpitFocus},
        {QStringLiteral("milestone-tiles"), signedIn, milestoneTiles},
        {QStringLiteral("create-milestone"), planning, [](AppRuntime& r) { createDialog(r); }},
        {QStringLiteral("create-milestone-hover"), planning,
         [](AppRuntime& r) {
             if (createDialog(r))
                 hover(r, QStringLiteral("createMilestone.close"));
         }},
        {QStringLiteral("create-milestone-date"), planning,
         [](AppRuntime& r) {
             if (createDialog(r))
                 press(r, QStringLiteral("createMilestone.commitDate"));
         }},
        // The window's minimum size.
        {QStringLiteral("create-milestone-date-small"), planning,
         [](AppRuntime& r) {
             if (createDialog(r))
                 press(r, QStringLiteral("createMilestone.commitDate"));
         },
         QSize(640, 400)},
        {QStringLiteral("issue-selector"), planning, [](AppRuntime& r) { issueSelector(r); }},
        {QStringLiteral("edit-milestone"), planning, [](AppRuntime& r) { editDialog(r); }},
        {QStringLiteral("edit-milestone-signed-out"), planning,
         [](AppRuntime& r) {
             editDialog(r);
             // As the GitHub client does on a 401 for the token in use.
             async::waitFor(r.container->notifier(authStateProvider)->signOut(SignOutReason::tokenRejected));
             settle(800);
         }},
        {QStringLiteral("capacity-team"), signedIn, [](AppRuntime& r) { capacity(r, 0); }},
        {QStringLiteral("capacity-workstreams"), signedIn, [](AppRuntime& r) { capacity(r, 1); }},
        // At the window's smallest width, with a repository whose name is longer than a line.
        {QStringLiteral("capacity-workstreams-narrow"), signedIn,
         [](AppRuntime& r) {
             CapacitySettingsViewModel* screen = capacity(r, 0);
             async::waitFor(r.container->read(capacityServiceProvider)
                                ->setRepoWorkstream(
                                    demo_seeds::kWorkspaceId, QStringLiteral("northwind-platform"),
                                    QStringLiteral("payments-reconciliation-and-settlement-service-for-every-region"),
                                    WorkstreamType::frontend));
             if (screen)
                 screen->setTabIndex(1);
         },
         QSize(640, 400)},
        {QStringLiteral("capacity-config"), signedIn, [](AppRuntime& r) { capacity(r, 2); }},
        {QStringLiteral("discovery"), signedIn, [](AppRuntime& r) { discovery(r, false); }},
        {QStringLiteral("discovery-names"), signedIn, [](AppRuntime& r) { discovery(r, true); }},
        {QStringLiteral("repository"), signedIn, repository},
        {QStringLiteral("repository-long-name"), signedIn, longNamedRepository},
        // The current configuration with a long name, and "Create New" with its field's label and hint.
        {QStringLiteral("planning-settings-long-name"), signedInWithGitHub,
         [](AppRuntime& r) {
             longNamedPlanningSettings(r);
             click(r, QStringLiteral("planningSetup.createNew"));
         }},
        {QStringLiteral("settings-productboard-open"), signedIn,
         [](AppRuntime& r) {
             demoWorkspace(r);
             r.app->router()->go(QStringLiteral("/settings"));
             settle(800);
             click(r, QStringLiteral("settings.productboard.header"));
             settle(300);
         }},
        // A stored Productboard token behind a locked keyring, the card opened.
        {QStringLiteral("settings-productboard-keyring-locked"), signedIn,
         [](AppRuntime& r) {
             demoWorkspace(r);
             async::waitFor(r.container->read(productboardSyncServiceProvider)
                                ->saveConfig(QStringLiteral("pb-screenshot-token"), demo_seeds::kWorkspaceId));
             memoryKeychain(r).setCondition(MemorySecureStore::Condition::locked);
             memoryKeychain(r).setUnlockAnswered(false);
             r.app->router()->go(QStringLiteral("/settings"));
             settle(800);
             click(r, QStringLiteral("settings.productboard.header"));
             settle(300);
         }},
        {QStringLiteral("milestones-demo-end"), signedIn,
         [](AppRuntime& r) {
             demoMilestones(r);
             auto* list = findItem(r.window()->contentItem(), QStringLiteral("milestoneList.content"));
             if (!list)
                 throw std::runtime_error("no milestone list");
             // Delegates are made as the list scrolls, and their heights place the end anew.
             until([&] {
                 QMetaObject::invokeMethod(list, "positionViewAtEnd");
                 untilSettled(r);
                 return list->property("atYEnd").toBool();
             });
             if (!list->property("atYEnd").toBool())
                 throw std::runtime_error("the milestone list does not reach its end");
         }},
        {QStringLiteral("repository-hover"), signedIn,
         [](AppRuntime& r) {
             repository(r);
             hover(r, QStringLiteral("repository.openOnGitHub"));
         }},
        // The milestone detail page, taller than the others so that the open risks fit.
        {QStringLiteral("milestone-detail"), signedIn, [](AppRuntime& r) { milestoneDetail(r, QString()); },
         QSize(1280, 1000)},
        {QStringLiteral("milestone-detail-contributors"), signedIn,
         [](AppRuntime& r) { milestoneDetail(r, QStringLiteral("contributors")); }, QSize(1280, 1000)},
        {QStringLiteral("milestone-detail-contributors-names"), signedIn,
         [](AppRuntime& r) { milestoneDetail(r, QStringLiteral("contributors"), true); }, QSize(1280, 1000)},
        {QStringLiteral("push-form"), withCannedProductboard, [](AppRuntime& r) { pushDialog(r); }},
        {QStringLiteral("push-form-no-parent"), withCannedProductboard, [](AppRuntime& r) { pushDialog(r, false); }},
        {QStringLiteral("push-results"), withCannedProductboard,
         [](AppRuntime& r) {
             PushToProductboardViewModel* vm = pushDialog(r);
             if (!vm)
                 return;
             vm->push();
             until([&] { return vm->body() == PushToProductboardViewModel::Body::Results && !vm->pushing(); }, 15000);
             settle(400);
         }},
        {QStringLiteral("push-demo"), [] { return cannedProductboardOver(signedInAsDemo()); }, demoPush},
        {QStringLiteral("push-keyring-locked"), withCannedProductboard,
         [](AppRuntime& r) { pushDialog(r, true, true); }},
        {QStringLiteral("cockpit-sync"), [] { return withGitHub<SyncingGitHub>(signedIn()); }, cockpitSync},
        {QStringLiteral("cockpit-welcome"), signedIn,
         [](AppRuntime& r) {
             untilAt(r, QStringLiteral("/"));
             settle(500);
         }},
        {QStringLiteral("risks"), signedIn, riskList},
        {QStringLiteral("cockpit-sync-error"), [] { return withGitHub<SyncingGitHub>(signedIn()); }, cockpitSyncError},
        {QStringLiteral("cockpit-sync-failures"), signedIn, cockpitSyncFailures},
        {QStringLiteral("cockpit-sync-every-failure"), [] { return withGitHub<FailingSyncGitHub>(signedIn()); },
         cockpitSyncEveryFailure},
        {QStringLiteral("repository-sync-error"), signedIn, repositorySyncError},
        {QStringLiteral("database-damaged"), damagedDatabase, databaseProblem},
        {QStringLiteral("database-foreign"), foreignDatabase, databaseProblem},
        {QStringLiteral("data-folder-read-only"), [] { return signedInWithFolder(QStringLiteral("read-only")); },
         [](AppRuntime& r) { folderProblem(r, EROFS); }},
        {QStringLiteral("data-folder-full"), [] { return signedInWithFolder(QStringLiteral("full")); },
         [](AppRuntime& r) { folderProblem(r, ENOSPC); }},
        {QStringLiteral("cockpit-interrupted"), interruptedSync, cockpitInterrupted},
        {QStringLiteral("demo-workspace-setup"), signedInAsDemo, demoWorkspaceSetup},
        {QStringLiteral("demo-leave"), signedInAsDemo,
         [](AppRuntime& r) {
             demoWorkspaceSetup(r);
             click(r, QStringLiteral("workspaceSetup.signIn"));
         }},
        {QStringLiteral("demo-create-milestone"), signedInAsDemo,
         [](AppRuntime& r) {
             demoWorkspace(r);
             CreateMilestoneViewModel* vm = createDialog(r);
             if (!vm)
                 return;
             until([&] { return vm->repositoryConfigured(); });
             vm->create();
             until([&] { return !vm->loading(); });
             settle(400);
         }},
        {QStringLiteral("focus-button"), signedOut,
         [](AppRuntime& r) { focusOnboarding(r, QStringLiteral("onboarding.connect")); }},
        {QStringLiteral("focus-field"), signedOut,
         [](AppRuntime& r) { focusOnboarding(r, QStringLiteral("onboarding.token.input")); }},
        {QStringLiteral("focus-tile"), signedIn, focusRepositoryTile},
        {QStringLiteral("focus-create-milestone"), signedIn,
         [](AppRuntime& r) {
             demoMilestones(r);
             focusByKeyboard(r, QStringLiteral("milestoneList.create"));
         }},
        {QStringLiteral("milestones-after-setup"), signedIn, milestonesAfterSetup},

        // Each dialog and drop-down list open.
        {QStringLiteral("planning-setup-projects"), signedInWithGitHub,
         [](AppRuntime& r) {
             planningSetup(r);
             openDropDown(r, QStringLiteral("planningSetup.project"));
         }},
        {QStringLiteral("push-form-features"), withCannedProductboard,
         [](AppRuntime& r) {
             pushDialog(r);
             openDropDown(r, QStringLiteral("pushToProductboard.parent"));
         }},
        {QStringLiteral("push-form-features-end"), withManyProductboardFeatures,
         [](AppRuntime& r) {
             pushDialog(r);
             scrollDropDownToEnd(r, QStringLiteral("pushToProductboard.parent"));
         }},
        {QStringLiteral("push-form-statuses"), withCannedProductboard,
         [](AppRuntime& r) {
             pushDialog(r);
             openDropDown(r, QStringLiteral("pushToProductboard.status"));
         }},
        {QStringLiteral("issue-selector-repositories"), planning,
         [](AppRuntime& r) {
             issueSelector(r);
             openDropDown(r, QStringLiteral("issueSelector.repository"));
         }},
        {QStringLiteral("capacity-config-sprint-length"), signedIn,
         [](AppRuntime& r) {
             capacity(r, 2);
             settle(500);
             openDropDown(r, QStringLiteral("capacity.config.sprintLength"));
         }},
        {QStringLiteral("capacity-config-velocity-window"), signedIn,
         [](AppRuntime& r) {
             capacity(r, 2);
             settle(500);
             openDropDown(r, QStringLiteral("capacity.config.velocityWindow"));
         }},
        {QStringLiteral("capacity-done-status"), signedIn,
         [](AppRuntime& r) {
             capacity(r, 2);
             settle(500);
             click(r, QStringLiteral("capacity.config.addStatus"));
         }},
        {QStringLiteral("capacity-member"), signedIn,
         [](AppRuntime& r) {
             thinnedTeam(r);
             click(r, QStringLiteral("capacity.member0.edit"));
         }},
        {QStringLiteral("capacity-add-member"), signedIn,
         [](AppRuntime& r) {
             thinnedTeam(r);
             click(r, QStringLiteral("capacity.team.add"));
         }},
        {QStringLiteral("capacity-team-names"), signedIn, awkwardTeam},
        {QStringLiteral("workspace-setup-sign-out"), [] { return withGitHub<CannedGitHub>(signedIn()); },
         [](AppRuntime& r) {
             go(r, QStringLiteral("/workspace/setup"));
             settle(500);
             click(r, QStringLiteral("workspaceSetup.close"));
         }},
        {QStringLiteral("capacity-delete-member"), signedIn,
         [](AppRuntime& r) {
             thinnedTeam(r);
             click(r, QStringLiteral("capacity.member0.delete"));
         }},
        {QStringLiteral("capacity-add-repository"), signedIn,
         [](AppRuntime& r) {
             capacity(r, 1);
             settle(500);
             click(r, QStringLiteral("capacity.section0.add"));
         }},
        {QStringLiteral("onboarding-keyring-locked"), [] { return lockedKeyring(); },
         [](AppRuntime& r) {
             untilAt(r, QStringLiteral("/onboarding"));
             settle(300);
         }},
        {QStringLiteral("onboarding-ask-before-clearing"), [] { return lockedKeyring(); },
         [](AppRuntime& r) {
             untilAt(r, QStringLiteral("/onboarding"));
             async::waitFor(
                 r.container->notifier(workspaceControllerProvider)->createWorkspace(QStringLiteral("Platform Team")));
             click(r, QStringLiteral("onboarding.tryDemo"));
             itemNamed(r, QStringLiteral("onboarding.dataQuestion.clear"));
             settle(400);
         }},
        {QStringLiteral("start-disconnect-failed"), [] { return lockedKeyring(true); },
         [](AppRuntime& r) {
             until([&] { return r.app->start()->failed(); });
             settle(300);
         }},
        // A Disconnect that had removed the login when the token's delete failed: the window shows
        // only the screen that finishes it.
        {QStringLiteral("start-disconnect-unfinished"), signedIn,
         [](AppRuntime& r) {
             settingsOverAWorkspace(r);
             MemorySecureStore& keychain = memoryKeychain(r);
             keychain.hold(MemorySecureStore::Operation::remove, QString::fromLatin1(TokenStorage::githubTokenKey));
             click(r, QStringLiteral("settings.disconnect"));
             click(r, QStringLiteral("settings.confirmDisconnect"));
             until([&] { return keychain.waiting() == 1; });
             keychain.failHeld();
             until([&] { return r.app->start()->failed(); });
             settle(400);
         }},
        // The start finished a Disconnect an earlier run began: the sign-in page says so.
        {QStringLiteral("onboarding-disconnect-finished"),
         [] {
             auto overrides = signedIn();
             writeLocalDataRecord(LocalDataRecord{.owner = QStringLiteral("octocat"), .disconnecting = true});
             return overrides;
         },
         [](AppRuntime& r) {
             untilAt(r, QStringLiteral("/onboarding"));
             settle(300);
         }},
        // A keychain call waits on the desktop's unlock prompt: the window says the keyring is locked.
        {QStringLiteral("settings-keyring-prompt"), signedInOnAPromptingKeychain,
         [](AppRuntime& r) {
             settingsOverAWorkspace(r);
             auto* keychain = dynamic_cast<PromptingKeychain*>(r.container->read(secureStoreProvider).get());
             if (!keychain)
                 throw std::runtime_error("the keychain is not the prompting one");
             keychain->showPrompt();
             itemNamed(r, QStringLiteral("app.keyringPrompt"));
             settle(300);
         }},
        {QStringLiteral("settings-disconnect-failed"), signedIn,
         [](AppRuntime& r) {
             settingsOverAWorkspace(r);
             memoryKeychain(r).setCondition(MemorySecureStore::Condition::locked);
             memoryKeychain(r).setUnlockAnswered(false);
             click(r, QStringLiteral("settings.disconnect"));
             click(r, QStringLiteral("settings.confirmDisconnect"));
             itemNamed(r, QStringLiteral("settings.disconnectError"));
             settle(600);
         }},
        {QStringLiteral("settings-disconnect"), signedIn,
         [](AppRuntime& r) {
             untilAt(r, QStringLiteral("/"));
             r.app->router()->go(QStringLiteral("/settings"));
             settle(800);
             click(r, QStringLiteral("settings.disconnect"));
         }},
    };
    return all;
}

namespace {

// What the window shows, as far as a layout decides it: every shown item's place, size and opacity.
QList<qreal> shapeOf(const QQuickItem* item)
{
    QList<qreal> shape;
    const std::function<void(const QQuickItem*)> walk = [&](const QQuickItem* at) {
        if (!at->isVisible())
            return;
        shape << at->x() << at->y() << at->width() << at->height() << at->opacity();
        for (const QQuickItem* child : at->childItems())
            walk(child);
    };
    walk(item);
    return shape;
}

// Something at or below `item` moves by itself: a page stack changing pages, a list scrolling.
bool moving(const QQuickItem* item)
{
    if (!item->isVisible())
        return false;
    if (item->inherits("QQuickStackView") && item->property("busy").toBool())
        return true;
    if (item->inherits("QQuickFlickable") && item->property("moving").toBool())
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [](const QQuickItem* child) { return moving(child); });
}

// A shown spinner or indeterminate bar: it asks for frames for as long as it is shown.
bool spinning(const QQuickItem* item)
{
    if (!item->isVisible())
        return false;
    if (((item->inherits("QQuickBusyIndicator") || item->inherits("kestrune::ProgressSpinner"))
         && item->property("running").toBool())
        || (item->inherits("QQuickProgressBar") && item->property("indeterminate").toBool()))
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [](const QQuickItem* child) { return spinning(child); });
}

}  // namespace

void untilSettled(AppRuntime& runtime, int quietMs)
{
    QQuickWindow* window = runtime.window();
    // Frames are counted where they are drawn, which may be the render thread.
    const auto frames = std::make_shared<std::atomic<int>>(0);
    const QMetaObject::Connection counting = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [frames] { ++*frames; }, Qt::DirectConnection);
    const DatabaseExecutor& database = runtime.database->executor();
    // A list makes the rows beyond its view over several frames: until they are whole, their
    // bindings (their names too) are not all set.
    const QQmlIncubationController* making = window->incubationController();
    const auto busy = [&] {
        return database.lastDelivered() < database.lastQueued() || moving(window->contentItem())
               || (making && making->incubatingObjectCount() > 0);
    };

    QDeadlineTimer deadline(15000);
    QDeadlineTimer quiet(quietMs);
    QList<qreal> shape = shapeOf(window->contentItem());
    int seenFrames = frames->load();
    const char* unsettled = "";
    while (!quiet.hasExpired()) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "kestrune_screenshot: the window did not settle in 15 s (%s)\n", unsettled);
            break;
        }
        settle(50);
        QList<qreal> now = shapeOf(window->contentItem());
        const int drawn = frames->load();
        const bool animating = drawn != seenFrames && !spinning(window->contentItem());
        if (busy() || animating || now != shape) {
            quiet.setRemainingTime(quietMs);
            unsettled = busy() ? "waiting for data or motion" : animating ? "animating" : "changing its layout";
        }
        shape = std::move(now);
        seenFrames = drawn;
    }
    QObject::disconnect(counting);
}

void settle(int ms)
{
    // A loop that sleeps until the next event, not one that spins: many pictures are taken in a row.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

const State* find(const QString& name)
{
    for (const auto& state : states())
        if (state.name == name)
            return &state;
    return nullptr;
}

}  // namespace kestrune::screenshot

#include "states.moc"
