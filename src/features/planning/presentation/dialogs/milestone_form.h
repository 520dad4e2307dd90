#pragma once
// What the create and edit milestone dialogs share: the title check, the date buttons' texts, the
// date pickers they open, the issue picker and the error box. Each dialog adds its own fields and
// its own way of saving. A sign-out while the dialog is open (GitHub rejected the token) is said in
// its error box; it then sends nothing more, and what was typed stays until the user closes it.

#include "core/auth/auth_state.h"
#include "core/network/github_sign_in.h"
#include "features/planning/domain/planning_repo_info.h"
#include "features/planning/presentation/dialogs/issue_picker_view_model.h"
#include "features/planning/presentation/dialogs/selected_issue.h"
#include "platform/providers/container.h"
#include "platform/ui/date_picker.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace kestrune {

// Starts a planning sync without waiting for it.
using StartPlanningSync = std::function<void()>;
// The planning sync notifier's sync, run detached.
StartPlanningSync planningSyncStarter(ProviderContainer& container);
// The repository the milestone issues live in; throws when none is configured.
PlanningRepoInfo configuredPlanningRepository(ProviderContainer& container);

class MilestoneFormViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString owner READ owner WRITE setOwner NOTIFY fieldsChanged)
    Q_PROPERTY(QString titleError READ titleError NOTIFY titleErrorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The failure's own text under errorText's plain words, to be copied; "" when there is none.
    Q_PROPERTY(QString errorDetails READ errorDetails NOTIFY errorTextChanged)
    Q_PROPERTY(bool hasCommitDate READ hasCommitDate NOTIFY datesChanged)
    Q_PROPERTY(bool hasTargetDate READ hasTargetDate NOTIFY datesChanged)
    Q_PROPERTY(QString commitDateText READ commitDateText NOTIFY datesChanged)
    Q_PROPERTY(QString targetDateText READ targetDateText NOTIFY datesChanged)
    Q_PROPERTY(kestrune::IssuePickerViewModel* issuePicker READ issuePicker CONSTANT)
    // Shown in place of the error when saving needs a GitHub sign-in (demo mode).
    Q_PROPERTY(kestrune::GitHubSignInNotice* signInNotice READ signInNotice CONSTANT)
    // Signed out while the dialog was open: it can no longer save.
    Q_PROPERTY(bool signedOut READ signedOut NOTIFY signedOutChanged)

public:
    MilestoneFormViewModel(ProviderContainer& container, StartPlanningSync startSync, QObject* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString owner() const { return owner_; }
    void setOwner(const QString& owner);
    QString titleError() const { return titleError_; }
    QString errorText() const { return errorText_.value_or(QString()); }
    std::optional<QString> error() const { return errorText_; }
    QString errorDetails() const { return errorDetails_; }

    std::optional<QDate> commitDate() const { return commitDate_; }
    std::optional<QDate> targetDate() const { return targetDate_; }
    bool hasCommitDate() const { return commitDate_.has_value(); }
    bool hasTargetDate() const { return targetDate_.has_value(); }
    // The button's text without a date differs between the dialogs.
    virtual QString commitDateText() const;
    virtual QString targetDateText() const;
    void setCommitDate(std::optional<QDate> date);
    void setTargetDate(std::optional<QDate> date);

    bool signedOut() const { return signedOut_; }

    IssuePickerViewModel* issuePicker() { return &picker_; }
    GitHubSignInNotice* signInNotice() { return &signInNotice_; }
    IssuePickerViewModel& picker() { return picker_; }
    const QList<SelectedIssue>& mustIssues() const { return must_; }
    const QList<SelectedIssue>& stretchIssues() const { return stretch_; }
    void setMustIssues(QList<SelectedIssue> issues);
    void setStretchIssues(QList<SelectedIssue> issues);

    Q_INVOKABLE void clearCommitDate() { setCommitDate(std::nullopt); }
    Q_INVOKABLE void clearTargetDate() { setTargetDate(std::nullopt); }
    // An open picker for the date, owned by this view model until it is done.
    Q_INVOKABLE virtual kestrune::ui::DatePicker* selectCommitDate() = 0;
    Q_INVOKABLE virtual kestrune::ui::DatePicker* selectTargetDate() = 0;
    // The close button or a click outside: closes without a result.
    Q_INVOKABLE void close();

signals:
    void fieldsChanged();
    void titleErrorChanged();
    void errorTextChanged();
    void datesChanged();
    void signedOutChanged();
    // The dialog is to close; `saved` after a create or save, false otherwise.
    void finished(bool saved);

protected:
    // A create or save runs; each dialog shows it by a property of its own.
    virtual bool _busy() const = 0;
    virtual void _setBusy(bool busy) = 0;
    // Starts a create or save when none runs, the dialog is still signed in and the title check
    // passes: busy, with the error box cleared. False when it cannot start.
    bool _beginSave();
    // Ends a create or save while the dialog lives: a failure ends the run and is shown; success
    // closes the dialog and the message bar says `doneText`.
    void _finishSave(const std::exception_ptr& failure, const QString& doneText);
    // The title check: sets or clears the text under the field.
    bool _validate();
    // Also hides the sign-in notice.
    void _setError(std::optional<QString> text, QString details = QString());
    // The error box with the failure's text, or the sign-in notice when demo mode refused it.
    void _setFailure(const std::exception_ptr& failure);
    ui::DatePicker* _openPicker(const QString& helpText, QDate first, QDate last, QDate initial,
                                std::function<void(QDate)> onChosen);
    static QDate _today();

    ProviderContainer& container_;
    StartPlanningSync startSync_;

private:
    // Closes the dialog and leaves demo mode for the sign-in screen.
    void _leaveForSignIn();
    // Notes a sign-in, and a sign-out after it.
    void _followSignIn(const AsyncValue<AuthState>& state);

    QString title_;
    QString owner_;
    QString titleError_;
    std::optional<QString> errorText_;
    QString errorDetails_;
    std::optional<QDate> commitDate_;
    std::optional<QDate> targetDate_;
    QList<SelectedIssue> must_;
    QList<SelectedIssue> stretch_;
    IssuePickerViewModel picker_;
    GitHubSignInNotice signInNotice_;
    Subscription authSubscription_;
    bool signedIn_ = false;
    bool signedOut_ = false;
};

}  // namespace kestrune
