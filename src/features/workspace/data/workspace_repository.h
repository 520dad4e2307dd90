#pragma once
// Workspaces and their repositories as records: reads, live lists that follow every write, and
// the few writes the setup screen and the sync make. Holds the database object and the id source.

#include "core/database/database.h"
#include "features/workspace/domain/workspace.h"
#include "platform/async/stream.h"
#include "platform/records/json_map.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

class WorkspaceRepository {
public:
    // `newId` gives the id of every new row (a random version-4 UUID unless a test says otherwise).
    explicit WorkspaceRepository(std::shared_ptr<AppDatabase> database,
                                 std::function<QString()> newId = defaultNewId());

    // Every workspace, again after each write to workspaces; rows in the database's order. A row
    // that does not map becomes an error event.
    Stream<QList<WorkspaceEntity>> watchAllWorkspaces();
    // The workspace's repositories, again after each write to repositories; no order asked for.
    Stream<QList<RepositoryEntity>> watchRepositoriesByWorkspace(const QString& workspaceId);

    QCoro::Task<QList<RepositoryEntity>> getRepositoriesByWorkspace(QString workspaceId);
    QCoro::Task<std::optional<RepositoryEntity>> getRepositoryById(QString id);

    // A new workspace (new id, created now, never synced).
    QCoro::Task<WorkspaceEntity> createWorkspace(QString name);
    // A new repository row in "pending" with GitHub's repository object stored as its text form.
    // The record returned carries `rawMetadata` itself; records read back carry none.
    QCoro::Task<RepositoryEntity> addRepository(QString workspaceId, qint64 githubId, QString name, QString fullName,
                                                QString url, QString defaultBranch, JsonMap rawMetadata);
    // Stamps last_synced_at with now, keeping the other columns. A missing row changes nothing.
    // Read then written without a transaction: a change made in between is overwritten.
    QCoro::Task<> updateWorkspaceLastSynced(QString workspaceId);

private:
    static std::function<QString()> defaultNewId();

    std::shared_ptr<AppDatabase> database_;
    std::function<QString()> newId_;
};

}  // namespace kestrune
