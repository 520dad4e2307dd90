/*
 * Keeps the rows behind one picker section, each pairing an issue with the text in its points
 * field. The two may differ: typing changes the text alone, while setIssues merges a new list into
 * the rows and settles the text against the old and new points. Views read the rows through roles,
 * and issues() gives back the list without the typed texts.
 */
#include "features/planning/presentation/dialogs/selected_issue_list_model.h"

#include "features/planning/presentation/dialogs/issue_picker_text.h"
#include "platform/base/single_line.h"

namespace kestrune {

namespace {

// No points give an empty field, whereas 0 points give "0".
QString startText(const SelectedIssue& issue)
{
    return issue.points() ? QString::number(*issue.points()) : QString();
}

// One line; an issue without a title to show goes by its reference.
QString titleOf(const SelectedIssue& issue)
{
    return singleLineOr(issue.title(), issue.reference());
}

}  // namespace

SelectedIssueListModel::SelectedIssueListModel(QObject* parent) : ui::KeyedListModel(parent) {}

// The list is flat, so a valid parent, meaning a row, has no children.
int SelectedIssueListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SelectedIssueListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row& row = rows_.at(index.row());
    switch (role) {
    case TitleRole: return titleOf(row.issue);
    case ReferenceRole: return row.issue.reference();
    case PointsTextRole: return row.pointsText;
    default: return {};
    }
}

QHash<int, QByteArray> SelectedIssueListModel::roleNames() const
{
    return {{TitleRole, "title"}, {ReferenceRole, "reference"}, {PointsTextRole, "pointsText"}};
}

QList<SelectedIssue> SelectedIssueListModel::issues() const
{
    QList<SelectedIssue> issues;
    issues.reserve(rows_.size());
    for (const Row& row : rows_)
        issues.append(row.issue);
    return issues;
}

void SelectedIssueListModel::setIssues(const QList<SelectedIssue>& issues)
{
    const int before = count();
    // Rows are matched by reference: a new reference gets a fresh row, a known one is updated in
    // place. The update returns the roles that changed for the view. ReferenceRole is never among
    // them, since it is the key.
    updateRows(
        rows_, issues, [](const Row& row) { return row.issue.reference(); },
        [](const SelectedIssue& issue) { return issue.reference(); },
        [](const SelectedIssue& issue) {
            return Row{issue, startText(issue)};
        },
        [](Row& row, const SelectedIssue& issue) {
            QList<int> roles;
            // Compares the titles as shown, so a stored title that differs without changing its
            // single-line form causes no repaint.
            if (titleOf(row.issue) != titleOf(issue))
                roles << TitleRole;
            const QString text = resyncPointsText(row.pointsText, row.issue.points(), issue.points());
            if (text != row.pointsText)
                roles << PointsTextRole;
            // Comes after the comparisons, which need the old issue and text. It runs even when no
            // role changed, so the stored issue takes on the new points.
            row = Row{issue, text};
            return roles;
        });
    if (count() != before)
        emit countChanged();
}

void SelectedIssueListModel::setTypedPoints(int row, const QString& text)
{
    // Returning on equal text also stops a field that echoes the model's value from setting off
    // another dataChanged.
    if (row < 0 || row >= count() || rows_.at(row).pointsText == text)
        return;
    // Only the text changes; the issue keeps its points until setIssues brings new ones.
    rows_[row].pointsText = text;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {PointsTextRole});
}

}  // namespace kestrune
