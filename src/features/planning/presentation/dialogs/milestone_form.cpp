/*
 * Holds the form state of a milestone dialog and signals its changes to QML. Issue lists go in a
 * circle: the picker's callbacks reach the setters, which store the new list and hand both lists
 * back to the picker. Sign-in changes come in through one listener; once it has set signedOut_,
 * the picker is disabled and later save failures are dropped. Error texts pass through _setError,
 * which hides the sign-in notice first. Closing is only requested, through finished, and whoever
 * listens to that signal removes the dialog.
 */
#include "features/planning/presentation/dialogs/milestone_form.h"

#include "core/auth/auth_provider.h"
#include "core/network/failure_text.h"
#include "features/planning/presentation/dialogs/milestone_body.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "platform/async/task.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"

#include <QQmlEngine>

namespace kestrune {

// The returned function keeps a reference to the container, so the container must outlive it. The
// notifier is looked up at each call, not when the starter is made.
StartPlanningSync planningSyncStarter(ProviderContainer& container)
{
    return [&container] {
        async::startDetached(container.notifier(planningSyncProvider)->sync(), QStringLiteral("[Planning Sync] sync"));
    };
}

MilestoneFormViewModel::MilestoneFormViewModel(ProviderContainer& container, StartPlanningSync startSync,
                                               QObject* parent)
    : QObject(parent),
      container_(container),
      startSync_(std::move(startSync)),
      picker_(
          container, [this](QList<SelectedIssue> list) { setMustIssues(std::move(list)); },
          [this](QList<SelectedIssue> list) { setStretchIssues(std::move(list)); }),
      signInNotice_([this] { _leaveForSignIn(); })
{
    picker_.setSignIn([this] { _leaveForSignIn(); });
    // The present state is taken in before listening, so a dialog opened while signed in has
    // signedIn_ set by the time a sign-out is reported.
    _followSignIn(container_.read(authStateProvider));
    // The subscription is a member declared after picker_ and signInNotice_, so it is destroyed
    // before them.
    authSubscription_ =
        container_.listen(authStateProvider, [this](const AsyncValue<AuthState>& state) { _followSignIn(state); });
}

void MilestoneFormViewModel::_followSignIn(const AsyncValue<AuthState>& state)
{
    // Loading says nothing about being signed in or out, so it is skipped. signedOut_ is final: a
    // later sign-in does not reopen the form for saving.
    if (signedOut_ || state.isLoading() || !state.hasValue())
        return;
    const AuthState& auth = *state.valueOrPrevious();
    if (auth.isAuthenticated()) {
        signedIn_ = true;
        return;
    }
    // Only a sign-out of the sign-in the dialog was opened under counts.
    if (!signedIn_)
        return;
    // Set before the error text and the signals, so a slot they reach already reads signedOut() as
    // true.
    signedOut_ = true;
    // The picker would ask GitHub without a token.
    picker_.setEnabled(false);
    _setError(signedOutText(auth.signOutReason()));
    emit signedOutChanged();
}

void MilestoneFormViewModel::_leaveForSignIn()
{
    // The dialog closes first: the sign-in screen replaces everything under it.
    ProviderContainer& container = container_;
    // The container reference was copied to a local because a slot of finished may end this
    // object; no member is used after the emit.
    emit finished(false);
    leaveDemoToSignIn(container);
}

void MilestoneFormViewModel::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    emit fieldsChanged();
}

void MilestoneFormViewModel::setOwner(const QString& owner)
{
    if (owner == owner_)
        return;
    owner_ = owner;
    emit fieldsChanged();
}

QString MilestoneFormViewModel::commitDateText() const
{
    return commitDate_ ? formatDate(*commitDate_) : QStringLiteral("Set later");
}

QString MilestoneFormViewModel::targetDateText() const
{
    return targetDate_ ? formatDate(*targetDate_) : QStringLiteral("Optional");
}

// An empty optional clears the date. The signal is sent even when the date is unchanged, and it
// covers both the date's text and its has-date flag.
void MilestoneFormViewModel::setCommitDate(std::optional<QDate> date)
{
    commitDate_ = date;
    emit datesChanged();
}

void MilestoneFormViewModel::setTargetDate(std::optional<QDate> date)
{
    targetDate_ = date;
    emit datesChanged();
}

// The picker takes both lists together, so changing one section passes the other along as it
// stands.
void MilestoneFormViewModel::setMustIssues(QList<SelectedIssue> issues)
{
    must_ = std::move(issues);
    picker_.setIssues(must_, stretch_);
}

void MilestoneFormViewModel::setStretchIssues(QList<SelectedIssue> issues)
{
    stretch_ = std::move(issues);
    picker_.setIssues(must_, stretch_);
}

void MilestoneFormViewModel::close()
{
    emit finished(false);
}

// The title is trimmed for the check only: "  " fails, while " Beta " passes and title_ keeps its
// spaces. The signal is sent when the error text changes, not on every check.
bool MilestoneFormViewModel::_validate()
{
    const QString error = title_.trimmed().isEmpty() ? QStringLiteral("Title is required") : QString();
    if (error != titleError_) {
        titleError_ = error;
        emit titleErrorChanged();
    }
    return error.isEmpty();
}

void MilestoneFormViewModel::_setError(std::optional<QString> text, QString details)
{
    signInNotice_.hide();
    // Details belong to a text, so clearing the text drops them too, whatever the caller passed.
    if (!text)
        details.clear();
    // Both parts are compared because one signal serves errorText and errorDetails; the same text
    // with new details must still be announced.
    if (text == errorText_ && details == errorDetails_)
        return;
    errorText_ = std::move(text);
    errorDetails_ = std::move(details);
    emit errorTextChanged();
}

void MilestoneFormViewModel::_setFailure(const std::exception_ptr& failure)
{
    // The sign-out says more than the refused request that brought it.
    if (signedOut_)
        return;
    const bool needsSignIn = isGitHubSignInRequired(failure);
    log::console(QStringLiteral("[Milestone] Saving the milestone failed: ") + async::describe(failure));
    if (needsSignIn) {
        _setError(std::nullopt);
    } else {
        FailureText described = describeFailure(failure);
        _setError(std::move(described.summary), std::move(described.details));
    }
    // Has to follow _setError, which hides the notice; the other way round the notice would vanish
    // at once.
    signInNotice_.showFor(failure);
}

ui::DatePicker* MilestoneFormViewModel::_openPicker(const QString& helpText, QDate first, QDate last, QDate initial,
                                                    std::function<void(QDate)> onChosen)
{
    auto* picker = new ui::DatePicker(helpText, first, last, initial, std::move(onChosen), this);
    // QML may take ownership of an object an invokable returns and garbage-collect it. C++
    // ownership rules that out, and the parent deletes a picker that never finishes.
    QQmlEngine::setObjectOwnership(picker, QQmlEngine::CppOwnership);
    // The picker is the sender of finished, so its deletion waits for the event loop instead of
    // happening inside its own signal.
    connect(picker, &ui::DatePicker::finished, picker, &QObject::deleteLater);
    return picker;
}

QDate MilestoneFormViewModel::_today()
{
    return clock::now().date();
}

}  // namespace kestrune
