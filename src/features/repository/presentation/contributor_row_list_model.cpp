/*
 * Maps each contributor row to the roles QML reads and replaces the rows by name.
 */
#include "features/repository/presentation/contributor_row_list_model.h"

namespace kestrune {

QVariant ContributorRowListModel::valueOf(const ContributorRow& row, int role) const
{
    switch (role) {
    case NameRole: return row.name;
    case ContributionsRole: return row.contributions;
    case PercentageRole: return row.percentage;
    case ColorRole: return row.color;
    // An unknown role gives an invalid QVariant.
    default: return {};
    }
}

QHash<int, QByteArray> ContributorRowListModel::roleNames() const
{
    return {
        {NameRole, "name"}, {ContributionsRole, "contributions"}, {PercentageRole, "percentage"}, {ColorRole, "color"}};
}

void ContributorRowListModel::setRows(const QList<ContributorRow>& rows)
{
    // The name is the key for matching old rows to new ones; countChanged is emitted only when
    // takeRows returns true.
    if (takeRows(rows, [](const ContributorRow& row) { return row.name; }))
        emit countChanged();
}

}  // namespace kestrune
