#include "states.h"

#include "core/auth/token_storage.h"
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
