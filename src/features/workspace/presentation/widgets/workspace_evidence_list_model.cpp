/*
 * Keeps a score's evidence as flat list rows for QML. setEvidence hands the new items to the keyed
 * update along with valueOf, the same function data() answers from. valueOf is static because a
 * row's values depend on its evidence alone.
 */
#include "features/workspace/presentation/widgets/workspace_evidence_list_model.h"

#include "features/workspace/presentation/widgets/health_card_texts.h"

namespace kestrune {

void WorkspaceEvidenceListModel::setEvidence(const QList<HealthEvidence>& evidence)
{
    // The label is the row's identity: the same label with a new value is a change to that row,
    // while a new label is another row.
    updateItems(
        rows_, evidence, [](const HealthEvidence& e) { return e.label(); }, valueOf);
}

int WorkspaceEvidenceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant WorkspaceEvidenceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    return valueOf(rows_[index.row()], role);
}

QVariant WorkspaceEvidenceListModel::valueOf(const HealthEvidence& evidence, int role)
{
    switch (role) {
    case LabelRole: return evidence.label();
    case ValueRole: return evidence.value();
    case DetailRole: return evidence.detail().value_or(QString());
    // One impact feeds two roles: -0.2 gives the text "-20%" and the number -0.2, the form the
    // card's view model takes to choose badge colours.
    case ImpactTextRole: return health_card::impactText(evidence.impact());
    case ImpactRole: return evidence.impact();
    default: return {};
    }
}

QHash<int, QByteArray> WorkspaceEvidenceListModel::roleNames() const
{
    return {{LabelRole, "label"},
            {ValueRole, "value"},
            {DetailRole, "detail"},
            {ImpactTextRole, "impactText"},
            {ImpactRole, "impact"}};
}

}  // namespace kestrune
