#include "features/auth/presentation/sign_in_flow.h"

#include "core/auth/auth_provider.h"
#include "core/auth/keychain_problem.h"
#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "core/network/failure_text.h"
#include "core/network/github_client.h"
#include "core/routing/router_provider.h"
#include "features/demo/data/demo_seeds.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/settings/data/local_data_controller.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/base/single_line.h"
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

LocalDataQuestion demoQuestion(const std::optional<QString>& owner)
{
    // The login is read as one word: a line never breaks at its hyphens.
    const QString whose = owner ? QStringLiteral("the Kestrune data of @") + unbroken(*owner)
                                : QStringLiteral("Kestrune data of an earlier sign-in whose GitHub login is not known");
    return LocalDataQuestion{
        .title = QStringLiteral("Replace the local data?"),
        .text = QStringLiteral("This computer holds ") + whose
                + QStringLiteral(": its workspaces, planning set-up, team and workstreams. Starting the demo clears "
                                 "all of it, and it cannot be brought back."),
        .clearLabel = QStringLiteral("Clear and start demo"),
        .keepLabel = std::nullopt,
    };
}

LocalDataQuestion unknownOwnerQuestion(const QString& login)
{
    return LocalDataQuestion{
        .title = QStringLiteral("Keep the local data?"),
        .text = QStringLiteral("This computer holds Kestrune data of an earlier sign-in whose GitHub login is not "
                               "known: workspaces, planning set-up, team and workstreams. Keep it for @")
                + unbroken(login) + QStringLiteral(", or clear it before signing in?"),
        .clearLabel = QStringLiteral("Clear data"),
        .keepLabel = QStringLiteral("Keep data"),
    };
}

SignInFlowState SignInFlow::build(Ref& ref)
{
    // A question still open when the application ends is Cancel: the flow ends instead of waiting.
    ref.onDispose([this] { answer(LocalDataAnswer::cancel); });
    return {};
}

void SignInFlow::publish(bool busy, std::optional<QString> error, QString typedToken)
{
    setState(SignInFlowState{
        .busy = busy, .question = std::nullopt, .error = std::move(error), .typedToken = std::move(typedToken)});
}

void SignInFlow::go(const QString& location)
{
    // The router of now: signing in or out has replaced the one the flow started under.
    if (const std::shared_ptr<routing::Router> router = ref().read(routerProvider))
        router->go(location);
}

namespace {

// g++ 12 destroys an aggregate temporary in `co_await T{...}` twice: a constructor.
class AnswerAwaiter {
public:
    AnswerAwaiter(std::coroutine_handle<>* waiter, const std::optional<LocalDataAnswer>* answer)
        : waiter_(waiter), answer_(answer)
    {
    }
    bool await_ready() const noexcept { return answer_->has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { *waiter_ = handle; }
    void await_resume() const noexcept {}

private:
    std::coroutine_handle<>* waiter_;
    const std::optional<LocalDataAnswer>* answer_;
};

}  // namespace

QCoro::Task<LocalDataAnswer> SignInFlow::ask(LocalDataQuestion question)
{
    answer_.reset();
    SignInFlowState asking = state();
    asking.question = std::move(question);
    setState(std::move(asking));
    co_await AnswerAwaiter(&answerWaiter_, &answer_);
    SignInFlowState answered = state();
    answered.question.reset();
    setState(std::move(answered));
    co_return *std::exchange(answer_, std::nullopt);
}

void SignInFlow::answer(LocalDataAnswer answer)
{
    if (!answerWaiter_ || answer_)
        return;
    answer_ = answer;
    std::exchange(answerWaiter_, nullptr).resume();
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

    const std::shared_ptr<AuthNotifier> auth = ref().notifier(authStateProvider);
    QString failure;
    try {
        co_await auth->signInWithToken(token);
    } catch (...) {
        // Nothing was stored: the keychain holds what it held before, and nothing is signed out.
        const std::exception_ptr error = std::current_exception();
        failure = withoutSecret(failureSummary(error), token);
        log::console(QStringLiteral("Sign in error: ") + withoutSecret(async::describe(error), token));
        log::console(QStringLiteral("Stack trace: ") + currentExceptionType());
    }
    if (!failure.isNull()) {
        publish(false, QStringLiteral("Authentication failed: ") + failure, typed);
        co_return;
    }

    bool cancelled = false;
    try {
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
        const std::shared_ptr<LocalDataController> local = ref().notifier(localDataControllerProvider);
        const LocalDataOwnership ownership = co_await local->ownership();
        bool cleared = false;
        if (ownership.owner && !sameLogin(*ownership.owner, verified)) {
            log::console(QStringLiteral("Local data belongs to another sign-in: clearing it"));
            co_await local->clearAll();
            cleared = true;
        } else if (!ownership.owner && ownership.hasData) {
            // Named first: g++ 12 destroys an aggregate temporary inside a co_await twice.
            LocalDataQuestion question = unknownOwnerQuestion(verified);
            const LocalDataAnswer answer = co_await ask(std::move(question));
            cancelled = answer == LocalDataAnswer::cancel;
            if (answer == LocalDataAnswer::clear) {
                co_await local->clearAll();
                cleared = true;
            }
        }
        if (!cancelled) {
            // The user's own data kept: its workspace is there already, so the cockpit opens.
            bool keptWorkspace = false;
            if (!cleared && ownership.hasData)
                keptWorkspace = !(co_await ref().read(databaseProvider)->getAllWorkspaces()).empty();
            local->recordOwner(verified);
            co_await auth->updateUserInfo(verified, std::move(avatar));
            go(keptWorkspace ? QStringLiteral("/") : QString::fromLatin1(setupLocation));
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        failure = withoutSecret(failureSummary(error), token);
        log::console(QStringLiteral("Sign in error: ") + withoutSecret(async::describe(error), token));
        log::console(QStringLiteral("Stack trace: ") + currentExceptionType());
    }
    if (failure.isNull() && !cancelled) {
        // The page that started this is gone; the next onboarding page starts clean.
        publish(false, std::nullopt, QString());
        co_return;
    }
    // Nothing of the refused (or declined) token may stay: signOut removes token and login, and
    // when it cannot, it says so in the log and the token's state is left as it is.
    try {
        co_await auth->signOut();
    } catch (...) {
        log::console(QStringLiteral("Sign out after a failed sign-in failed: ")
                     + withoutSecret(async::describe(std::current_exception()), token));
    }
    if (cancelled)
        publish(false, std::nullopt, typed);
    else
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
        const QString demoLogin = QString::fromLatin1(AuthNotifier::demoLogin);
        const std::shared_ptr<LocalDataController> local = ref().notifier(localDataControllerProvider);
        const LocalDataOwnership ownership = co_await local->ownership();
        // The demo user is someone else to the data of a GitHub login, and to data nobody owns.
        if (!ownership.owner || !sameLogin(*ownership.owner, demoLogin)) {
            if (ownership.hasData) {
                LocalDataQuestion question = demoQuestion(ownership.owner);
                if (co_await ask(std::move(question)) != LocalDataAnswer::clear) {
                    publish(false, std::nullopt, typed);
                    co_return;
                }
            }
            co_await local->clearAll();
        }
        // Recorded before the generator writes its first row: a generation cut off half-way leaves
        // rows that are known to be the demo's.
        local->recordOwner(demoLogin);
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
        const std::exception_ptr error = std::current_exception();
        log::console(QStringLiteral("Demo start failed: ") + async::describe(error));
        failure = QStringLiteral("Failed to load demo: ") + failureSummary(error);
    }
    const QString keptText = failure ? typed : QString();
    publish(false, std::move(failure), keptText);
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<SignInFlow> signInFlowProvider{"signInFlowProvider"};

}  // namespace kestrune
