/*
 * Serves the discovery rows to a view by role and takes in changed lists. valueOf is both what
 * data answers with and what setRows hands to updateItems, so the value of a role has one
 * definition.
 */
#include "features/capacity/presentation/discovered_contributor_list_model.h"

namespace kestrune {

int DiscoveredContributorListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant DiscoveredContributorListModel::data(const QModelIndex& index, int role) const
{
    // An index past the end gets an invalid QVariant instead of reaching at(), which requires a
    // valid position.
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    return valueOf(rows_.at(index.row()), role);
}

QVariant DiscoveredContributorListModel::valueOf(const DiscoveredContributorRow& row, int role)
{
    switch (role) {
    case LoginRole: return row.login;
    case TitleRole: return row.title;
    case InitialRole: return row.initial;
    case AvatarUrlRole: return row.avatarUrl;
    case ActivityRole: return row.activity;
    case FteRole: return row.fte;
    case ConfidenceRole: return row.confidence;
    case ConfidenceTextRole: return row.confidenceText;
    case SelectedRole: return row.selected;
    default: return {};
    }
}

QHash<int, QByteArray> DiscoveredContributorListModel::roleNames() const
{
    // Delegates reach a role by the name given here, so a new role needs an entry both here and in
    // valueOf.
    return {{LoginRole, "login"},           {TitleRole, "title"},
            {InitialRole, "initial"},       {AvatarUrlRole, "avatarUrl"},
            {ActivityRole, "activity"},     {FteRole, "fte"},
            {ConfidenceRole, "confidence"}, {ConfidenceTextRole, "confidenceText"},
            {SelectedRole, "selected"}};
}

void DiscoveredContributorListModel::setRows(const QList<DiscoveredContributorRow>& rows)
{
    // The login identifies a row across the old and new lists, so a row that differs only in
    // selected is still the same row.
    updateItems(
        rows_, rows, [](const DiscoveredContributorRow& row) { return row.login; }, valueOf);
}

}  // namespace kestrune
