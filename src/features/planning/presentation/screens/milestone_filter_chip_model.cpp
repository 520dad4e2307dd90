#include "features/planning/presentation/screens/milestone_filter_chip_model.h"

#include <QVariantMap>

namespace kestrune {

int MilestoneFilterChipModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(chips_.size());
}

QVariant MilestoneFilterChipModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= chips_.size())
        return {};
    const QByteArray key = roleNames().value(role);
    return key.isEmpty() ? QVariant() : chips_.at(index.row()).toMap().value(QString::fromLatin1(key));
}

QHash<int, QByteArray> MilestoneFilterChipModel::roleNames() const
{
    return {{LabelRole, "label"}, {CountRole, "count"}, {SelectedRole, "selected"}, {WarningRole, "warning"},
            {FilterRole, "filter"}};
}

void MilestoneFilterChipModel::setChips(const QVariantList& chips)
{
    // The row is always the same four chips; only their values change after the first time.
    if (chips.size() != chips_.size()) {
        beginResetModel();
        chips_ = chips;
        endResetModel();
        return;
    }
    for (int row = 0; row < static_cast<int>(chips.size()); ++row) {
        if (chips.at(row) == chips_.at(row))
            continue;
        chips_[row] = chips.at(row);
        emit dataChanged(index(row), index(row));
    }
}

}  // namespace kestrune
