#include "states.h"

#include "core/auth/token_storage.h"
#include "core/network/api_http_client.h"
#include "features/auth/presentation/sign_in_flow.h"
#include "features/demo/data/demo_seeds.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/workspace/presentation/workspace_controller.h"
#include "features/workspace/presentation/workspace_setup_view_model.h"
#include "platform/async/task.h"
#include "platform/http/http_interceptor.h"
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

// GitHub as the pictures need it, answered before anything is sent: five repositories of the user,
// and a token that GitHub refuses.
class CannedGitHub final : public HttpInterceptor {
public:
    QCoro::Task<HttpStep> onRequest(HttpRequest& request) override
    {
        if (request.path == QLatin1String("/user/repos"))
            co_return HttpStep::resolve(answer(request, 200, repositories()));
        if (request.path == QLatin1String("/user")) {
            HttpResponse refused = answer(request, 401, nlohmann::ordered_json{{"message", "Bad credentials"}});
            throw HttpError(HttpError::Kind::BadResponse, request, std::move(refused),
                            QStringLiteral("GET /user failed with status 401"));
        }
        co_return HttpStep::next();
    }

private:
    static HttpResponse answer(const HttpRequest& request, int status, nlohmann::ordered_json body)
    {
        HttpResponse response;
        response.status = status;
        response.data = std::move(body);
        response.request = request;
        response.url = request.url();
        return response;
    }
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

std::vector<ProviderOverride> withCannedGitHub(std::vector<ProviderOverride> overrides)
{
    overrides.push_back(apiHttpClientProvider.overrideWith([](Ref& ref) {
        std::shared_ptr<HttpClient> client = makeApiHttpClient(ref);
        client->addInterceptor(std::make_shared<CannedGitHub>());
        return client;
    }));
    return overrides;
}

// Runs the event loop until `done` holds (at most five seconds).
void until(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && !done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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

}  // namespace

const std::vector<State>& states()
{
    static const std::vector<State> all{
        {QStringLiteral("shell"), signedIn, [](AppRuntime& r) { untilAt(r, QStringLiteral("/")); }},
        {QStringLiteral("milestones"), signedIn, [](AppRuntime& r) { go(r, QStringLiteral("/planning")); }},
        {QStringLiteral("not-found"), signedIn, [](AppRuntime& r) { go(r, QStringLiteral("/nope")); }},
        {QStringLiteral("onboarding"), signedOut, [](AppRuntime& r) { untilAt(r, QStringLiteral("/onboarding")); }},
        {QStringLiteral("onboarding-error"), [] { return withCannedGitHub(signedOut()); },
         [](AppRuntime& r) {
             untilAt(r, QStringLiteral("/onboarding"));
             auto flow = r.container->notifier(signInFlowProvider);
             async::startDetached(flow->signIn(QStringLiteral("ghp_Screenshot0123456789abcdefghijklmnop")),
                                  QStringLiteral("sign-in"));
             until([&] { return !flow->state().busy; });
             untilAt(r, QStringLiteral("/onboarding"));
         }},
        {QStringLiteral("workspace-setup"), [] { return withCannedGitHub(signedIn()); },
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
             async::waitFor(r.container->notifier(workspaceControllerProvider)->createWorkspace(
                 QStringLiteral("Platform Team")));
             r.container->notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(demo_seeds::kWorkspaceId));
             r.app->router()->go(QStringLiteral("/settings"));
         }},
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
