#pragma once
// The view model of MilestoneDetailScreen: one milestone of the selected workspace as the
// milestone provider follows it (loading, error, not found, the page), its header with chips,
// dates, prediction, counters and capacity indicator, its risks, parse warnings, contributors and
// Must and Stretch issues, and the push, edit and open-in-GitHub actions.

#include "features/planning/domain/milestone.h"
#include "features/planning/domain/planning_repo_info.h"
#include "features/planning/presentation/detail/milestone_contributors_card_view_model.h"
#include "features/planning/presentation/detail/slippage_risk_list_view_model.h"
#include "features/planning/presentation/push_to_productboard_opener.h"
#include "features/planning/presentation/widgets/map_list_model.h"
#include "features/planning/presentation/widgets/milestone_capacity_view_model.h"
#include "features/planning/presentation/widgets/milestone_tile_texts.h"
#include "platform/base/single_line.h"
#include "platform/providers/providers.h"
#include "platform/routing/router.h"
#include "platform/ui/property_notifier.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

class MilestoneDetailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool canOpenInGitHub READ canOpenInGitHub NOTIFY canOpenInGitHubChanged)
    // Header
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY progressLabelChanged)
    Q_PROPERTY(QString ringColor READ ringColor NOTIFY ringColorChanged)
    // One row per chip: label, icon, palette, tooltip.
    Q_PROPERTY(kestrune::MapListModel* chips READ chips CONSTANT)
    // One row per date: key ("commit", "target"), icon, text ("Commit: 3/7/2026"), days, color.
    Q_PROPERTY(kestrune::MapListModel* dateRows READ dateRows CONSTANT)
    Q_PROPERTY(bool refinement READ refinement NOTIFY refinementChanged)
    Q_PROPERTY(bool showPredicted READ showPredicted NOTIFY showPredictedChanged)
    Q_PROPERTY(QString predictedText READ predictedText NOTIFY predictedTextChanged)
    Q_PROPERTY(QString predictedBadge READ predictedBadge NOTIFY predictedBadgeChanged)
    Q_PROPERTY(QString predictedColor READ predictedColor NOTIFY predictedColorChanged)
    Q_PROPERTY(QString ownerText READ ownerText NOTIFY ownerTextChanged)
    // One row per counter: label, value, highlighted.
    Q_PROPERTY(kestrune::MapListModel* counters READ counters CONSTANT)
    Q_PROPERTY(kestrune::MilestoneCapacityViewModel* capacity READ capacity NOTIFY capacityChanged)
    // Sections
    Q_PROPERTY(kestrune::SlippageRiskListViewModel* riskList READ riskList CONSTANT)
    Q_PROPERTY(bool showWarnings READ showWarnings NOTIFY showWarningsChanged)
    Q_PROPERTY(QString warningsHeading READ warningsHeading NOTIFY warningsHeadingChanged)
    Q_PROPERTY(bool warningsExpanded READ warningsExpanded NOTIFY warningsExpandedChanged)
    // One row per warning: icon, color, message.
    Q_PROPERTY(kestrune::MapListModel* warnings READ warnings CONSTANT)
    Q_PROPERTY(kestrune::MilestoneContributorsCardViewModel* contributors READ contributors CONSTANT)
    Q_PROPERTY(QString mustCount READ mustCount NOTIFY mustCountChanged)
    Q_PROPERTY(QString mustPointsText READ mustPointsText NOTIFY mustPointsTextChanged)
    // One row per issue tile (Must, then Stretch): title, closed, fullReference, pointsText, blocked, url.
    Q_PROPERTY(kestrune::MapListModel* mustIssues READ mustIssues CONSTANT)
    Q_PROPERTY(bool showStretch READ showStretch NOTIFY showStretchChanged)
    Q_PROPERTY(QString stretchCount READ stretchCount NOTIFY stretchCountChanged)
    Q_PROPERTY(kestrune::MapListModel* stretchIssues READ stretchIssues CONSTANT)

public:
    enum class State { Loading, Error, NotFound, Data };
    Q_ENUM(State)

    // `openPush` opens the push dialog (nothing when empty); the edit dialog is planning's own.
    MilestoneDetailViewModel(ProviderContainer& container, QString milestoneId, routing::Router* router,
                             OpenPushToProductboard openPush = {});

    State state() const;
    QString errorText() const;
    // The milestone shown, when there is one.
    const std::optional<MilestoneEntity>& milestone() const { return milestone_; }
    // The app bar's one line.
    QString title() const { return milestone_ ? milestone_tile::shownTitle(*milestone_) : QString(); }
    bool canOpenInGitHub() const { return milestone_ && repoInfo_ && issuePageUrl(); }

    double progress() const;
    QString progressLabel() const;
    QString ringColor() const;
    MapListModel* chips() const { return chips_; }
    MapListModel* dateRows() const { return dateRows_; }
    bool refinement() const { return milestone_ && !milestone_->commitDate(); }
    bool showPredicted() const;
    QString predictedText() const;
    QString predictedBadge() const;
    QString predictedColor() const;
    QString ownerText() const;
    MapListModel* counters() const { return counters_; }
    MilestoneCapacityViewModel* capacity() const { return capacity_.get(); }

    SlippageRiskListViewModel* riskList() const { return riskList_; }
    bool showWarnings() const { return milestone_ && !milestone_->parseWarnings().isEmpty(); }
    QString warningsHeading() const;
    bool warningsExpanded() const { return warningsExpanded_; }
    MapListModel* warnings() const { return warnings_; }
    MilestoneContributorsCardViewModel* contributors() const { return contributors_; }
    QString mustCount() const;
    QString mustPointsText() const;
    MapListModel* mustIssues() const { return mustIssues_; }
    bool showStretch() const { return milestone_ && !milestone_->stretch().isEmpty(); }
    QString stretchCount() const;
    MapListModel* stretchIssues() const { return stretchIssues_; }

    Q_INVOKABLE void back();
    // `window`: the one the page is shown in, which the dialog opens over.
    Q_INVOKABLE void pushToProductboard(QQuickWindow* window = nullptr);
    Q_INVOKABLE void editMilestone(QQuickWindow* window = nullptr);
    Q_INVOKABLE void openInGitHub();
    // Opens an issue tile's address; only GitHub web pages are opened, and only when the platform
    // says it can.
    Q_INVOKABLE void openIssue(const QString& url);
    Q_INVOKABLE void toggleWarnings();
    // The theme roles of a header chip's text and fill.
    Q_INVOKABLE QString chipForeground(const QString& palette) const;
    Q_INVOKABLE QString chipBackground(const QString& palette) const;

signals:
    void stateChanged();
    void errorTextChanged();
    void titleChanged();
    void canOpenInGitHubChanged();
    void progressChanged();
    void progressLabelChanged();
    void ringColorChanged();
    void refinementChanged();
    void showPredictedChanged();
    void predictedTextChanged();
    void predictedBadgeChanged();
    void predictedColorChanged();
    void ownerTextChanged();
    void capacityChanged();
    void showWarningsChanged();
    void warningsHeadingChanged();
    void warningsExpandedChanged();
    void mustCountChanged();
    void mustPointsTextChanged();
    void showStretchChanged();
    void stretchCountChanged();

private:
    void takeMilestone(const AsyncValue<std::optional<MilestoneEntity>>& value);
    // Returns the indicator's view model it replaced, to let go once the change is told.
    [[nodiscard]] std::shared_ptr<MilestoneCapacityViewModel> rebuildCapacity();
    std::optional<QUrl> issuePageUrl() const;
    // The lists' rows from the milestone shown, then the other properties' changes.
    void publish();
    QList<QVariantMap> chipRows() const;
    QList<QVariantMap> dateRowList() const;
    QList<QVariantMap> counterRows() const;
    QList<QVariantMap> warningRows() const;

    ProviderContainer& container_;
    QString milestoneId_;
    QPointer<routing::Router> router_;
    OpenPushToProductboard openPush_;
    AsyncValue<std::optional<MilestoneEntity>> value_ = AsyncValue<std::optional<MilestoneEntity>>::loading();
    std::optional<MilestoneEntity> milestone_;
    std::optional<PlanningRepoInfo> repoInfo_;
    bool repositoryLoading_ = true;
    double velocity_ = 0;
    bool warningsExpanded_ = false;
    SlippageRiskListViewModel* riskList_;
    MilestoneContributorsCardViewModel* contributors_;
    MapListModel* chips_;
    MapListModel* dateRows_;
    MapListModel* counters_;
    MapListModel* warnings_;
    MapListModel* mustIssues_;
    MapListModel* stretchIssues_;
    // Shared with the indicator's item, which may outlast a replacement.
    std::shared_ptr<MilestoneCapacityViewModel> capacity_;
    std::vector<Subscription> subscriptions_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
