/*
 * Stands between the database's rows and the workspace and repository entities the features use.
 * Watches pass each list of rows through a conversion; the repository watch also remembers its
 * last rows and entities, so that unchanged ones are reused. Single reads convert once, while
 * creating and adding write a row first and then build the entity from the same values instead of
 * reading it back. Each coroutine takes its own reference to the database before it first suspends
 * and uses no member after that, so a call under way does not depend on this object staying alive.
 */
#include "features/workspace/data/workspace_repository.h"

#include "features/rows/entity_rows.g.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/data/raw_metadata_text.h"
#include "features/workspace/data/row_reading.h"
#include "platform/base/clock.h"
#include "platform/base/ids.h"

#include <QHash>

#include <memory>
#include <utility>
#include <vector>

namespace kestrune {

// The id source is passed in and called once for each workspace or repository made. An empty
// function is accepted here and throws only at that call.
WorkspaceRepository::WorkspaceRepository(std::shared_ptr<AppDatabase> database, std::function<QString()> newId)
    : database_(std::move(database)), newId_(std::move(newId))
{
}

std::function<QString()> WorkspaceRepository::defaultNewId()
{
    return [] { return ids::newUuid(); };
}

Stream<QList<WorkspaceEntity>> WorkspaceRepository::watchAllWorkspaces()
{
    // Converts all rows again on each event, keeping nothing between events. The target type is
    // spelled out because it cannot be deduced from the arguments.
    return mapStream<QList<WorkspaceEntity>>(database_->watchAllWorkspaces(), [](const std::vector<Workspace>& rows) {
        return recordsOf(rows, &toWorkspaceEntity);
    });
}

Stream<QList<RepositoryEntity>> WorkspaceRepository::watchRepositoriesByWorkspace(const QString& workspaceId)
{
    // The entities never carry the stored metadata, so the rows are read without it. A row that
    // comes again as it was keeps the entity made for it: making one converts its instant to local
    // time, and each status a sync writes brings every row of the workspace again.
    struct Known {
        // The two lists run in parallel: entities[k] was made from rows[k]. Both must change
        // together, or a later event would hand out an entity for the wrong row.
        std::vector<Repository> rows;
        QList<RepositoryEntity> entities;
    };
    // Shared because mapStream copies the function it is given: all copies must see the same
    // memory, which also outlasts a pause without listeners.
    auto known = std::make_shared<Known>();
    return mapStream<QList<RepositoryEntity>>(
        database_->watchRepositoryListByWorkspace(workspaceId), [known](const std::vector<Repository>& rows) {
            // Rows mostly come again in the same order; the others are looked up by id.
            QHash<QString, qsizetype> at;
            const auto previous = [&](qsizetype i, const Repository& row) -> const RepositoryEntity* {
                const auto& was = known->rows;
                // The same id at the same place settles it: an equal row keeps its entity, a
                // changed one needs a new entity, and no lookup is made.
                if (i < qsizetype(was.size()) && was[size_t(i)].id == row.id)
                    return was[size_t(i)] == row ? &known->entities.at(i) : nullptr;
                // Filled at most once per event, at the first row that moved. When A, B, C becomes
                // B, C, row B misses at place 0, the index is built, and B and C are found at 1
                // and 2.
                if (at.isEmpty()) {
                    for (qsizetype k = 0; k < qsizetype(was.size()); ++k)
                        at.insert(was[size_t(k)].id, k);
                }
                const auto found = at.constFind(row.id);
                return found != at.constEnd() && was[size_t(*found)] == row ? &known->entities.at(*found) : nullptr;
            };
            // These point into the remembered entities, so the new list must be complete before
            // that list is replaced below.
            std::vector<const RepositoryEntity*> kept(rows.size());
            std::vector<bool> stood(rows.size(), false);
            // The sizes must match too: when A, B, C loses C, both rows left stand where they
            // were, yet the old list of three must not be given again.
            bool allStood = qsizetype(rows.size()) == known->entities.size();
            for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
                kept[size_t(i)] = previous(i, rows[size_t(i)]);
                // Reused is not the same as standing: after A and B swap places both entities are
                // kept, but neither stands, so the list is rebuilt in the new order.
                stood[size_t(i)] =
                    kept[size_t(i)] && i < known->entities.size() && kept[size_t(i)] == &known->entities.at(i);
                allStood = allStood && stood[size_t(i)];
            }
            // A write to what the entities leave out (the stored metadata) changes none of them:
            // the list given before is given again, shared rather than copied.
            if (allStood)
                return known->entities;
            // A conversion that throws leaves here with the remembered rows and entities
            // untouched, so the next event still compares against a matching pair.
            QList<RepositoryEntity> entities;
            entities.reserve(static_cast<qsizetype>(rows.size()));
            for (qsizetype i = 0; i < qsizetype(rows.size()); ++i)
                entities.append(kept[size_t(i)] ? *kept[size_t(i)] : toRepositoryEntity(rows[size_t(i)]));
            // Rows that came again where they stood are not copied again.
            if (known->rows.size() == rows.size()) {
                // With one changed status among 200 rows, one row is converted and one is copied.
                for (std::size_t i = 0; i < rows.size(); ++i)
                    if (!stood[i])
                        known->rows[i] = rows[i];
            } else {
                known->rows = rows;
            }
            known->entities = entities;
            return entities;
        });
}

QCoro::Task<QList<RepositoryEntity>> WorkspaceRepository::getRepositoriesByWorkspace(QString workspaceId)
{
    std::shared_ptr<AppDatabase> database = database_;
    const std::vector<Repository> rows = co_await database->getRepositoriesByWorkspace(workspaceId);
    co_return recordsOf(rows, &toRepositoryEntity);
}

QCoro::Task<std::optional<RepositoryEntity>> WorkspaceRepository::getRepositoryById(QString id)
{
    std::shared_ptr<AppDatabase> database = database_;
    const std::optional<Repository> row = co_await database->getRepositoryById(id);
    if (!row)
        co_return std::nullopt;
    co_return toRepositoryEntity(*row);
}

QCoro::Task<WorkspaceEntity> WorkspaceRepository::createWorkspace(QString name)
{
    std::shared_ptr<AppDatabase> database = database_;
    const QString id = newId_();
    // Reduced to milliseconds once, and the entity is built from that number, so it carries
    // exactly the instant written to the row.
    const qint64 createdAt = clock::now().toMSecsSinceEpoch();
    WorkspacesCompanion companion{.id = id, .name = name, .createdAt = createdAt};
    co_await database->insertWorkspace(std::move(companion));
    co_return WorkspaceEntity({
        .id = id,
        .name = std::move(name),
        .createdAt = QDateTime::fromMSecsSinceEpoch(createdAt),
        .lastSyncedAt = std::nullopt,
    });
}

QCoro::Task<RepositoryEntity> WorkspaceRepository::addRepository(QString workspaceId, qint64 githubId, QString name,
                                                                 QString fullName, QString url, QString defaultBranch,
                                                                 JsonMap rawMetadata)
{
    std::shared_ptr<AppDatabase> database = database_;
    const QString id = newId_();
    // The metadata is turned into text here, before it is moved into the entity below. The row
    // gets only that text, while the returned entity keeps the JSON itself, unlike the entities of
    // the watched list.
    RepositoriesCompanion companion{
        .id = id,
        .workspaceId = workspaceId,
        .githubId = githubId,
        .name = name,
        .fullName = fullName,
        .url = url,
        .defaultBranch = defaultBranch,
        .syncStatus = SyncStatus(SyncStatus::pending).name(),
        .rawMetadata = std::optional<QString>(RawMetadataText(rawMetadata.json())),
    };
    co_await database->insertRepository(std::move(companion));
    co_return RepositoryEntity({
        .id = id,
        .workspaceId = std::move(workspaceId),
        .githubId = githubId,
        .name = std::move(name),
        .fullName = std::move(fullName),
        .url = std::move(url),
        .defaultBranch = std::move(defaultBranch),
        .syncStatus = SyncStatus::pending,
        .lastParsedAt = std::nullopt,
        .rawMetadata = std::move(rawMetadata),
    });
}

QCoro::Task<> WorkspaceRepository::updateWorkspaceLastSynced(QString workspaceId)
{
    std::shared_ptr<AppDatabase> database = database_;
    // A workspace that no longer exists is passed over without an error, so a sync can end
    // normally after its workspace was deleted.
    const std::optional<Workspace> row = co_await database->getWorkspaceById(workspaceId);
    if (!row)
        co_return;
    // Id, name and creation time are carried over from the row just read; only the sync time is
    // new.
    WorkspacesCompanion companion{
        .id = row->id,
        .name = row->name,
        .createdAt = row->createdAt,
        .lastSyncedAt = std::optional<qint64>(clock::now().toMSecsSinceEpoch()),
    };
    co_await database->updateWorkspace(std::move(companion));
}

}  // namespace kestrune
