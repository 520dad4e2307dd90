/*
 * Holds up to two problems, the data folder's and the database file's, and shows the folder's
 * first. The file's problem arrives through a subscription to the database, the folder's through
 * showFolderProblem. Retrying and moving aside both run through attempt, which takes the folder
 * first, then reopens the file, then has the dependent providers load again. busy_ keeps a second
 * attempt from starting while the file is being reopened, and notifier_ announces the changes of
 * state.
 */
#include "features/storage/presentation/database_problem_view_model.h"

#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/storage/presentation/database_problem_texts.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/ui/message_bar.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace kestrune {

DatabaseProblemViewModel::DatabaseProblemViewModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container)
{
    // Without a database the object still works for a folder problem: database_ stays null, which
    // attempt checks before reopening.
    try {
        database_ = container.read(databaseProvider);
    } catch (...) {
        log::console(QStringLiteral("[Database] No database to follow: ") + async::describe(std::current_exception()));
        return;
    }
    // An error on the stream is ignored, so the problem last received stays.
    subscription_ = database_->watchProblem().listen(
        [this](const std::optional<DatabaseProblem>& problem) { show(problem); }, [](std::exception_ptr) {});
}

DatabaseProblemViewModel::~DatabaseProblemViewModel() = default;

void DatabaseProblemViewModel::show(const std::optional<DatabaseProblem>& problem)
{
    problem_ = problem;
    notifier_.publish();
}

// An empty `retry` is allowed, but then takeFolder finds the same problem each time and the
// folder's cover stays.
void DatabaseProblemViewModel::showFolderProblem(DatabaseProblem problem, FolderRetry retry)
{
    folderProblem_ = std::move(problem);
    folderRetry_ = std::move(retry);
    notifier_.publish();
}

QString DatabaseProblemViewModel::title() const
{
    return current() ? storage::problemTitle(current()->kind) : QString();
}

QString DatabaseProblemViewModel::message() const
{
    return current() ? storage::problemMessage(*current()) : QString();
}

QString DatabaseProblemViewModel::detail() const
{
    return current() ? current()->detail : QString();
}

bool DatabaseProblemViewModel::canMoveAside() const
{
    // A folder problem rules this out even when the file is damaged too, since the cover then
    // speaks of the folder.
    return !folderProblem_ && problem_ && storage::canMoveAside(problem_->kind);
}

void DatabaseProblemViewModel::quit()
{
    QCoreApplication::quit();
}

void DatabaseProblemViewModel::retry()
{
    async::startDetached(retryNow(), QStringLiteral("[Database] retry"));
}

void DatabaseProblemViewModel::moveAside()
{
    async::startDetached(moveAsideNow(), QStringLiteral("[Database] move aside"));
}

QCoro::Task<> DatabaseProblemViewModel::retryNow()
{
    return attempt(false);
}

QCoro::Task<> DatabaseProblemViewModel::moveAsideNow()
{
    return attempt(true);
}

bool DatabaseProblemViewModel::takeFolder()
{
    std::optional<DatabaseProblem> still;
    try {
        still = folderRetry_ ? folderRetry_() : folderProblem_;
    } catch (...) {
        // The folder's problem and its retry are kept on a throw, so the user can try again.
        errorText_ = QStringLiteral("Error: ") + async::describe(std::current_exception());
        return false;
    }
    if (still) {
        folderProblem_ = std::move(still);
        errorText_ = QStringLiteral("Error: ") + folderProblem_->detail;
        return false;
    }
    folderProblem_.reset();
    folderRetry_ = {};
    return true;
}

QCoro::Task<> DatabaseProblemViewModel::attempt(bool moving)
{
    // The move is checked again here, because the problem may have changed since the button was
    // drawn.
    if (busy_ || (moving && !canMoveAside()))
        co_return;
    errorText_.clear();
    // The folder first: the file cannot be opened well in a folder that takes no writes, and
    // whatever was read from it meanwhile is read again below.
    if (folderProblem_ && !takeFolder()) {
        notifier_.publish();
        co_return;
    }
    // The folder has been taken by now, so its cleared problem is still announced although there
    // is no file to reopen.
    if (!database_) {
        notifier_.publish();
        co_return;
    }
    busy_ = true;
    notifier_.publish();
    // This object may be destroyed while the reopening is awaited. The local copies keep the
    // database alive and let the coroutine go on without touching members until `alive` has been
    // checked.
    QPointer<DatabaseProblemViewModel> alive(this);
    const std::shared_ptr<AppDatabase> database = database_;
    ProviderContainer* container = &container_;
    std::exception_ptr failure;
    QString moved;
    try {
        if (moving)
            moved = co_await database->moveAsideAndReopen();
        else
            co_await database->reopen();
    } catch (...) {
        // Only stored here, because errorText_ may not be touched before the check of `alive`.
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    busy_ = false;
    if (failure) {
        errorText_ = QStringLiteral("Error: ") + async::describe(failure);
        notifier_.publish();
        co_return;
    }
    notifier_.publish();
    // What was read while the file could not be used is read again.
    container->invalidate(workspacesProvider);
    container->invalidate(demoProvider);
    if (moving)
        container->read(ui::messageBarProvider)
            ->show(QStringLiteral("Started with a new database; the old file was kept as ")
                   + QFileInfo(moved).fileName());
}

}  // namespace kestrune
