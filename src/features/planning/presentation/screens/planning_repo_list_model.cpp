/*
 * Serves repository rows to QML by role, with setRows as the one way to change them. updateItems
 * gets the full name as the key of a row and valueOf as the reader of its roles; data() reads
 * through valueOf too, so both see the same values.
 */
#include "features/planning/presentation/screens/planning_repo_list_model.h"

namespace kestrune {

int PlanningRepoListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PlanningRepoListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    return valueOf(rows_.at(index.row()), role);
}

// Static and given the row itself, so it can read rows that are not yet in rows_.
QVariant PlanningRepoListModel::valueOf(const PlanningRepoRow& row, int role)
{
    switch (role) {
    case FullNameRole: return row.fullName;
    case IsPrivateRole: return row.isPrivate;
    case CurrentRole: return row.current;
    case SelectedRole: return row.selected;
    default: return {};
    }
}

QHash<int, QByteArray> PlanningRepoListModel::roleNames() const
{
    return {
        {FullNameRole, "fullName"}, {IsPrivateRole, "isPrivate"}, {CurrentRole, "current"}, {SelectedRole, "selected"}};
}

void PlanningRepoListModel::setRows(const QList<PlanningRepoRow>& rows)
{
    updateItems(
        rows_, rows, [](const PlanningRepoRow& row) { return row.fullName; },
        [](const PlanningRepoRow& row, int role) { return valueOf(row, role); });
}

}  // namespace kestrune
