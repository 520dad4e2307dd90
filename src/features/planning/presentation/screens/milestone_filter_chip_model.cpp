/*
 * Serves string-keyed maps to QML as the rows of a list model. Both data and the comparison that
 * setChips hands to updateItems read a role through valueOf, so they agree on what a row's value
 * is.
 */
#include "features/planning/presentation/screens/milestone_filter_chip_model.h"

#include <QVariantMap>

namespace kestrune {

int MilestoneFilterChipModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is itself a chip and has no children.
    return parent.isValid() ? 0 : static_cast<int>(chips_.size());
}

QVariant MilestoneFilterChipModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= chips_.size())
        return {};
    return valueOf(chips_.at(index.row()), role);
}

QVariant MilestoneFilterChipModel::valueOf(const QVariantMap& chip, int role) const
{
    const QByteArray key = roleNames().value(role);
    return key.isEmpty() ? QVariant() : chip.value(QString::fromLatin1(key));
}

QHash<int, QByteArray> MilestoneFilterChipModel::roleNames() const
{
    // These names double as the map keys valueOf looks up, so a renamed role needs the same key in
    // MilestoneListViewModel::chips.
    return {{LabelRole, "label"},
            {CountRole, "count"},
            {SelectedRole, "selected"},
            {WarningRole, "warning"},
            {FilterRole, "filter"}};
}

void MilestoneFilterChipModel::setChips(const QVariantList& chips)
{
    QList<QVariantMap> next;
    next.reserve(chips.size());
    for (const QVariant& chip : chips)
        next.append(chip.toMap());
    updateItems(
        chips_, next, [](const QVariantMap& chip) { return chip.value(QStringLiteral("label")).toString(); },
        [this](const QVariantMap& chip, int role) { return valueOf(chip, role); });
}

}  // namespace kestrune
