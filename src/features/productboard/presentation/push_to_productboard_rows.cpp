/*
 * Maps the rows of the dialog's four lists to the roles QML delegates read, and takes in new rows.
 * Each setRows hands the full list to takeRows with a function that gives a row's key, and
 * countChanged goes out only when takeRows returns true. valueOf and roleNames work as a pair: a
 * role needs an entry in both to reach a delegate with a value.
 */
#include "features/productboard/presentation/push_to_productboard_rows.h"

namespace kestrune {

QVariant FeatureChoiceListModel::valueOf(const FeatureChoice& row, int role) const
{
    switch (role) {
    case IdRole: return row.id;
    case NameRole: return row.name;
    case DepthRole: return row.depth;
    case IsRootRole: return row.isRoot;
    case ParentTextRole: return row.parentText;
    // A role without a case gives an invalid QVariant, which QML sees as undefined.
    default: return {};
    }
}

QHash<int, QByteArray> FeatureChoiceListModel::roleNames() const
{
    // Delegates bind to these strings by name, so a rename here must be made in the QML too; the
    // C++ compiler does not notice a mismatch.
    return {{IdRole, "id"},
            {NameRole, "name"},
            {DepthRole, "depth"},
            {IsRootRole, "isRoot"},
            {ParentTextRole, "parentText"}};
}

void FeatureChoiceListModel::setRows(const QList<FeatureChoice>& rows)
{
    if (takeRows(rows, [](const FeatureChoice& row) { return row.id; }))
        emit countChanged();
}

QVariant StatusChoiceListModel::valueOf(const StatusChoice& row, int role) const
{
    switch (role) {
    case IdRole: return row.id;
    case NameRole: return row.name;
    case ColorRole: return row.color;
    default: return {};
    }
}

QHash<int, QByteArray> StatusChoiceListModel::roleNames() const
{
    return {{IdRole, "id"}, {NameRole, "name"}, {ColorRole, "color"}};
}

void StatusChoiceListModel::setRows(const QList<StatusChoice>& rows)
{
    if (takeRows(rows, [](const StatusChoice& row) { return row.id; }))
        emit countChanged();
}

QVariant MilestonePushListModel::valueOf(const MilestonePushRow& row, int role) const
{
    switch (role) {
    case IdRole: return row.id;
    case TitleRole: return row.title;
    case TickedRole: return row.ticked;
    case LinkedRole: return row.linked;
    case ActionTextRole: return row.actionText;
    case ColorRole: return row.color;
    default: return {};
    }
}

QHash<int, QByteArray> MilestonePushListModel::roleNames() const
{
    return {{IdRole, "id"},         {TitleRole, "title"},           {TickedRole, "ticked"},
            {LinkedRole, "linked"}, {ActionTextRole, "actionText"}, {ColorRole, "color"}};
}

void MilestonePushListModel::setRows(const QList<MilestonePushRow>& rows)
{
    // The tick and the action text are not part of the key, so a row that is ticked or becomes
    // linked is still the same row.
    if (takeRows(rows, [](const MilestonePushRow& row) { return row.id; }))
        emit countChanged();
}

QVariant PushResultListModel::valueOf(const PushResultRow& row, int role) const
{
    switch (role) {
    case TitleRole: return row.title;
    case SuccessRole: return row.success;
    case TextRole: return row.text;
    case DetailsRole: return row.details;
    default: return {};
    }
}

QHash<int, QByteArray> PushResultListModel::roleNames() const
{
    return {{TitleRole, "title"}, {SuccessRole, "success"}, {TextRole, "text"}, {DetailsRole, "details"}};
}

void PushResultListModel::setRows(const QList<PushResultRow>& rows)
{
    // Results carry no id, so their place is the key: the first result of a second run has key 0
    // like the first result of the run before.
    if (takeRows(rows, [](const PushResultRow& row) { return row.order; }))
        emit countChanged();
}

}  // namespace kestrune
