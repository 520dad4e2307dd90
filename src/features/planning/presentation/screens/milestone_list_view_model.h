#pragma once
// The view model of MilestoneListScreen: the body by the planning repository and the milestones
// (loading, error, no planning repository, the list), the filter chips with their counts, the
// velocity card, the milestones the selected filter shows, and the sync, push and create actions.

#include "features/planning/domain/milestone.h"
#include "features/planning/domain/planning_repository_entity.h"
#include "features/planning/domain/velocity.h"
#include "features/planning/presentation/chart/velocity_chart_view_model.h"
#include "features/planning/presentation/push_to_productboard_opener.h"
#include "features/planning/presentation/screens/milestone_filter.h"
#include "features/planning/presentation/screens/milestone_filter_chip_model.h"
#include "features/planning/presentation/screens/milestone_tile_list_model.h"
#include "platform/providers/providers.h"
#include "platform/routing/router.h"
#include "platform/ui/property_notifier.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace kestrune {

class MilestoneListViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(bool showPush READ showPush NOTIFY showPushChanged)
    Q_PROPERTY(bool showCreate READ showCreate NOTIFY showCreateChanged)
    // The chips in order, each with label, count, selected and warning (count above 0 with the flag on).
    Q_PROPERTY(kestrune::MilestoneFilterChipModel* chips READ chipModel CONSTANT)
    Q_PROPERTY(bool showVelocity READ showVelocity NOTIFY showVelocityChanged)
    Q_PROPERTY(kestrune::VelocityChartViewModel* velocityChart READ velocityChart CONSTANT)
    // The tiles of the shown milestones.
    Q_PROPERTY(kestrune::MilestoneTileListModel* milestones READ milestoneModel CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)

public:
    enum class Body { Loading, Error, NoPlanningRepo, List };
    Q_ENUM(Body)

    // `openPush` opens the push dialog (nothing when empty); the create dialog is planning's own.
    MilestoneListViewModel(ProviderContainer& container, routing::Router* router, OpenPushToProductboard openPush = {});

    QString title() const { return QStringLiteral("Milestones"); }
    Body body() const;
    QString errorText() const;
    bool isSyncing() const { return syncing_; }
    bool showPush() const { return !latestMilestones().isEmpty(); }
    bool showCreate() const { return latestRepository_.has_value(); }
    // One map per chip, in order: label, count, selected, warning.
    QVariantList chips() const;
    MilestoneFilterChipModel* chipModel() const { return chipModel_; }
    bool showVelocity() const { return filter_ != MilestoneFilter::Completed && !latestSnapshots_.isEmpty(); }
    VelocityChartViewModel* velocityChart() const { return velocityChart_; }
    QList<MilestoneEntity> shownMilestones() const;
    MilestoneTileListModel* milestoneModel() const { return milestoneModel_; }
    QString emptyText() const { return milestoneFilterEmptyText(filter_); }
    MilestoneFilter filter() const { return filter_; }

    // A chip's filter (its `filter`); a value outside the enumeration changes nothing.
    Q_INVOKABLE void selectFilter(MilestoneFilter filter);
    Q_INVOKABLE void sync();
    // `window`: the one the screen is shown in, which the dialog opens over.
    Q_INVOKABLE void pushToProductboard(QQuickWindow* window = nullptr);
    Q_INVOKABLE void createMilestone(QQuickWindow* window = nullptr);
    Q_INVOKABLE void openMilestone(const QString& id);
    Q_INVOKABLE void goToPlanningSetup();

signals:
    void bodyChanged();
    void errorTextChanged();
    void isSyncingChanged();
    void showPushChanged();
    void showCreateChanged();
    void showVelocityChanged();
    void emptyTextChanged();

private:
    // The last list the provider delivered (kept while it reloads or after a later failure).
    QList<MilestoneEntity> latestMilestones() const;
    // Brings the chip and tile models up to the current state, then tells the bindings.
    void update();
    // Once a run has ended: says in the message bar how many references kept their last known
    // state because GitHub could not be asked (nothing when none).
    void noticeUnrefreshedReferences(qint64 count);

    ProviderContainer& container_;
    QPointer<routing::Router> router_;
    OpenPushToProductboard openPush_;
    VelocityChartViewModel* velocityChart_;
    MilestoneFilterChipModel* chipModel_;
    MilestoneTileListModel* milestoneModel_;
    MilestoneFilter filter_ = MilestoneFilter::All;
    AsyncValue<std::optional<PlanningRepositoryEntity>> repository_ =
        AsyncValue<std::optional<PlanningRepositoryEntity>>::loading();
    std::optional<PlanningRepositoryEntity> latestRepository_;
    AsyncValue<QList<MilestoneEntity>> milestones_ = AsyncValue<QList<MilestoneEntity>>::loading();
    QList<VelocitySnapshotEntity> latestSnapshots_;
    bool syncing_ = false;
    std::vector<Subscription> subscriptions_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
