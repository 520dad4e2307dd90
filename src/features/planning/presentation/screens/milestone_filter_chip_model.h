#pragma once
// The four chips of the milestone filter row as a list model (label, count, selected, warning,
// filter). Chips are told apart by their label: new chip values change only the roles that differ,
// so a chip is never rebuilt under a tap.

#include "platform/ui/keyed_list_model.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class MilestoneFilterChipModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

public:
    enum Role { LabelRole = Qt::UserRole + 1, CountRole, SelectedRole, WarningRole, FilterRole };

    using ui::KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // One map per chip with the keys "label", "count", "selected", "warning" and "filter".
    void setChips(const QVariantList& chips);

private:
    QVariant valueOf(const QVariantMap& chip, int role) const;

    QList<QVariantMap> chips_;
};

}  // namespace kestrune
