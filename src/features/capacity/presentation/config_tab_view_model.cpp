/*
 * Loads one workspace's planning configuration and saves each edit as a complete new
 * configuration. An edit goes through change(), which applies it to requested_ and queues the
 * result; a single runSaves() coroutine empties the queue and moves shown_ forward after each
 * successful save. saving_ ties these together: it keeps a second save loop from starting and
 * keeps a reload from replacing edits that still wait. Both coroutines can outlive the tab, so
 * they check a weak pointer to it after each wait.
 */
#include "features/capacity/presentation/config_tab_view_model.h"

#include "features/capacity/presentation/capacity_texts.h"
#include "features/planning/presentation/capacity_providers.h"
#include "platform/async/task.h"
#include "platform/base/log.h"

#include <cmath>
#include <iterator>

namespace kestrune {

namespace {

const QString configLog = QStringLiteral("[Capacity]");

// Taking the array by reference lets N follow its length, so a list can grow without a change
// here. In {5, 10, 15, 20} the value 15 gives 2, while 14 gives -1.
template <std::size_t N>
int indexOf(const int (&choices)[N], qint64 value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (choices[i] == value)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

ConfigTabViewModel::ConfigTabViewModel(ProviderContainer& container, QString workspaceId, QObject* parent)
    : CapacityTabViewModel(parent),
      container_(container),
      workspaceId_(std::move(workspaceId)),
      service_(container.read(capacityServiceProvider))
{
    reload();
}

ConfigTabViewModel::~ConfigTabViewModel() = default;

QStringList ConfigTabViewModel::sprintLengthChoices() const
{
    QStringList out;
    for (int days : sprintLengths)
        out.append(QString::number(days) + " days");
    return out;
}

QStringList ConfigTabViewModel::velocityWindowChoices() const
{
    QStringList out;
    for (int n : velocityWindows)
        out.append(QString::number(n) + " sprints");
    return out;
}

int ConfigTabViewModel::sprintLengthIndex() const
{
    return shown_ ? indexOf(sprintLengths, shown_->sprintLengthDays()) : -1;
}

int ConfigTabViewModel::velocityWindowIndex() const
{
    return shown_ ? indexOf(velocityWindows, shown_->velocityWindowIterations()) : -1;
}

QString ConfigTabViewModel::sprintLengthText() const
{
    return shown_ ? QString::number(shown_->sprintLengthDays()) + " days" : QString();
}

QString ConfigTabViewModel::velocityWindowText() const
{
    return shown_ ? QString::number(shown_->velocityWindowIterations()) + " sprints" : QString();
}

QString ConfigTabViewModel::focusFactorText() const
{
    // Before the first load focusFactor() falls back to 0.8, so this text reads "80%" while
    // focusFactorLabel() is still empty.
    return capacity::percentText(focusFactor());
}

QString ConfigTabViewModel::focusFactorLabel() const
{
    return shown_ ? QString::number(shown_->focusFactorPercent()) + "%" : QString();
}

void ConfigTabViewModel::reload()
{
    async::startDetached(loadConfig(), configLog + " loading the configuration");
}

QCoro::Task<> ConfigTabViewModel::loadConfig()
{
    // The tab may be destroyed while the service works, for instance when another tab is chosen.
    // The service and the id are therefore held in locals, and no member may be touched after the
    // wait until self has been checked.
    QPointer<ConfigTabViewModel> self(this);
    std::shared_ptr<CapacityService> service = service_;
    const QString workspaceId = workspaceId_;
    loading_ = true;
    error_.clear();
    emit stateChanged();
    std::optional<PlanningConfigEntity> loaded;
    QString failure;
    try {
        loaded = co_await service->getPlanningConfig(workspaceId);
    } catch (...) {
        failure = async::describe(std::current_exception());
    }
    if (!self)
        co_return;
    // While saves run, requested_ holds edits that the loaded configuration may lack, so only
    // shown_ is replaced. A failed load leaves both as they were, and an earlier configuration
    // stays visible beside the error.
    if (loaded) {
        shown_ = loaded;
        if (!saving_)
            requested_ = loaded;
    } else {
        log::console(configLog + " loading the configuration failed: " + failure);
        error_ = "Error: " + failure;
    }
    loading_ = false;
    emit stateChanged();
}

void ConfigTabViewModel::change(const std::function<PlanningConfigEntity(const PlanningConfigEntity&)>& edit)
{
    // Until a configuration has been loaded there is nothing to build on, and the edit is dropped.
    if (!requested_)
        return;
    requested_ = edit(*requested_);
    // With 10 days and a factor of 0.8, choosing 15 days and then 0.9 in quick succession queues
    // (15, 0.8) and (15, 0.9), so the second save does not undo the first.
    queue_.push_back(*requested_);
    if (!saving_) {
        // The flag is set before the coroutine starts, because a run that finished without
        // suspending would already have cleared it, and setting it afterwards would block later
        // saves.
        saving_ = true;
        async::startDetached(runSaves(), configLog + " saving the configuration");
    }
}

QCoro::Task<> ConfigTabViewModel::runSaves()
{
    QPointer<ConfigTabViewModel> self(this);
    std::shared_ptr<CapacityService> service = service_;
    while (self && !queue_.empty()) {
        // The entry is copied and removed before the wait, since change() may append to the queue
        // in the meantime.
        PlanningConfigEntity next = queue_.front();
        queue_.pop_front();
        bool saved = true;
        try {
            co_await service->savePlanningConfig(next);
        } catch (...) {
            // A failed save does not stop the loop. A later entry was built on top of this one, so
            // it still carries the edit that failed.
            saved = false;
            log::console(configLog + " saving the configuration failed: " + async::describe(std::current_exception()));
        }
        if (!self)
            co_return;
        if (saved) {
            shown_ = next;
            emit stateChanged();
        }
    }
    // Cleared before the signal, so that a listener sees saving() as false and a change it makes
    // starts a new run.
    saving_ = false;
    // After a failure the next change starts again from what is stored and shown.
    requested_ = shown_;
    emit savesFinished();
}

void ConfigTabViewModel::chooseSprintLength(int index)
{
    // This also refuses -1, the index that stands for a stored value not on offer.
    if (index < 0 || index >= static_cast<int>(std::size(sprintLengths)))
        return;
    const qint64 days = sprintLengths[index];
    change([days](const PlanningConfigEntity& c) { return c.copyWith({.sprintLengthDays = days}); });
}

void ConfigTabViewModel::setFocusFactor(double value)
{
    // The tolerance of 1e-9 admits an end value that floating-point steps have pushed slightly
    // past 0.5 or 1.0. NaN needs the separate check, as both comparisons are false for it.
    if (!std::isfinite(value) || value < 0.5 - 1e-9 || value > 1.0 + 1e-9)
        return;
    change([value](const PlanningConfigEntity& c) { return c.copyWith({.focusFactor = value}); });
}

void ConfigTabViewModel::chooseVelocityWindow(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(velocityWindows)))
        return;
    const qint64 n = velocityWindows[index];
    change([n](const PlanningConfigEntity& c) { return c.copyWith({.velocityWindowIterations = n}); });
}

void ConfigTabViewModel::removeDoneStatus(const QString& status)
{
    change([status](const PlanningConfigEntity& c) {
        QStringList list = c.doneStatusList();
        // Drops every entry equal to the status, so a status listed twice disappears with one
        // click.
        list.removeAll(status);
        return c.copyWith({.doneStatuses = list.join(',')});
    });
}

void ConfigTabViewModel::openStatusDialog()
{
    if (statusDialogOpen_)
        return;
    statusDialogOpen_ = true;
    emit statusDialogChanged();
}

void ConfigTabViewModel::closeStatusDialog()
{
    if (!statusDialogOpen_)
        return;
    statusDialogOpen_ = false;
    emit statusDialogChanged();
}

void ConfigTabViewModel::addDoneStatus(const QString& text)
{
    if (!statusDialogOpen_)
        return;
    // Closing comes before the empty check, so a blank text also ends the dialog.
    closeStatusDialog();
    const QString status = text.trimmed();
    if (status.isEmpty())
        return;
    // The list is read inside the edit, from the latest requested configuration, so a status added
    // while another save runs joins the earlier ones. Duplicates are not filtered out.
    change([status](const PlanningConfigEntity& c) {
        QStringList list = c.doneStatusList();
        list.append(status);
        return c.copyWith({.doneStatuses = list.join(',')});
    });
}

}  // namespace kestrune
