#include "features/cockpit/presentation/repository_list_model.h"

#include "features/cockpit/presentation/cockpit_texts.h"
#include "features/sync/presentation/repository_sync_failures.h"
#include "features/scoring/presentation/health_provider.h"
#include "platform/providers/container.h"

#include <utility>

namespace kestrune {

namespace {

std::optional<double> scoreOf(const AsyncValue<std::optional<RepositoryHealthSummary>>& value)
{
    if (!value.hasData() || !value.requireValue())
        return std::nullopt;
    return value.requireValue()->overallScore();
}

}  // namespace

RepositoryListModel::RepositoryListModel(ProviderContainer* container, QObject* parent)
    : QAbstractListModel(parent), container_(container)
{
}

RepositoryListModel::~RepositoryListModel()
{
    qDeleteAll(rows_);
}

void RepositoryListModel::setRepositories(const QList<RepositoryEntity>& repositories)
{
    bool sameRows = repositories.size() == rows_.size();
    for (qsizetype i = 0; sameRows && i < repositories.size(); ++i)
        sameRows = repositories[i].id() == rows_[i]->repository.id();
    if (sameRows) {
        for (qsizetype i = 0; i < repositories.size(); ++i) {
            if (repositories[i] == rows_[i]->repository)
                continue;
            rows_[i]->repository = repositories[i];
            const QModelIndex at = index(static_cast<int>(i));
            emit dataChanged(at, at);
        }
        return;
    }
    // Another set or order of repositories: keep what is known of the health of those that stay.
    QHash<QString, Row*> kept;
    for (Row* row : rows_)
        kept.insert(row->repository.id(), row);
    beginResetModel();
    QList<Row*> rows;
    rowOf_.clear();
    for (const RepositoryEntity& repository : repositories) {
        Row* row = kept.take(repository.id());
        if (!row)
            row = new Row{repository, false, std::nullopt, {}};
        row->repository = repository;
        rowOf_.insert(repository.id(), static_cast<int>(rows.size()));
        rows.append(row);
    }
    rows_ = std::move(rows);
    qDeleteAll(kept);
    endResetModel();
    emit countChanged();
}

void RepositoryListModel::setSyncFailures(const QHash<QString, QString>& failures)
{
    if (failures == failures_)
        return;
    const QHash<QString, QString> before = std::exchange(failures_, failures);
    for (int i = 0; i < rows_.size(); ++i) {
        const QString& id = rows_[i]->repository.id();
        if (before.value(id) != failures_.value(id)) {
            const QModelIndex at = index(i);
            emit dataChanged(at, at, {SyncStatusRole, SyncTextRole, SyncDotRole, SyncErrorRole});
        }
    }
}

void RepositoryListModel::follow(Row& row) const
{
    if (row.followed || !container_)
        return;
    row.followed = true;
    // A value told while subscribing is the one read below; no change is signalled from data().
    inFollow_ = true;
    const auto provider = repositoryHealthProvider(row.repository.id());
    auto* self = const_cast<RepositoryListModel*>(this);
    const QString id = row.repository.id();
    row.health = container_->listen(
        provider, [self, id](const AsyncValue<std::optional<RepositoryHealthSummary>>& value) {
            self->healthArrived(id, value);
        });
    row.score = scoreOf(container_->read(provider));
    inFollow_ = false;
}

void RepositoryListModel::healthArrived(const QString& repositoryId,
                                        const AsyncValue<std::optional<RepositoryHealthSummary>>& value)
{
    const auto found = rowOf_.constFind(repositoryId);
    if (inFollow_ || found == rowOf_.constEnd())
        return;
    Row* row = rows_[*found];
    // A reload keeps the last score on show until the new one is there.
    if (value.isLoading())
        return;
    const std::optional<double> score = scoreOf(value);
    if (score == row->score)
        return;
    row->score = score;
    const QModelIndex at = index(*found);
    emit dataChanged(at, at, {HasHealthRole, ScoreRole});
}

int RepositoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RepositoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    Row& row = *rows_[index.row()];
    const RepositoryEntity& r = row.repository;
    const SyncStatus status = shownSyncStatus(r.syncStatus(), failures_, r.id());
    switch (role) {
    case RepositoryIdRole: return r.id();
    case NameRole: return r.name();
    case FullNameRole: return r.fullName();
    case DefaultBranchRole: return r.defaultBranch();
    case SyncStatusRole: return status.name();
    case SyncTextRole: return cockpit::syncStatusText(status);
    case SyncDotRole: return cockpit::syncStatusDot(status);
    case HasHealthRole: follow(row); return row.score.has_value();
    case ScoreRole: follow(row); return row.score.value_or(0.0);
    case SyncErrorRole: return status == SyncStatus::error ? failures_.value(r.id()) : QString();
    default: return {};
    }
}

QHash<int, QByteArray> RepositoryListModel::roleNames() const
{
    return {{RepositoryIdRole, "repositoryId"}, {NameRole, "name"},           {FullNameRole, "fullName"},
            {DefaultBranchRole, "defaultBranch"}, {SyncStatusRole, "syncStatus"}, {SyncTextRole, "syncText"},
            {SyncDotRole, "syncDot"},             {HasHealthRole, "hasHealth"},   {ScoreRole, "score"},
            {SyncErrorRole, "syncError"}};
}

}  // namespace kestrune
