/*
 * Turns edits of a milestone's Must and Stretch sections into complete new lists for the dialog to
 * adopt. An edit copies the section's current list, changes the copy and passes it through
 * _changed to that section's callback. A selector opened here sends its pick down the same path,
 * so the dialog sees additions, removals and new points alike.
 */
#include "features/planning/presentation/dialogs/issue_picker_view_model.h"

#include "features/planning/presentation/dialogs/issue_picker_text.h"
#include "features/planning/presentation/dialogs/issue_selector_view_model.h"

#include <QPointer>
#include <QQmlEngine>

namespace kestrune {

IssuePickerViewModel::IssuePickerViewModel(ProviderContainer& container, ListChanged onMustChanged,
                                           ListChanged onStretchChanged, QObject* parent)
    : QObject(parent),
      container_(container),
      onMustChanged_(std::move(onMustChanged)),
      onStretchChanged_(std::move(onStretchChanged))
{
    connect(&must_, &SelectedIssueListModel::countChanged, this, &IssuePickerViewModel::countsChanged);
    connect(&stretch_, &SelectedIssueListModel::countChanged, this, &IssuePickerViewModel::countsChanged);
}

QString IssuePickerViewModel::mustCountText() const
{
    return issueCountText(must_.count());
}

QString IssuePickerViewModel::stretchCountText() const
{
    return issueCountText(stretch_.count());
}

void IssuePickerViewModel::setIssues(const QList<SelectedIssue>& must, const QList<SelectedIssue>& stretch)
{
    must_.setIssues(must);
    stretch_.setIssues(stretch);
}

void IssuePickerViewModel::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    emit enabledChanged();
}

// Any index other than Stretch counts as Must, as in section(), so the list that was read and the
// callback that is told belong together. Without a callback the change is dropped.
void IssuePickerViewModel::_changed(int section, QList<SelectedIssue> list)
{
    const ListChanged& callback = section == Stretch ? onStretchChanged_ : onMustChanged_;
    if (callback)
        callback(std::move(list));
}

void IssuePickerViewModel::remove(int sectionIndex, int row)
{
    const QList<SelectedIssue>& issues = section(sectionIndex).issues();
    if (!enabled_ || row < 0 || row >= issues.size())
        return;
    QList<SelectedIssue> list = issues;
    list.removeOne(issues.at(row));  // the first equal one
    _changed(sectionIndex, std::move(list));
}

void IssuePickerViewModel::setPointsText(int sectionIndex, int row, const QString& text)
{
    SelectedIssueListModel& model = section(sectionIndex);
    if (!enabled_ || row < 0 || row >= model.count())
        return;
    // Stored before the callback runs, because the dialog may answer with setIssues within that
    // call, and the row should by then hold what was typed.
    model.setTypedPoints(row, text);
    const SelectedIssue target = model.issues().at(row);
    // Text that cannot be read takes the points away: "0x10" gives 16, "abc" gives none.
    const std::optional<qint64> points = parsePointsText(text);
    QList<SelectedIssue> list = model.issues();
    for (SelectedIssue& issue : list) {
        if (issue == target)
            issue = issue.withPoints(points);
    }
    _changed(sectionIndex, std::move(list));
}

IssueSelectorViewModel* IssuePickerViewModel::openSelector(int sectionIndex)
{
    if (!enabled_)
        return nullptr;
    const int other = sectionIndex == Stretch ? Must : Stretch;
    QList<SelectedIssue> alreadySelected = section(sectionIndex).issues();
    alreadySelected.append(section(other).issues());
    const QString title =
        sectionIndex == Stretch ? QStringLiteral("Add Stretch Goal Issue") : QStringLiteral("Add Must Have Issue");
    QPointer<IssuePickerViewModel> alive(this);
    auto* selector = new IssueSelectorViewModel(
        container_, title, std::move(alreadySelected),
        [alive, sectionIndex](const SelectedIssue& issue) {
            if (!alive)
                return;
            // Read at the moment of the pick, so edits made while the selector was open are kept.
            QList<SelectedIssue> list = alive->section(sectionIndex).issues();
            list.append(issue);
            alive->_changed(sectionIndex, std::move(list));
        },
        this);
    selector->setSignIn(signIn_);
    // Qt would otherwise hand an object returned from an invokable to the JavaScript engine's
    // ownership.
    QQmlEngine::setObjectOwnership(selector, QQmlEngine::CppOwnership);
    // The signal comes from inside the selector's own pick or cancel, so deletion has to wait
    // until that call has returned.
    connect(selector, &IssueSelectorViewModel::finished, selector, &QObject::deleteLater);
    return selector;
}

}  // namespace kestrune
