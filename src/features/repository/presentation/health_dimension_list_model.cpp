/*
 * Feeds the health cards with a list model whose rows each own a nested model of evidence. A new
 * list enters through setRows, which matches rows by dimension name, changes the surviving ones in
 * place and passes each item's evidence on to that row's nested model, where lines are matched by
 * label. Reads go the other way, from data() through valueOf, which is also what decides the roles
 * that changed. The nested models are QObject children of the outer model, and setRows relies on
 * that parentage to find the ones no row uses any more.
 */
#include "features/repository/presentation/health_dimension_list_model.h"

#include <algorithm>

namespace kestrune {

QVariant HealthEvidenceListModel::valueOf(const HealthEvidenceRow& row, int role) const
{
    switch (role) {
    case LabelRole: return row.label;
    case ValueRole: return row.value;
    case DetailRole: return row.detail;
    case ImpactRole: return row.impact;
    default: return {};
    }
}

QHash<int, QByteArray> HealthEvidenceListModel::roleNames() const
{
    return {{LabelRole, "label"}, {ValueRole, "value"}, {DetailRole, "detail"}, {ImpactRole, "impact"}};
}

void HealthEvidenceListModel::setRows(const QList<HealthEvidenceRow>& rows)
{
    if (takeRows(rows, [](const HealthEvidenceRow& row) { return row.label; }))
        emit countChanged();
}

int HealthDimensionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant HealthDimensionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    return valueOf(rows_.at(index.row()), role);
}

QVariant HealthDimensionListModel::valueOf(const Row& row, int role)
{
    switch (role) {
    case NameRole: return row.values.name;
    case DescriptionRole: return row.values.description;
    case IconRole: return row.values.icon;
    case LoadingRole: return row.values.loading;
    case HasScoreRole: return row.values.hasScore;
    case ScoreRole: return row.values.score;
    case EvidenceRole: return QVariant::fromValue(row.evidence);
    default: return {};
    }
}

QHash<int, QByteArray> HealthDimensionListModel::roleNames() const
{
    return {{NameRole, "name"},        {DescriptionRole, "description"}, {IconRole, "icon"},
            {LoadingRole, "loading"},  {HasScoreRole, "hasScore"},       {ScoreRole, "score"},
            {EvidenceRole, "evidence"}};
}

void HealthDimensionListModel::setRows(const QList<HealthDimensionRow>& rows)
{
    // Both keys are the dimension name, so a row survives an update only while its name stays the
    // same.
    const bool renumbered = updateRows(
        rows_, rows, [](const Row& row) { return row.values.name; },
        [](const HealthDimensionRow& item) { return item.name; },
        [this](const HealthDimensionRow& item) {
            // The new model is parented to this list, which owns it from here on; the row holds a
            // plain pointer.
            Row row{item, new HealthEvidenceListModel(this)};
            row.evidence->setRows(item.evidence);
            return row;
        },
        [this](Row& row, const HealthDimensionRow& item) {
            // The comparison row borrows the existing evidence pointer, so EvidenceRole has the
            // same value on both sides; changed evidence is announced by the nested model itself.
            // The roles must be worked out before row.values is overwritten, or the row would be
            // compared with itself.
            Row now{item, row.evidence};
            const QList<int> roles = changedRoles(row, now, &HealthDimensionListModel::valueOf);
            row.values = item;
            row.evidence->setRows(item.evidence);
            return roles;
        });
    if (!renumbered)
        return;
    // A row that went takes its evidence with it; a view may still read it until it is told.
    for (HealthEvidenceListModel* evidence : findChildren<HealthEvidenceListModel*>(Qt::FindDirectChildrenOnly))
        if (std::none_of(rows_.cbegin(), rows_.cend(), [evidence](const Row& row) { return row.evidence == evidence; }))
            evidence->deleteLater();
    emit countChanged();
}

}  // namespace kestrune
