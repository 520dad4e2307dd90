/*
 * Serves rows held as maps to a view by translating a role number into a map key on each read.
 * Views, through data, and the row comparison in setRows both go through valueOf, so what is
 * compared is what a view sees.
 */
#include "features/planning/presentation/widgets/map_list_model.h"

namespace kestrune {

MapListModel::MapListModel(const QList<QByteArray>& roles, const QString& key, QObject* parent)
    : ui::KeyedListModel(parent), key_(key)
{
    // Numbers follow the list order from Qt::UserRole + 1, clear of Qt's built-in roles.
    for (qsizetype i = 0; i < roles.size(); ++i)
        roles_.insert(Qt::UserRole + 1 + static_cast<int>(i), roles[i]);
}

int MapListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MapListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    return valueOf(rows_.at(index.row()), role);
}

QVariant MapListModel::valueOf(const QVariantMap& row, int role) const
{
    const QByteArray name = roles_.value(role);
    // A role that was never registered yields an invalid variant instead of a lookup under an
    // empty key.
    return name.isEmpty() ? QVariant() : row.value(QString::fromLatin1(name));
}

QHash<int, QByteArray> MapListModel::roleNames() const
{
    return roles_;
}

void MapListModel::setRows(const QList<QVariantMap>& rows)
{
    // Read first, because rows_ itself is handed over for updating.
    const int before = count();
    updateItems(
        rows_, rows, [this](const QVariantMap& row) { return row.value(key_).toString(); },
        [this](const QVariantMap& row, int role) { return valueOf(row, role); });
    if (count() != before)
        emit countChanged();
}

}  // namespace kestrune
