// The cockpit's repository rows: a row keeps the health it has shown when the list comes in again
// reordered or reloaded, a new score reaches the row where the repository is now, and a new list
// changes exactly the rows that changed (by id), never resetting the model.

#include "cockpit_fixture.h"

#include "features/cockpit/presentation/repository_list_model.h"
#include "features/scoring/presentation/health_provider.h"

#include "support/workspace_builders.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace kestrune::test {
namespace {

class RepositoryListModelTest : public CockpitFixture {
protected:
    void SetUp() override
    {
        storeWorkspace("w1", "Acme");
        for (const char* id : {"r1", "r2", "r3"})
            storeRepository("w1", id, QStringLiteral("acme/") + id);
        storeScore("r1", 0.8);
        storeScore("r2", 0.4);
    }

    // One dimension: the overall score is the activity weight (0.35) times this one.
    void storeScore(const QString& repositoryId, double score)
    {
        RepositoryScoresCompanion row{.repositoryId = repositoryId,
                                      .dimension = QStringLiteral("activity"),
                                      .score = score,
                                      .evidence = std::nullopt,
                                      .calculatedAt = qint64(1)};
        async::waitFor(env.database->upsertRepositoryScore(std::move(row)));
    }

    // Repository acme/<id>, named by its id.
    static RepositoryEntity repository(const QString& id, SyncStatus status = SyncStatus::synced,
                                       std::optional<QDateTime> lastParsedAt = std::nullopt)
    {
        return repositoryWith({
            .id = id,
            .name = id,
            .fullName = "acme/" + id,
            .url = "https://github.com/acme/" + id,
            .syncStatus = status,
            .lastParsedAt = std::move(lastParsedAt),
        });
    }

    static QList<RepositoryEntity> repositories(const QStringList& ids)
    {
        QList<RepositoryEntity> list;
        for (const QString& id : ids)
            list.append(repository(id));
        return list;
    }

    QStringList ids() const
    {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.data(model.index(i), RepositoryListModel::RepositoryIdRole).toString();
        return out;
    }

    // What a tile shows of each row: "<id> <score or ->".
    QStringList shown() const
    {
        QStringList rows;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QModelIndex at = model.index(i);
            const bool has = model.data(at, RepositoryListModel::HasHealthRole).toBool();
            rows << model.data(at, RepositoryListModel::RepositoryIdRole).toString() + ' '
                        + (has ? QString::number(model.data(at, RepositoryListModel::ScoreRole).toDouble()) : "-");
        }
        return rows;
    }

    RepositoryListModel model{&env.container()};
};

TEST_F(RepositoryListModelTest, ARowKeepsItsHealthAcrossReordersAndReloads)
{
    model.setRepositories({repository("r1"), repository("r2"), repository("r3")});
    EXPECT_EQ(shown(), (QStringList{"r1 -", "r2 -", "r3 -"}));  // looked up when first shown
    ASSERT_TRUE(env.until([&] { return shown() == QStringList({"r1 0.28", "r2 0.14", "r3 -"}); }));

    // Another order: the rows move with the health they had, without a lookup on show.
    model.setRepositories({repository("r3"), repository("r1"), repository("r2")});
    EXPECT_EQ(shown(), (QStringList{"r3 -", "r1 0.28", "r2 0.14"}));

    // The same repositories again with a new status: that row changes in place, nothing is reset.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setRepositories({repository("r3"), repository("r1", SyncStatus::syncing), repository("r2")});
    EXPECT_EQ(reset.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.data(model.index(1), RepositoryListModel::SyncStatusRole),
              QVariant::fromValue(RepositoryListModel::Sync::Syncing));
    EXPECT_EQ(shown(), (QStringList{"r3 -", "r1 0.28", "r2 0.14"}));

    // A new score after a sync: the old one stays on show while it is read, then the row where
    // the repository is now changes, and only that row.
    storeScore("r1", 0.2);
    changed.clear();
    env.container().invalidate(repositoryHealthProvider("r1"));
    EXPECT_EQ(shown(), (QStringList{"r3 -", "r1 0.28", "r2 0.14"}));
    ASSERT_TRUE(env.until([&] { return shown() == QStringList({"r3 -", "r1 0.07", "r2 0.14"}); }));
    for (const QList<QVariant>& signal : std::as_const(changed)) {
        EXPECT_EQ(signal.at(0).value<QModelIndex>().row(), 1);
    }

    // A repository that leaves and comes back is looked up afresh.
    model.setRepositories({repository("r3"), repository("r2")});
    EXPECT_EQ(shown(), (QStringList{"r3 -", "r2 0.14"}));
    model.setRepositories({repository("r1"), repository("r3"), repository("r2")});
    EXPECT_TRUE(env.until([&] { return shown() == QStringList({"r1 0.07", "r3 -", "r2 0.14"}); }));
}

TEST_F(RepositoryListModelTest, ANewListChangesOnlyTheRowsThatChanged)
{
    using Role = RepositoryListModel::Role;
    const QList<int> statusRoles{Role::SyncStatusRole, Role::SyncTextRole, Role::SyncDotRole, Role::SummaryRole};
    struct Case {
        const char* what;
        QList<RepositoryEntity> next;
        QStringList ids;
        QList<int> changedRows;  // one dataChanged each, in this order
        QList<int> roles;        // of every dataChanged
        int inserted, removed, moved;
    };
    const QDateTime synced = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    const QList<RepositoryEntity> start = repositories({"r1", "r2", "r3"});
    const Case cases[] = {
        {"a status change",
         {repository("r1"), repository("r2", SyncStatus::syncing), repository("r3")},
         {"r1", "r2", "r3"},
         {1},
         statusRoles,
         0,
         0,
         0},
        {"a new last sync time, which no role shows",
         {repository("r1"), repository("r2", SyncStatus::synced, synced), repository("r3")},
         {"r1", "r2", "r3"},
         {},
         {},
         0,
         0,
         0},
        {"a repository added", repositories({"r1", "r2", "r4", "r3"}), {"r1", "r2", "r4", "r3"}, {}, {}, 1, 0, 0},
        {"a repository gone", repositories({"r1", "r3"}), {"r1", "r3"}, {}, {}, 0, 1, 0},
        {"another order", repositories({"r3", "r1", "r2"}), {"r3", "r1", "r2"}, {}, {}, 0, 0, 1},
        {"a renamed repository moved and a failed one",
         {repository("r3", SyncStatus::error), repository("r2"), repository("r1").copyWith({.name = "One"})},
         {"r3", "r2", "r1"},
         {0, 2},
         {},
         0,
         0,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RepositoryListModel list{nullptr};
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
        list.setRepositories(start);
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        QSignalSpy layout(&list, &QAbstractItemModel::layoutChanged);
        list.setRepositories(c.next);

        QStringList shownIds;
        for (int i = 0; i < list.rowCount(); ++i)
            shownIds << list.data(list.index(i), Role::RepositoryIdRole).toString();
        EXPECT_EQ(shownIds, c.ids);
        EXPECT_EQ(reset.size() + layout.size(), 0);
        EXPECT_EQ(inserted.size(), c.inserted);
        EXPECT_EQ(removed.size(), c.removed);
        EXPECT_EQ(moved.size(), c.moved);
        ASSERT_EQ(changed.size(), c.changedRows.size());
        for (qsizetype i = 0; i < changed.size(); ++i) {
            EXPECT_EQ(changed[i][0].value<QModelIndex>().row(), c.changedRows[i]);
            EXPECT_EQ(changed[i][1].value<QModelIndex>().row(), c.changedRows[i]);
            if (!c.roles.isEmpty()) {
                EXPECT_EQ(changed[i][2].value<QList<int>>(), c.roles);
            }
        }
    }
}

}  // namespace
}  // namespace kestrune::test
