#pragma once
// The configuration tab of the capacity settings: sprint length, focus factor, velocity window and
// done statuses, each change saved at once. Each change is made from the latest requested
// configuration, so quick changes build on one another, and the saves run one after another in
// the order they were asked for; the controls show what was last saved.

#include "features/capacity/presentation/capacity_tab_view_model.h"
#include "features/planning/domain/planning_config.h"
#include "platform/providers/container.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

class CapacityService;

class ConfigTabViewModel : public CapacityTabViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QStringList sprintLengthChoices READ sprintLengthChoices CONSTANT)
    Q_PROPERTY(QStringList velocityWindowChoices READ velocityWindowChoices CONSTANT)
    Q_PROPERTY(int sprintLengthIndex READ sprintLengthIndex NOTIFY stateChanged)
    Q_PROPERTY(int velocityWindowIndex READ velocityWindowIndex NOTIFY stateChanged)
    Q_PROPERTY(QString sprintLengthText READ sprintLengthText NOTIFY stateChanged)
    Q_PROPERTY(QString velocityWindowText READ velocityWindowText NOTIFY stateChanged)
    Q_PROPERTY(double focusFactor READ focusFactor NOTIFY stateChanged)
    Q_PROPERTY(QString focusFactorText READ focusFactorText NOTIFY stateChanged)
    Q_PROPERTY(QString focusFactorLabel READ focusFactorLabel NOTIFY stateChanged)
    Q_PROPERTY(QStringList doneStatuses READ doneStatuses NOTIFY stateChanged)
    Q_PROPERTY(bool statusDialogOpen READ statusDialogOpen NOTIFY statusDialogChanged)

public:
    static constexpr int sprintLengths[] = {5, 10, 15, 20};
    static constexpr int velocityWindows[] = {2, 3, 4, 5, 6};

    ConfigTabViewModel(ProviderContainer& container, QString workspaceId, QObject* parent = nullptr);
    ~ConfigTabViewModel() override;

    bool loading() const { return loading_; }
    QString error() const { return error_; }
    // Texts of the drop-down entries ("10 days", "3 sprints").
    QStringList sprintLengthChoices() const;
    QStringList velocityWindowChoices() const;
    // The entry of the shown value, or -1 when the stored value is not offered.
    int sprintLengthIndex() const;
    int velocityWindowIndex() const;
    QString sprintLengthText() const;
    QString velocityWindowText() const;
    double focusFactor() const { return shown_ ? shown_->focusFactor() : 0.8; }
    // value x 100 rounded, with "%" (the text beside the slider).
    QString focusFactorText() const;
    // focusFactorPercent with "%" (the slider's label).
    QString focusFactorLabel() const;
    QStringList doneStatuses() const { return shown_ ? shown_->doneStatusList() : QStringList(); }
    bool statusDialogOpen() const { return statusDialogOpen_; }
    const std::optional<PlanningConfigEntity>& shown() const { return shown_; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void chooseSprintLength(int index);
    Q_INVOKABLE void setFocusFactor(double value);
    Q_INVOKABLE void chooseVelocityWindow(int index);
    Q_INVOKABLE void removeDoneStatus(const QString& status);
    // "+ Add" opens the "Add Done Status" dialog; "Cancel" (or closing it otherwise) closes it.
    Q_INVOKABLE void openStatusDialog();
    Q_INVOKABLE void closeStatusDialog();
    // The dialog's "Add": closes it and adds the trimmed text, unless that is empty. Ignored while
    // the dialog is not open, so a second click on its way out adds nothing.
    Q_INVOKABLE void addDoneStatus(const QString& text);

    QCoro::Task<> loadConfig();
    // True while saves are waiting or running (for tests).
    bool saving() const { return saving_; }

signals:
    void stateChanged();
    void savesFinished();
    void statusDialogChanged();

private:
    void change(const std::function<PlanningConfigEntity(const PlanningConfigEntity&)>& edit);
    QCoro::Task<> runSaves();

    ProviderContainer& container_;
    QString workspaceId_;
    std::shared_ptr<CapacityService> service_;
    std::optional<PlanningConfigEntity> shown_;
    // The configuration the next change builds on: the last one asked for, saved or not.
    std::optional<PlanningConfigEntity> requested_;
    std::deque<PlanningConfigEntity> queue_;
    bool saving_ = false;
    bool loading_ = true;
    bool statusDialogOpen_ = false;
    QString error_;
};

}  // namespace kestrune
