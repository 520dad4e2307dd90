#pragma once
// The four chips of the milestone filter row as a list model (label, count, selected, warning,
// filter).
// New chip values change only the rows that differ, so a chip is never rebuilt under a tap.

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class MilestoneFilterChipModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

public:
    enum Role { LabelRole = Qt::UserRole + 1, CountRole, SelectedRole, WarningRole, FilterRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // One map per chip with the keys "label", "count", "selected", "warning" and "filter".
    void setChips(const QVariantList& chips);

private:
    QVariantList chips_;
};

}  // namespace kestrune
