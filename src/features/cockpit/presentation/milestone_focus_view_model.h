#pragma once
// The view model of the cockpit's milestone focus section: the workspace health card, the block
// chosen by the planning repository and the active milestones (set-up card, no milestones,
// critical risks or the at-risk tile, three milestone tiles and the "more" button), and where each
// control navigates. It follows the planning providers of the selected workspace and writes nothing.

#include "core/network/failure_text.h"
#include "features/cockpit/presentation/milestone_focus.h"
#include "features/planning/domain/planning_repository_entity.h"
#include "features/planning/presentation/widgets/milestone_progress_tile_view_model.h"
#include "features/workspace/presentation/widgets/workspace_health_card_view_model.h"
#include "platform/async/stream.h"
#include "platform/providers/async_value.h"
#include "platform/providers/container.h"
#include "platform/routing/router.h"
#include "platform/ui/property_notifier.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace kestrune {

class MilestoneFocusViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool showHealthCard READ showHealthCard NOTIFY showHealthCardChanged)
    // Made once: its unfolding survives every new score.
    Q_PROPERTY(kestrune::WorkspaceHealthCardViewModel* healthCard READ healthCard CONSTANT)
    Q_PROPERTY(Block block READ block NOTIFY blockChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool showCriticalRisks READ showCriticalRisks NOTIFY showCriticalRisksChanged)
    Q_PROPERTY(QString criticalCountText READ criticalCountText NOTIFY criticalCountTextChanged)
    Q_PROPERTY(QString criticalTitle READ criticalTitle NOTIFY criticalTitleChanged)
    Q_PROPERTY(QString criticalText READ criticalText NOTIFY criticalTextChanged)
    Q_PROPERTY(bool showAtRisk READ showAtRisk NOTIFY showAtRiskChanged)
    Q_PROPERTY(QString atRiskText READ atRiskText NOTIFY atRiskTextChanged)
    // Told only when a tile comes or goes: a tile of an unchanged milestone is kept, with its item.
    Q_PROPERTY(QQmlListProperty<kestrune::MilestoneProgressTileViewModel> tiles READ tileList NOTIFY tilesChanged)
    Q_PROPERTY(QString moreText READ moreText NOTIFY moreTextChanged)

public:
    enum class Block { Loading, Error, NoPlanning, NoActive, Milestones };
    Q_ENUM(Block)

    MilestoneFocusViewModel(ProviderContainer& container, routing::Router* router, QObject* parent = nullptr);

    bool showHealthCard() const { return !active_.isEmpty(); }
    WorkspaceHealthCardViewModel* healthCard() const { return healthCard_; }
    Block block() const;
    QString errorText() const
    {
        return repository_.hasError() ? QStringLiteral("Error: ") + failureSummary(repository_.error()) : QString();
    }
    bool showCriticalRisks() const { return !critical_.isEmpty(); }
    QString criticalCountText() const;
    QString criticalTitle() const;
    QString criticalText() const;
    bool showAtRisk() const { return critical_.isEmpty() && atRiskCount_ > 0; }
    QString atRiskText() const;
    QList<QObject*> tiles() const;
    QQmlListProperty<MilestoneProgressTileViewModel> tileList();
    QString moreText() const { return milestone_focus::moreText(active_.size()); }

    Q_INVOKABLE void viewAll();
    Q_INVOKABLE void setUpPlanning();
    Q_INVOKABLE void openCriticalRisk();
    Q_INVOKABLE void openAtRisk();
    Q_INVOKABLE void viewMore();

signals:
    void showHealthCardChanged();
    void blockChanged();
    void errorTextChanged();
    void showCriticalRisksChanged();
    void criticalCountTextChanged();
    void criticalTitleChanged();
    void criticalTextChanged();
    void showAtRiskChanged();
    void atRiskTextChanged();
    void moreTextChanged();
    void tilesChanged();

private:
    void rebuild();
    void takeRepository(const AsyncValue<std::optional<PlanningRepositoryEntity>>& value);
    void takeMilestones(const AsyncValue<QList<MilestoneEntity>>& value);
    void go(const QString& location);
    void push(const QString& location);

    ProviderContainer& container_;
    QPointer<routing::Router> router_;
    AsyncValue<std::optional<PlanningRepositoryEntity>> repository_;
    // What the last settled values were loaded for: the selected workspace for the planning
    // repository, the planning repository's id for the milestones. Until they match, the values at
    // hand belong to an earlier selection.
    std::optional<QString> repositoryWorkspaceId_;
    std::optional<QString> milestonesRepositoryId_;
    QList<MilestoneEntity> active_;
    qsizetype atRiskCount_ = 0;
    QList<milestone_focus::RiskPair> critical_;
    WorkspaceHealthCardViewModel* healthCard_;
    // Shared with the items that show them, which may outlast a rebuild.
    QList<std::shared_ptr<MilestoneProgressTileViewModel>> tiles_;
    std::vector<Subscription> subscriptions_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
