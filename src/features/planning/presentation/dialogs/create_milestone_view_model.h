#pragma once
// The view model of CreateMilestoneDialog: a short form that becomes a new milestone issue on
// GitHub in the planning repository, followed by a planning sync that stores it. Writes nothing
// to the local database itself.

#include "features/planning/domain/planning_repo_info.h"
#include "features/planning/presentation/dialogs/milestone_form.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class CreateMilestoneViewModel : public kestrune::MilestoneFormViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // False: the notice "Planning repository not configured" stands in place of the form.
    Q_PROPERTY(bool repositoryConfigured READ repositoryConfigured NOTIFY repositoryChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    CreateMilestoneViewModel(ProviderContainer& container, StartPlanningSync startSync, QObject* parent = nullptr);
    explicit CreateMilestoneViewModel(ProviderContainer& container, QObject* parent = nullptr);

    bool repositoryConfigured() const { return repository_.has_value(); }
    bool loading() const { return loading_; }

    ui::DatePicker* selectCommitDate() override;
    ui::DatePicker* selectTargetDate() override;
    // The body that a create would send now.
    QString buildMilestoneBody() const;

    // "Create": validates, sends, and on success starts a planning sync, closes with true and
    // shows the success message.
    Q_INVOKABLE void create();
    QCoro::Task<> createMilestone();

signals:
    void repositoryChanged();
    void loadingChanged();

private:
    bool _busy() const override { return loading_; }
    void _setBusy(bool loading) override;

    std::optional<PlanningRepoInfo> repository_;
    Subscription repositorySubscription_;
    bool loading_ = false;
};

}  // namespace kestrune
