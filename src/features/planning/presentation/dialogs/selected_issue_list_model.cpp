#include "features/planning/presentation/dialogs/selected_issue_list_model.h"

#include "features/planning/presentation/dialogs/issue_picker_text.h"
#include "platform/base/single_line.h"

namespace kestrune {

namespace {

QString startText(const SelectedIssue& issue)
{
    return issue.points() ? QString::number(*issue.points()) : QString();
}

}  // namespace

SelectedIssueListModel::SelectedIssueListModel(QObject* parent) : QAbstractListModel(parent) {}

int SelectedIssueListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SelectedIssueListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const SelectedIssue& issue = issues_.at(index.row());
    switch (role) {
    // One line; an issue without a title to show goes by its reference.
    case TitleRole: return singleLineOr(issue.title(), issue.reference());
    case ReferenceRole: return issue.reference();
    case PointsTextRole: return pointsTexts_.at(index.row());
    default: return {};
    }
}

QHash<int, QByteArray> SelectedIssueListModel::roleNames() const
{
    return {{TitleRole, "title"}, {ReferenceRole, "reference"}, {PointsTextRole, "pointsText"}};
}

void SelectedIssueListModel::setIssues(const QList<SelectedIssue>& issues)
{
    // The same issues in the same order: update the rows where they stand.
    if (issues == issues_) {
        for (qsizetype row = 0; row < issues.size(); ++row) {
            const SelectedIssue& before = issues_.at(row);
            const SelectedIssue& after = issues.at(row);
            const QString text = resyncPointsText(pointsTexts_.at(row), before.points(), after.points());
            if (text == pointsTexts_.at(row) && before.title() == after.title() && before.points() == after.points())
                continue;
            issues_[row] = after;
            pointsTexts_[row] = text;
            const QModelIndex at = index(static_cast<int>(row));
            emit dataChanged(at, at);
        }
        return;
    }
    // One issue added at the end, the usual change: keep the rows above it.
    if (issues.size() == issues_.size() + 1 && issues.mid(0, issues_.size()) == issues_) {
        beginInsertRows(QModelIndex(), count(), count());
        issues_.append(issues.last());
        pointsTexts_.append(startText(issues.last()));
        endInsertRows();
        emit countChanged();
        return;
    }
    // One issue removed: keep the other rows and what their fields hold.
    if (issues.size() + 1 == issues_.size()) {
        qsizetype removed = 0;
        while (removed < issues.size() && issues.at(removed) == issues_.at(removed))
            ++removed;
        if (issues.mid(removed) == issues_.mid(removed + 1)) {
            beginRemoveRows(QModelIndex(), static_cast<int>(removed), static_cast<int>(removed));
            issues_.removeAt(removed);
            pointsTexts_.removeAt(removed);
            endRemoveRows();
            emit countChanged();
            return;
        }
    }
    beginResetModel();
    issues_ = issues;
    pointsTexts_.clear();
    for (const SelectedIssue& issue : issues)
        pointsTexts_.append(startText(issue));
    endResetModel();
    emit countChanged();
}

void SelectedIssueListModel::setTypedPoints(int row, const QString& text)
{
    if (row < 0 || row >= count() || pointsTexts_.at(row) == text)
        return;
    pointsTexts_[row] = text;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {PointsTextRole});
}

}  // namespace kestrune
