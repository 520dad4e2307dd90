#pragma once
// A view model's list of rows as a list model: each row a map whose keys are the roles, rows told
// apart by one of them. A new list changes only the rows and roles that differ, so a view keeps
// its delegates and redraws only what changed.

#include "platform/ui/keyed_list_model.h"

#include <QByteArray>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class MapListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // `roles`: the rows' keys, in role order; `key`: the one that tells rows apart.
    MapListModel(const QList<QByteArray>& roles, const QString& key, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows_.size()); }
    const QList<QVariantMap>& rows() const { return rows_; }
    void setRows(const QList<QVariantMap>& rows);

signals:
    void countChanged();

private:
    QVariant valueOf(const QVariantMap& row, int role) const;

    QHash<int, QByteArray> roles_;
    QString key_;
    QList<QVariantMap> rows_;
};

}  // namespace kestrune
