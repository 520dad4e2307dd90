/*
 * Serves failed repository syncs to QML as a flat list. setRows gives the base class the held and
 * new rows, the repository id as key, and valueOf, which data() also answers from, so both read a
 * role alike.
 */
#include "features/cockpit/presentation/sync_failure_list_model.h"

namespace kestrune {

void SyncFailureListModel::setRows(const QList<SyncFailureRow>& rows)
{
    updateItems(
        rows_, rows, [](const SyncFailureRow& row) { return row.repositoryId; }, valueOf);
}

int SyncFailureListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SyncFailureListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    return valueOf(rows_[index.row()], role);
}

QVariant SyncFailureListModel::valueOf(const SyncFailureRow& row, int role)
{
    switch (role) {
    case NameRole: return row.name;
    case ReasonRole: return row.reason;
    case DetailsRole: return row.details;
    default: return {};
    }
}

QHash<int, QByteArray> SyncFailureListModel::roleNames() const
{
    return {{NameRole, "name"}, {ReasonRole, "reason"}, {DetailsRole, "details"}};
}

}  // namespace kestrune
