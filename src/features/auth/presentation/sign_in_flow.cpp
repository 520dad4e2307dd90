#include "features/auth/presentation/sign_in_flow.h"

#include "core/auth/auth_provider.h"
#include "core/network/github_client.h"
#include "core/routing/router_provider.h"
#include "features/demo/data/demo_seeds.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/settings/data/local_data_controller.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/ui/message_bar.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <utility>

namespace kestrune {

namespace {

// C++ exceptions carry no stack; the console gets the failure's type instead.
QString currentExceptionType()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("unknown");
    int status = 0;
    char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString text = QString::fromUtf8(status == 0 && name ? name : type->name());
    std::free(name);
    return text;
}

}  // namespace

QString withoutSecret(QString text, const QString& secret)
{
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("***"));
    return text;
}

void SignInFlow::publish(bool busy, std::optional<QString> error, QString typedToken)
{
    setState(SignInFlowState{.busy = busy, .error = std::move(error), .typedToken = std::move(typedToken)});
}

void SignInFlow::go(const QString& location)
{
    // The router of now: signing in or out has replaced the one the flow started under.
    if (const std::shared_ptr<routing::Router> router = ref().read(routerProvider))
        router->go(location);
}

QCoro::Task<> SignInFlow::signIn(QString typed)
{
    auto keep = keepAlive();
    if (state().busy)
        co_return;
    const QString token = typed.trimmed();
    if (token.isEmpty()) {
        publish(false, QStringLiteral("Please enter a GitHub token"), typed);
        co_return;
    }
    publish(true, std::nullopt, typed);

    QString failure;
    try {
        const std::shared_ptr<AuthNotifier> auth = ref().notifier(authStateProvider);
        co_await auth->signInWithToken(token);
        // What proves the token: GitHub refuses a token it does not know here.
        const std::shared_ptr<GitHubClient> github = ref().read(githubClientProvider);
        const nlohmann::ordered_json user = co_await github->getCurrentUser();
        const auto login = user.find("login");
        if (!user.is_object() || login == user.end() || !login->is_string())
            throw std::runtime_error("Exception: the GitHub user has no login");
        std::optional<QString> avatar;
        if (const auto a = user.find("avatar_url"); a != user.end() && a->is_string())
            avatar = QString::fromStdString(a->get<std::string>());
        const QString verified = QString::fromStdString(login->get<std::string>());
        // Still on this page: another login's data goes before the user is let in.
        co_await ref().notifier(localDataControllerProvider)->claimFor(verified);
        co_await auth->updateUserInfo(verified, std::move(avatar));
        go(QString::fromLatin1(setupLocation));
    } catch (...) {
        failure = withoutSecret(async::describe(std::current_exception()), token);
        log::console(QStringLiteral("Sign in error: ") + failure);
        log::console(QStringLiteral("Stack trace: ") + currentExceptionType());
    }
    if (failure.isNull()) {
        // The page that started this is gone; the next onboarding page starts clean.
        publish(false, std::nullopt, QString());
        co_return;
    }
    // Nothing of the refused token may stay: signOut never raises and removes token and login.
    try {
        co_await ref().notifier(authStateProvider)->signOut();
    } catch (...) {
        log::console(QStringLiteral("Sign out after a failed sign-in failed: ")
                     + withoutSecret(async::describe(std::current_exception()), token));
    }
    publish(false, QStringLiteral("Authentication failed: ") + failure, typed);
}

QCoro::Task<> SignInFlow::tryDemo()
{
    auto keep = keepAlive();
    if (state().busy)
        co_return;
    const QString typed = state().typedToken;
    publish(true, std::nullopt, typed);
    std::optional<QString> failure;
    try {
        // The demo user is someone else to the data of a GitHub login.
        co_await ref().notifier(localDataControllerProvider)->claimFor(QString::fromLatin1(AuthNotifier::demoLogin));
        const std::shared_ptr<DemoNotifier> demo = ref().notifier(demoProvider);
        co_await demo->generateDemoData();
        // The generator keeps its failure in its state; the demo start goes on regardless.
        const std::optional<QString> generationError = demo->state().error();
        co_await ref().notifier(authStateProvider)->signInAsDemo();
        ref().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(demo_seeds::kWorkspaceId));
        go(QStringLiteral("/"));
        if (generationError)
            ref().read(ui::messageBarProvider)->show(*generationError);
    } catch (...) {
        failure = QStringLiteral("Failed to load demo: ") + async::describe(std::current_exception());
    }
    const QString keptText = failure ? typed : QString();
    publish(false, std::move(failure), keptText);
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<SignInFlow> signInFlowProvider{"signInFlowProvider"};

}  // namespace kestrune
