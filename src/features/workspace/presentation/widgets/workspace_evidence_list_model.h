#pragma once
// The evidence of a workspace health score as the health card's rows: label, value, detail (empty
// when there is none), the impact's text and the signed impact. A new score updates the rows by
// label, so a row whose values stayed is left alone.

#include "features/workspace/domain/workspace_health.h"
#include "platform/ui/keyed_list_model.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class WorkspaceEvidenceListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the health card's view model")

public:
    enum Role { LabelRole = Qt::UserRole + 1, ValueRole, DetailRole, ImpactTextRole, ImpactRole };

    using ui::KeyedListModel::KeyedListModel;

    void setEvidence(const QList<HealthEvidence>& evidence);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    static QVariant valueOf(const HealthEvidence& evidence, int role);

    QList<HealthEvidence> rows_;
};

}  // namespace kestrune
