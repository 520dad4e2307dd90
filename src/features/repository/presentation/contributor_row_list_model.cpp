#include "features/repository/presentation/contributor_row_list_model.h"

namespace kestrune {

int ContributorRowListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ContributorRowListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    return valueOf(rows_.at(index.row()), role);
}

QVariant ContributorRowListModel::valueOf(const ContributorRow& row, int role)
{
    switch (role) {
    case NameRole: return row.name;
    case ContributionsRole: return row.contributions;
    case PercentageRole: return row.percentage;
    case ColorRole: return row.color;
    default: return {};
    }
}

QHash<int, QByteArray> ContributorRowListModel::roleNames() const
{
    return {{NameRole, "name"}, {ContributionsRole, "contributions"}, {PercentageRole, "percentage"}, {ColorRole, "color"}};
}

void ContributorRowListModel::setRows(const QList<ContributorRow>& rows)
{
    if (updateItems(rows_, rows, [](const ContributorRow& row) { return row.name; }, &ContributorRowListModel::valueOf))
        emit countChanged();
}

}  // namespace kestrune
