/*
 * Keeps the demo mode's state in step with the database. Each build starts a detached check for
 * stored demo data and returns the initial state at once; the check publishes its answer later.
 * Generation publishes its own progress and turns failures into state.
 */
#include "features/demo/presentation/demo_provider.h"

#include "core/database/database_provider.h"
#include "features/demo/data/demo_data_generator.h"
#include "features/demo/data/demo_seeds.h"
#include "platform/async/task.h"

#include <exception>

namespace kestrune {

DemoState DemoState::copyWith(Changes changes) const
{
    // The flags fall back to the present values, but the error does not, so a copy made to show
    // loading also removes an old error.
    return DemoState(changes.isLoading.valueOr(isLoading_), changes.hasDemoData.valueOr(hasDemoData_),
                     std::move(changes.error));
}

DemoState DemoNotifier::build(Ref& ref)
{
    database_ = ref.watch(databaseProvider);
    ++build_;
    // The check suspends at its first statement, so its result always arrives after this build.
    async::startDetached(_checkDemoData(database_, build_), QStringLiteral("Demo data check failed"));
    return DemoState();
}

QCoro::Task<> DemoNotifier::_checkDemoData(std::shared_ptr<AppDatabase> database, quint64 build)
{
    auto keep = keepAlive();
    // A failing check leaves the state as it was; the failure reaches the console.
    const bool exists = co_await DemoDataGenerator::hasDemoData(*database);
    // A newer build has raised the counter during the wait, so this answer belongs to an earlier
    // database and is dropped.
    if (build != build_)
        co_return;
    auto changes = DemoState::Changes{.hasDemoData = exists};
    setState(state().copyWith(std::move(changes)));
}

QCoro::Task<> DemoNotifier::generateDemoData()
{
    auto keep = keepAlive();
    // The generator works on a reference, so this copy keeps the database alive even if a rebuild
    // replaces the member.
    const std::shared_ptr<AppDatabase> database = database_;
    setState(state().copyWith({.isLoading = true}));
    try {
        // Thrown inside the try block, so a missing database is reported in the state like any
        // other failure.
        if (!database)
            throw std::logic_error("the demo data has no database");
        DemoDataGenerator generator(*database);
        co_await generator.generateAll();
        setState(state().copyWith({.isLoading = false, .hasDemoData = true}));
    } catch (...) {
        const QString text = async::describe(std::current_exception());
        auto changes =
            DemoState::Changes{.isLoading = false, .error = QStringLiteral("Failed to generate demo data: ") + text};
        setState(state().copyWith(std::move(changes)));
    }
}

bool isDemoWorkspace(const std::optional<QString>& workspaceId)
{
    return workspaceId.has_value() && *workspaceId == demo_seeds::kWorkspaceId;
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<DemoNotifier> demoProvider{"demoProvider"};

}  // namespace kestrune
