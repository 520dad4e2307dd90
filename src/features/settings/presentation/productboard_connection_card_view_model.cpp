/*
 * Drives the card on which a workspace's Productboard token is stored, tested and removed.
 * Loading, retrying and connecting lead, once a token is stored, to _testStoredToken, which sets
 * connected_ from the service's answer. busy_ is raised while a token is saved or tested or the
 * keychain unlocked, and turns away further connect, disconnect and retry calls. Changes reach the
 * view through notifier_.publish(). The coroutines can outlive this object, so those that use its
 * members after a co_await hold a QPointer and check it first.
 */
#include "features/settings/presentation/productboard_connection_card_view_model.h"

#include "core/auth/keychain_problem.h"
#include "core/auth/token_storage.h"
#include "core/network/github_sign_in.h"
#include "features/productboard/data/productboard_sync_service.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"

#include <QPointer>

#include <exception>
#include <memory>

namespace kestrune {

namespace {

const QString kConnectFailed = QStringLiteral("Failed to connect. Check your API token.");

}  // namespace

ProductboardConnectionCardViewModel::ProductboardConnectionCardViewModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container)
{
    // Both the listener and the check after it can get here; loadStarted_ lets just the first of
    // them load.
    const auto startLoading = [this] {
        if (loadStarted_)
            return;
        loadStarted_ = true;
        async::startDetached(_loadConfig(), QStringLiteral("[Productboard] Loading the connection"));
    };
    if (container_.read(workspacesProvider).hasValue()) {
        startLoading();
        return;
    }
    // _loadConfig gives up without a selected workspace, so it is held back until the workspaces
    // stop loading. A load that ended in an error ends the wait too.
    workspacesWait_ =
        container_.listen(workspacesProvider, [startLoading](const AsyncValue<QList<WorkspaceEntity>>& value) {
            if (!value.isLoading())
                startLoading();
        });
    // The first value may have arrived while subscribing.
    if (!container_.read(workspacesProvider).isLoading())
        startLoading();
}

QString ProductboardConnectionCardViewModel::statusText() const
{
    if (connected_)
        return QStringLiteral("Connected");
    // A token may well be stored: "not connected" would be a guess.
    if (keyringProblem_)
        return errorText();
    return QStringLiteral("Not connected (optional)");
}

// Besides returning the text it sets keyringProblem_, which statusText and retry go by. A failure
// that is not the keychain's therefore clears the flag.
QString ProductboardConnectionCardViewModel::_readFailure(const std::exception_ptr& failure)
{
    keyringProblem_ = !keychainProblemText(failure).isEmpty();
    // Refused in demo mode: only the reason, without the exception's prefix.
    if (isGitHubSignInRequired(failure))
        return QString::fromLatin1(GitHubSignInRequired::text);
    return keychainProblemOrErrorText(failure);
}

// Setting the same text again publishes nothing, which ends the round trip when a view writes back
// what it was just told.
void ProductboardConnectionCardViewModel::setToken(const QString& token)
{
    if (token == token_)
        return;
    token_ = token;
    notifier_.publish();
}

void ProductboardConnectionCardViewModel::toggleExpanded()
{
    expanded_ = !expanded_;
    notifier_.publish();
}

void ProductboardConnectionCardViewModel::connectProductboard()
{
    if (busy_)
        return;
    async::startDetached(_testConnection(), QStringLiteral("[Productboard] Connecting"));
}

void ProductboardConnectionCardViewModel::disconnectProductboard()
{
    if (busy_)
        return;
    async::startDetached(_disconnect(), QStringLiteral("[Productboard] Disconnecting"));
}

void ProductboardConnectionCardViewModel::retry()
{
    if (busy_ || !keyringProblem_)
        return;
    async::startDetached(_retry(), QStringLiteral("[Productboard] Loading the connection again"));
}

// Asks the keychain to unlock, then loads as at the start. If the token can be read this time,
// _loadConfig drops the problem and goes on to test it.
QCoro::Task<> ProductboardConnectionCardViewModel::_retry()
{
    QPointer<ProductboardConnectionCardViewModel> self(this);
    // The local shared pointer keeps the storage alive across the co_await, even if this object
    // goes meanwhile.
    const std::shared_ptr<TokenStorage> tokens = container_.read(tokenStorageProvider);
    busy_ = true;
    notifier_.publish();
    co_await tokens->unlock();
    if (!self)
        co_return;
    // The problem stays shown until the read says otherwise.
    busy_ = false;
    co_await _loadConfig();
}

QCoro::Task<> ProductboardConnectionCardViewModel::_loadConfig()
{
    QPointer<ProductboardConnectionCardViewModel> self(this);
    const std::optional<WorkspaceEntity> workspace = container_.read(selectedWorkspaceProvider);
    if (!workspace)
        co_return;
    // Taken once, so that the read and the test concern the same workspace even if another is
    // selected in between.
    const QString workspaceId = workspace->id();
    const std::shared_ptr<ProductboardSyncService> service = container_.read(productboardSyncServiceProvider);
    bool stored = false;
    try {
        const std::optional<ProductboardConfig> config = co_await service->getConfig(workspaceId);
        stored = config && !config->apiToken.isEmpty();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        errorText_ = _readFailure(failure);
        notifier_.publish();
        co_return;
    }
    if (!self)
        co_return;
    // The read went through, so the keychain problem is over whether or not a token was found. An
    // error text of another kind is left alone.
    if (keyringProblem_) {
        keyringProblem_ = false;
        errorText_.reset();
        notifier_.publish();
    }
    if (!stored)
        co_return;
    co_await _testStoredToken(workspaceId);
}

QCoro::Task<> ProductboardConnectionCardViewModel::_testConnection()
{
    QPointer<ProductboardConnectionCardViewModel> self(this);
    const std::optional<WorkspaceEntity> workspace = container_.read(selectedWorkspaceProvider);
    if (!workspace)
        co_return;
    // Blanks around a pasted token are dropped; a field holding nothing else counts as empty, and
    // nothing is stored.
    const QString token = token_.trimmed();
    if (token.isEmpty()) {
        errorText_ = QStringLiteral("Please enter an API token");
        notifier_.publish();
        co_return;
    }
    const QString workspaceId = workspace->id();
    // Stored before the test: a token that then fails stays stored for the workspace.
    const std::optional<QString> failure = co_await _saveToken(token, workspaceId);
    if (!self)
        co_return;
    if (failure) {
        connected_ = false;
        _showFailure(*failure);
        co_return;
    }
    co_await _testStoredToken(workspaceId);
}

// The id is taken by value so that the coroutine's own frame holds it across the co_await.
QCoro::Task<> ProductboardConnectionCardViewModel::_testStoredToken(QString workspaceId)
{
    QPointer<ProductboardConnectionCardViewModel> self(this);
    const std::shared_ptr<ProductboardSyncService> service = container_.read(productboardSyncServiceProvider);
    busy_ = true;
    notifier_.publish();
    std::exception_ptr failure;
    bool accepted = false;
    try {
        accepted = co_await service->testConnection(workspaceId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // An exception leaves accepted false, so this covers all three outcomes: accepted, refused and
    // failed.
    connected_ = accepted;
    // Must come before _readFailure, which raises the flag again when the failure is the
    // keychain's.
    keyringProblem_ = false;
    if (failure)
        errorText_ = _readFailure(failure);
    else if (!accepted)
        errorText_ = kConnectFailed;
    if (accepted)
        token_.clear();  // the field is hidden while connected; the keychain keeps the token
    busy_ = false;
    notifier_.publish();
}

// Disconnecting saves an empty token for the workspace; _loadConfig treats an empty one as not
// stored.
QCoro::Task<> ProductboardConnectionCardViewModel::_disconnect()
{
    QPointer<ProductboardConnectionCardViewModel> self(this);
    const std::optional<WorkspaceEntity> workspace = container_.read(selectedWorkspaceProvider);
    if (!workspace)
        co_return;
    const QString workspaceId = workspace->id();
    QString noToken;
    const std::optional<QString> failure = co_await _saveToken(std::move(noToken), workspaceId);
    if (!self)
        co_return;
    if (failure) {
        // The token may still be stored: the card stays connected and says why.
        _showFailure(*failure);
        co_return;
    }
    token_.clear();
    connected_ = false;
    busy_ = false;
    notifier_.publish();
}

// Returns the failure as text, or nothing on success. busy_ stays raised either way: the caller
// goes on to the test or lowers it itself. No member is touched after the co_await, so there is no
// QPointer here, but the caller must check its own before going on.
QCoro::Task<std::optional<QString>> ProductboardConnectionCardViewModel::_saveToken(QString token, QString workspaceId)
{
    const std::shared_ptr<ProductboardSyncService> service = container_.read(productboardSyncServiceProvider);
    busy_ = true;
    errorText_.reset();
    notifier_.publish();
    try {
        co_await service->saveConfig(std::move(token), workspaceId);
    } catch (...) {
        co_return keychainProblemOrErrorText(std::current_exception());
    }
    co_return std::nullopt;
}

// Ends an operation that _saveToken began: it lowers busy_, so the buttons work again, and shows
// the text in the same publish.
void ProductboardConnectionCardViewModel::_showFailure(const QString& text)
{
    errorText_ = text;
    busy_ = false;
    notifier_.publish();
}

}  // namespace kestrune
