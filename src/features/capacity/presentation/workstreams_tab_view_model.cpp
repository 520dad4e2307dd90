/*
 * Loads a workspace's repository mappings into the four sections and sends additions and removals
 * to the capacity service. The work runs in detached coroutines, which copy what they need before
 * they wait and look at the view model afterwards only once a QPointer shows that it still exists.
 * A successful write doesn't edit the sections: it calls reload(), which reads the whole set
 * again. The dialog's only state is the workstream it was opened for.
 */
#include "features/capacity/presentation/workstreams_tab_view_model.h"

#include "core/database/errors.h"
#include "features/capacity/presentation/capacity_texts.h"
#include "features/planning/presentation/capacity_providers.h"
#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/ui/message_bar.h"

#include <iterator>

#include <sqlite3.h>

namespace kestrune {

namespace {

const QString workstreamsLog = QStringLiteral("[Capacity]");

}  // namespace

WorkstreamsTabViewModel::WorkstreamsTabViewModel(ProviderContainer& container, QString workspaceId, QObject* parent)
    : CapacityTabViewModel(parent),
      container_(container),
      workspaceId_(std::move(workspaceId)),
      service_(container.read(capacityServiceProvider))
{
    reload();
}

WorkstreamsTabViewModel::~WorkstreamsTabViewModel() = default;

void WorkstreamsTabViewModel::reload()
{
    async::startDetached(loadWorkstreams(), workstreamsLog + " loading workstreams");
}

QCoro::Task<> WorkstreamsTabViewModel::loadWorkstreams()
{
    // The tab can be destroyed while the query is awaited. The local copies of the service and the
    // id keep the call independent of the members, and the QPointer turns null when the object
    // goes.
    QPointer<WorkstreamsTabViewModel> self(this);
    std::shared_ptr<CapacityService> service = service_;
    const QString workspaceId = workspaceId_;
    loading_ = true;
    error_.clear();
    emit stateChanged();
    QList<RepoWorkstreamEntity> loaded;
    QString failure;
    try {
        loaded = co_await service->getWorkstreams(workspaceId);
    } catch (...) {
        failure = async::describe(std::current_exception());
    }
    if (!self)
        co_return;
    // A failed load changes only the error text: the mappings and sections of the last successful
    // load stay.
    if (failure.isEmpty()) {
        mappings_ = loaded;
        sections_.setMappings(mappings_);
    } else {
        log::console(workstreamsLog + " loading workstreams failed: " + failure);
        error_ = "Error: " + failure;
    }
    loading_ = false;
    emit stateChanged();
}

void WorkstreamsTabViewModel::openAddDialog(int index)
{
    // With four sections 0 to 3 pass; -1 and 4 leave the dialog as it was.
    if (index < 0 || index >= static_cast<int>(std::size(WorkstreamSectionListModel::order)))
        return;
    dialogFor_ = WorkstreamSectionListModel::order[index];
    emit dialogChanged();
}

bool WorkstreamsTabViewModel::submitAddDialog(const QString& input)
{
    if (!dialogFor_)
        return false;
    // Input that doesn't split returns false with dialogFor_ still set, so the dialog stays open
    // for another try.
    const auto split = capacity::splitRepositoryInput(input);
    if (!split)
        return false;
    // Copied out first, as the reset below empties the optional.
    const WorkstreamType workstream = *dialogFor_;
    dialogFor_.reset();
    emit dialogChanged();
    async::startDetached(addRepo(split->first, split->second, workstream), workstreamsLog + " mapping a repository");
    return true;
}

void WorkstreamsTabViewModel::cancelAddDialog()
{
    if (!dialogFor_)
        return;
    dialogFor_.reset();
    emit dialogChanged();
}

QCoro::Task<> WorkstreamsTabViewModel::addRepo(QString owner, QString name, WorkstreamType workstream)
{
    QPointer<WorkstreamsTabViewModel> self(this);
    std::shared_ptr<CapacityService> service = service_;
    // Fetched before the wait, because container_ is a member and can't be reached once the view
    // model is gone.
    std::shared_ptr<ui::MessageBar> messages = container_.read(ui::messageBarProvider);
    const QString workspaceId = workspaceId_;
    const QString fullName = owner + "/" + name;
    QString failure;
    bool duplicate = false;
    try {
        co_await service->setRepoWorkstream(workspaceId, owner, name, workstream);
    } catch (const SqliteError& e) {
        // Only a uniqueness or primary key violation means that the mapping exists; other database
        // errors get the general message.
        duplicate = e.extendedCode() == SQLITE_CONSTRAINT_UNIQUE || e.extendedCode() == SQLITE_CONSTRAINT_PRIMARYKEY;
        failure = e.message();
    } catch (...) {
        failure = async::describe(std::current_exception());
    }
    if (!failure.isEmpty()) {
        // The sections stay as they were; the refusal is said, not hidden.
        log::console(workstreamsLog + " mapping " + fullName + " failed: " + failure);
        if (self)
            messages->show(duplicate ? fullName + " is already mapped to a workstream" : "Could not map " + fullName);
        co_return;
    }
    if (self)
        self->reload();
}

void WorkstreamsTabViewModel::removeRepo(const QString& mappingId)
{
    // deleteRepo takes the id by value, so its coroutine owns a copy after the caller's reference
    // has ended.
    async::startDetached(deleteRepo(mappingId), workstreamsLog + " removing a mapping");
}

QCoro::Task<> WorkstreamsTabViewModel::deleteRepo(QString mappingId)
{
    QPointer<WorkstreamsTabViewModel> self(this);
    std::shared_ptr<CapacityService> service = service_;
    try {
        co_await service->deleteRepoWorkstream(mappingId);
    } catch (...) {
        log::console(workstreamsLog + " removing a mapping failed: " + async::describe(std::current_exception()));
        co_return;
    }
    if (self)
        self->reload();
}

}  // namespace kestrune
