#pragma once
// The cockpit's repositories as list rows, one tile each: name, full name, branch, sync status and
// the stored health. A new repository list changes the rows by id: a repository added or gone is
// one row inserted or removed, and a row whose shown values changed is told which roles changed,
// so a sync's progress never rebuilds the list or loses its scroll position. A row's health is
// looked up when the row is first shown and follows the stored scores.

#include "features/scoring/data/scoring_service.h"
#include "features/sync/presentation/repository_sync_failures.h"
#include "features/workspace/domain/workspace.h"
#include "platform/async/stream.h"
#include "platform/providers/async_value.h"
#include "platform/ui/keyed_list_model.h"

#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace kestrune {

class ProviderContainer;

class RepositoryListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        RepositoryIdRole = Qt::UserRole + 1,
        NameRole,
        FullNameRole,
        DefaultBranchRole,
        SyncStatusRole,  // a Sync
        SyncTextRole,
        SyncDotRole,  // see cockpit::syncStatusDot
        HasHealthRole,
        ScoreRole,
        SyncErrorRole,  // why the last sync failed, while the status is error; else empty
        SummaryRole,    // the tile's name to a screen reader (cockpit::tileSummary)
    };

    // A row's sync status as QML compares it (RepositoryListModel.Syncing).
    enum class Sync { Pending, Syncing, Synced, Error };
    Q_ENUM(Sync)

    // Without a container the rows show no health (tests of the texts, benchmarks of the list).
    explicit RepositoryListModel(ProviderContainer* container, QObject* parent = nullptr);
    ~RepositoryListModel() override;

    void setRepositories(const QList<RepositoryEntity>& repositories);
    // The failure texts of the last syncs, by repository id; rows whose text changes are updated.
    void setSyncFailures(const RepositorySyncFailures& failures);
    int count() const { return static_cast<int>(rows_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Row {
        RepositoryEntity repository;
        // Set once the row's health is followed; a lookup still loading or failed shows as none.
        bool followed = false;
        std::optional<double> score;
        Subscription health;
    };

    // Takes the repository's values; gives the roles whose shown value changed.
    QList<int> take(Row& row, const RepositoryEntity& repository) const;
    // Starts following the row's stored health (once).
    void follow(Row& row) const;
    void healthArrived(const QString& repositoryId, const AsyncValue<std::optional<RepositoryHealthSummary>>& value);

    ProviderContainer* container_;
    RepositorySyncFailures failures_;
    QList<std::shared_ptr<Row>> rows_;
    QHash<QString, int> rowOf_;
    mutable bool inFollow_ = false;
};

}  // namespace kestrune
