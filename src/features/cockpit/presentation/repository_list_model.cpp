/*
 * Keeps one shared row per repository and answers the view's role queries from it.
 * setRepositories() matches rows by id and reports changed roles, while setSyncFailures() overlays
 * failure texts that can alter the status shown. Health is fetched lazily: the first query for a
 * health role makes data() call follow(), which subscribes and reads the current score, and later
 * scores arrive in healthArrived(). That method finds its row through rowOf_, so the map must
 * agree with the order of rows_.
 */
#include "features/cockpit/presentation/repository_list_model.h"

#include "features/cockpit/presentation/cockpit_texts.h"
#include "features/scoring/presentation/health_provider.h"
#include "features/sync/presentation/repository_sync_failures.h"
#include "platform/providers/container.h"

#include <utility>

namespace kestrune {

namespace {

std::optional<double> scoreOf(const AsyncValue<std::optional<RepositoryHealthSummary>>& value)
{
    // No data and an empty summary both give no score, which is kept distinct from a real score of
    // 0.0.
    if (!value.hasData() || !value.requireValue())
        return std::nullopt;
    return value.requireValue()->overallScore();
}

RepositoryListModel::Sync syncOf(SyncStatus status)
{
    switch (status) {
    case SyncStatus::pending: return RepositoryListModel::Sync::Pending;
    case SyncStatus::syncing: return RepositoryListModel::Sync::Syncing;
    case SyncStatus::synced: return RepositoryListModel::Sync::Synced;
    case SyncStatus::error: break;
    }
    // Error is also the answer for a value outside the four named cases.
    return RepositoryListModel::Sync::Error;
}

}  // namespace

RepositoryListModel::RepositoryListModel(ProviderContainer* container, QObject* parent)
    : ui::KeyedListModel(parent), container_(container)
{
}

RepositoryListModel::~RepositoryListModel() = default;

void RepositoryListModel::setRepositories(const QList<RepositoryEntity>& repositories)
{
    const qsizetype before = rows_.size();
    // New rows start with followed unset, so adding a repository does not look up its health.
    // Existing rows go through take(), which keeps their score and subscription.
    const bool moved = updateRows(
        rows_, repositories, [](const std::shared_ptr<Row>& row) -> const QString& { return row->repository.id(); },
        [](const RepositoryEntity& repository) -> const QString& { return repository.id(); },
        [](const RepositoryEntity& repository) {
            return std::make_shared<Row>(Row{repository, false, std::nullopt, {}});
        },
        [this](const std::shared_ptr<Row>& row, const RepositoryEntity& repository) { return take(*row, repository); });
    // The positions in rowOf_ are worked out afresh for the whole list, since one insertion or
    // removal shifts every row after it.
    if (moved) {
        rowOf_.clear();
        for (qsizetype i = 0; i < rows_.size(); ++i)
            rowOf_.insert(rows_[i]->repository.id(), static_cast<int>(i));
    }
    if (rows_.size() != before)
        emit countChanged();
}

QList<int> RepositoryListModel::take(Row& row, const RepositoryEntity& repository) const
{
    // This is a reference into the row, not a copy, so every comparison has to come before the
    // row's repository is overwritten below.
    const RepositoryEntity& was = row.repository;
    QList<int> roles;
    if (was.name() != repository.name())
        roles << NameRole << SummaryRole;
    if (was.fullName() != repository.fullName())
        roles << FullNameRole;
    if (was.defaultBranch() != repository.defaultBranch())
        roles << DefaultBranchRole;
    // The summary contains both the name and the status. When both change, the check below keeps
    // SummaryRole from being listed twice.
    if (was.syncStatus() != repository.syncStatus()) {
        roles << SyncStatusRole << SyncTextRole << SyncDotRole;
        if (!roles.contains(SummaryRole))
            roles << SummaryRole;
        // The error text is shown only while the status is error, so a status change can make a
        // stored failure appear or disappear.
        if (failures_.contains(repository.id()))
            roles << SyncErrorRole;
    }
    // The values no role shows (the web address, the last sync time) are kept without a word. A row
    // that comes again as it was is left alone: every status a sync writes brings every row again.
    if (!(was == repository))
        row.repository = repository;
    return roles;
}

void RepositoryListModel::setSyncFailures(const RepositorySyncFailures& failures)
{
    if (failures == failures_)
        return;
    // The new failures must be in place before any signal goes out, because data() reads failures_
    // when the view asks again.
    const RepositorySyncFailures before = std::exchange(failures_, failures);
    for (int i = 0; i < rows_.size(); ++i) {
        const QString& id = rows_[i]->repository.id();
        // A missing id reads as a default value, so a failure that is added, changed or removed
        // counts as a difference, and a row without one before and after stays quiet.
        if (before.value(id) != failures_.value(id)) {
            const QModelIndex at = index(i);
            emit dataChanged(at, at, {SyncStatusRole, SyncTextRole, SyncDotRole, SyncErrorRole, SummaryRole});
        }
    }
}

void RepositoryListModel::follow(Row& row) const
{
    if (row.followed || !container_)
        return;
    // Three roles call follow() for the same row. Setting the flag before subscribing makes every
    // later call return at once, even one made while listen() is running.
    row.followed = true;
    // A value told while subscribing is the one read below; no change is signalled from data().
    inFollow_ = true;
    const auto provider = repositoryHealthProvider(row.repository.id());
    // data() is const, yet a later score has to change the row and emit a signal, hence the cast.
    auto* self = const_cast<RepositoryListModel*>(this);
    // The callback holds the id rather than the row or its position, since the row may move or be
    // removed before a score arrives.
    const QString id = row.repository.id();
    row.health =
        container_->listen(provider, [self, id](const AsyncValue<std::optional<RepositoryHealthSummary>>& value) {
            self->healthArrived(id, value);
        });
    row.score = scoreOf(container_->read(provider));
    inFollow_ = false;
}

void RepositoryListModel::healthArrived(const QString& repositoryId,
                                        const AsyncValue<std::optional<RepositoryHealthSummary>>& value)
{
    const auto found = rowOf_.constFind(repositoryId);
    // A score for a repository no longer in the list is dropped here.
    if (inFollow_ || found == rowOf_.constEnd())
        return;
    Row* row = rows_[*found].get();
    // A reload keeps the last score on show until the new one is there.
    if (value.isLoading())
        return;
    const std::optional<double> score = scoreOf(value);
    // From 72 through a reload to 72 again nothing is signalled; a change to 80 updates the row. A
    // failed lookup clears the score, and the view is told.
    if (score == row->score)
        return;
    row->score = score;
    const QModelIndex at = index(*found);
    emit dataChanged(at, at, {HasHealthRole, ScoreRole, SummaryRole});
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
    // Every sync role and the summary use this status, which takes the failures into account, and
    // not the stored one, so they agree with each other.
    const SyncStatus status = shownSyncStatus(r.syncStatus(), failures_, r.id());
    switch (role) {
    case RepositoryIdRole: return r.id();
    case NameRole: return r.name();
    case FullNameRole: return r.fullName();
    case DefaultBranchRole: return r.defaultBranch();
    case SyncStatusRole: return QVariant::fromValue(syncOf(status));
    case SyncTextRole: return cockpit::syncStatusText(status);
    case SyncDotRole: return cockpit::syncStatusDot(status);
    case HasHealthRole: follow(row); return row.score.has_value();
    // A row without a score gives 0.0 here; HasHealthRole is what tells the two apart.
    case ScoreRole: follow(row); return row.score.value_or(0.0);
    case SyncErrorRole: return status == SyncStatus::error ? failures_.value(r.id()).summary : QString();
    case SummaryRole: follow(row); return cockpit::tileSummary(r.name(), status, row.score);
    default: return {};
    }
}

QHash<int, QByteArray> RepositoryListModel::roleNames() const
{
    return {{RepositoryIdRole, "repositoryId"},
            {NameRole, "name"},
            {FullNameRole, "fullName"},
            {DefaultBranchRole, "defaultBranch"},
            {SyncStatusRole, "syncStatus"},
            {SyncTextRole, "syncText"},
            {SyncDotRole, "syncDot"},
            {HasHealthRole, "hasHealth"},
            {ScoreRole, "score"},
            {SyncErrorRole, "syncError"},
            {SummaryRole, "summary"}};
}

}  // namespace kestrune
