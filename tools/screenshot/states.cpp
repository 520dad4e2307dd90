#include "states.h"

#include "core/auth/token_storage.h"
#include "core/network/github_client.h"
#include "features/demo/data/demo_seeds.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/http/http_client.h"
#include "platform/http/http_interceptor.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/ui/message_bar.h"

#include <QDeadlineTimer>
#include <QGuiApplication>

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

// Runs the event loop for a while, so that values arriving through streams are shown.
void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// GitHub answered in process: a few repositories and open projects for planning set-up.
class CannedGitHub : public HttpInterceptor {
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
            body = Json{{"data",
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
    http->addInterceptor(std::make_shared<CannedGitHub>());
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
    settle(1500);
}

}  // namespace

const std::vector<State>& states()
{
    static const std::vector<State> all{
        {QStringLiteral("shell"), signedIn, [](AppRuntime& r) { untilAt(r, QStringLiteral("/")); }},
        {QStringLiteral("milestones"), signedIn, [](AppRuntime& r) { go(r, QStringLiteral("/planning")); }},
        {QStringLiteral("milestones-demo"), signedIn, demoMilestones},
        {QStringLiteral("planning-setup"), signedInWithGitHub,
         [](AppRuntime& r) {
             go(r, QStringLiteral("/planning/setup"));
             settle(1500);
         }},
        {QStringLiteral("not-found"), signedIn, [](AppRuntime& r) { go(r, QStringLiteral("/nope")); }},
        {QStringLiteral("onboarding"), signedOut, [](AppRuntime& r) { untilAt(r, QStringLiteral("/onboarding")); }},
        {QStringLiteral("message"), signedIn,
         [](AppRuntime& r) {
             untilAt(r, QStringLiteral("/"));
             r.messages->show(QStringLiteral("Workspace synced"));
         }},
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
