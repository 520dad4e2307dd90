#include "features/productboard/presentation/push_to_productboard_rows.h"

namespace kestrune {

namespace {

template <typename Row>
QVariant valueAt(const QList<Row>& rows, const QModelIndex& index, int role, QVariant (*valueOf)(const Row&, int))
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows.size())
        return {};
    return valueOf(rows.at(index.row()), role);
}

}  // namespace

int FeatureChoiceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant FeatureChoiceListModel::data(const QModelIndex& index, int role) const
{
    return valueAt(rows_, index, role, &FeatureChoiceListModel::valueOf);
}

QVariant FeatureChoiceListModel::valueOf(const FeatureChoice& row, int role)
{
    switch (role) {
    case IdRole: return row.id;
    case NameRole: return row.name;
    case DepthRole: return row.depth;
    case IsRootRole: return row.isRoot;
    case ParentTextRole: return row.parentText;
    default: return {};
    }
}

QHash<int, QByteArray> FeatureChoiceListModel::roleNames() const
{
    return {{IdRole, "id"}, {NameRole, "name"}, {DepthRole, "depth"}, {IsRootRole, "isRoot"}, {ParentTextRole, "parentText"}};
}

void FeatureChoiceListModel::setRows(const QList<FeatureChoice>& rows)
{
    if (updateItems(rows_, rows, [](const FeatureChoice& row) { return row.id; }, &FeatureChoiceListModel::valueOf))
        emit countChanged();
}

int StatusChoiceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant StatusChoiceListModel::data(const QModelIndex& index, int role) const
{
    return valueAt(rows_, index, role, &StatusChoiceListModel::valueOf);
}

QVariant StatusChoiceListModel::valueOf(const StatusChoice& row, int role)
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
    if (updateItems(rows_, rows, [](const StatusChoice& row) { return row.id; }, &StatusChoiceListModel::valueOf))
        emit countChanged();
}

int MilestonePushListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant MilestonePushListModel::data(const QModelIndex& index, int role) const
{
    return valueAt(rows_, index, role, &MilestonePushListModel::valueOf);
}

QVariant MilestonePushListModel::valueOf(const MilestonePushRow& row, int role)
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
    if (updateItems(rows_, rows, [](const MilestonePushRow& row) { return row.id; }, &MilestonePushListModel::valueOf))
        emit countChanged();
}

int PushResultListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant PushResultListModel::data(const QModelIndex& index, int role) const
{
    return valueAt(rows_, index, role, &PushResultListModel::valueOf);
}

QVariant PushResultListModel::valueOf(const PushResultRow& row, int role)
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
    if (updateItems(rows_, rows, [](const PushResultRow& row) { return row.order; }, &PushResultListModel::valueOf))
        emit countChanged();
}

}  // namespace kestrune
