#pragma once
// The view model of EditMilestoneDialog: the milestone's fields as they were when it opened; saving
// rewrites the issue's title and whole body on GitHub, writes the local milestone row at once and
// starts a planning sync. The Productboard link markers of the issue's current body are kept, and
// what the user left unchanged is written as the issue had it: the description with every
// character, each list in the issue's own order.

#include "features/planning/domain/milestone.h"
#include "features/planning/presentation/dialogs/milestone_body.h"
#include "features/planning/presentation/dialogs/milestone_form.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class EditMilestoneViewModel : public kestrune::MilestoneFormViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY fieldsChanged)
    Q_PROPERTY(bool hasStartDate READ hasStartDate NOTIFY datesChanged)
    Q_PROPERTY(QString startDateText READ startDateText NOTIFY datesChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    EditMilestoneViewModel(ProviderContainer& container, MilestoneEntity milestone, StartPlanningSync startSync,
                           QObject* parent = nullptr);
    EditMilestoneViewModel(ProviderContainer& container, MilestoneEntity milestone, QObject* parent = nullptr);

    QString description() const { return description_; }
    void setDescription(const QString& description);
    std::optional<QDate> startDate() const { return startDate_; }
    bool hasStartDate() const { return startDate_.has_value(); }
    QString startDateText() const;
    QString targetDateText() const override;
    void setStartDate(std::optional<QDate> date);
    bool saving() const { return saving_; }

    Q_INVOKABLE void clearStartDate() { setStartDate(std::nullopt); }
    Q_INVOKABLE kestrune::ui::DatePicker* selectStartDate();
    ui::DatePicker* selectCommitDate() override;
    ui::DatePicker* selectTargetDate() override;

    // The body a save would send now, with the markers given.
    QString buildMilestoneBody(std::optional<QString> pbFeatureId = std::nullopt,
                               std::optional<QString> pbParentId = std::nullopt) const;

    // "Save Changes".
    Q_INVOKABLE void save();
    QCoro::Task<> updateMilestone();

signals:
    void savingChanged();

private:
    bool _busy() const override { return saving_; }
    void _setBusy(bool saving) override;
    // The description field is as the dialog opened it and can be written as it stands.
    bool _descriptionAsIs() const;
    MilestoneBodyFields _bodyFields() const;

    MilestoneEntity milestone_;
    QString description_;
    // The lists as the dialog opened them, in the stored order.
    QList<SelectedIssue> openedMust_;
    QList<SelectedIssue> openedStretch_;
    std::optional<QDate> startDate_;
    bool saving_ = false;
};

}  // namespace kestrune
