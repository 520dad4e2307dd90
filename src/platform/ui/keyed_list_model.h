#pragma once
// A list model whose rows follow a new list by key: rows whose key is gone are removed, new keys
// are inserted, rows that changed place are moved, and a row that stays is told only which of its
// roles changed. A view then keeps its scroll position, its delegates and their state, and redraws
// only the rows that changed; nothing is ever reset.

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <algorithm>
#include <utility>

namespace kestrune::ui {

class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Makes `rows` hold one row per item of `items`, in that order. Keys are unique within
    // `items` (a key given twice gets a second row). `rowKey(row)` and `itemKey(item)` give the
    // keys; `make(item)` a new row; for a row whose key stays, `update(row, item)` takes the item's
    // values and gives the roles whose value changed (none: nothing is announced for it). Every
    // change is announced as it is made, so attached views and proxies see a consistent model at
    // each step. True when a row came, went or moved (row numbers changed).
    template <typename Row, typename Item, typename RowKey, typename ItemKey, typename Make, typename Update>
    bool updateRows(QList<Row>& rows, const QList<Item>& items, RowKey rowKey, ItemKey itemKey, Make make,
                    Update update);

    // The roles of `roleNames()` whose value, as `valueOf(row, role)` reads it, differs between
    // `was` and `now`, in ascending order: the `update` of a model whose roles are read from its
    // rows alone compares what it shows, not the fields behind it.
    template <typename Row, typename ValueOf>
    QList<int> changedRoles(const Row& was, const Row& now, ValueOf valueOf) const;

    // updateRows for a model whose rows are the items themselves, each role read from its row
    // alone by `valueOf(item, role)`: a row that stays takes the new item whole (values no role
    // shows included) and is told the roles whose shown value changed.
    template <typename Item, typename Key, typename ValueOf>
    bool updateItems(QList<Item>& rows, const QList<Item>& items, Key key, ValueOf valueOf)
    {
        return updateRows(
            rows, items, key, key, [](const Item& item) { return item; },
            [this, &valueOf](Item& row, const Item& item) {
                QList<int> roles = changedRoles(row, item, valueOf);
                row = item;
                return roles;
            });
    }
};

template <typename Row, typename ValueOf>
QList<int> KeyedListModel::changedRoles(const Row& was, const Row& now, ValueOf valueOf) const
{
    QList<int> roles = roleNames().keys();
    std::sort(roles.begin(), roles.end());
    roles.removeIf([&](int role) { return valueOf(was, role) == valueOf(now, role); });
    return roles;
}

template <typename Row, typename Item, typename RowKey, typename ItemKey, typename Make, typename Update>
bool KeyedListModel::updateRows(QList<Row>& rows, const QList<Item>& items, RowKey rowKey, ItemKey itemKey, Make make,
                                Update update)
{
    using Key = std::decay_t<decltype(itemKey(items.front()))>;
    // The same keys in the same order, the usual case of a list that follows its rows: only the
    // rows' values can have changed.
    bool sameKeys = rows.size() == items.size();
    for (qsizetype i = 0; sameKeys && i < items.size(); ++i)
        sameKeys = rowKey(rows[i]) == itemKey(items[i]);
    if (sameKeys) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QList<int> roles = update(rows[i], items[i]);
            if (!roles.isEmpty()) {
                const QModelIndex at = index(static_cast<int>(i));
                emit dataChanged(at, at, roles);
            }
        }
        return false;
    }
    bool renumbered = false;
    QHash<Key, qsizetype> wanted;
    wanted.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        wanted.insert(itemKey(items[i]), i);

    // Rows whose key is gone, from the end so that indexes before them hold, in runs.
    for (qsizetype last = rows.size() - 1; last >= 0;) {
        if (wanted.contains(rowKey(rows[last]))) {
            --last;
            continue;
        }
        qsizetype first = last;
        while (first > 0 && !wanted.contains(rowKey(rows[first - 1])))
            --first;
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
        rows.remove(first, last - first + 1);
        endRemoveRows();
        renumbered = true;
        last = first - 1;
    }

    QHash<Key, bool> present;
    present.reserve(rows.size());
    for (const Row& row : rows)
        present.insert(rowKey(row), true);

    for (qsizetype i = 0; i < items.size(); ++i) {
        const Key key = itemKey(items[i]);
        if (!present.contains(key)) {
            // New keys, in runs.
            qsizetype end = i + 1;
            while (end < items.size() && !present.contains(itemKey(items[end])))
                ++end;
            beginInsertRows({}, static_cast<int>(i), static_cast<int>(end - 1));
            for (qsizetype k = i; k < end; ++k)
                rows.insert(k, make(items[k]));
            endInsertRows();
            renumbered = true;
            i = end - 1;
            continue;
        }
        if (i >= rows.size() || rowKey(rows[i]) != key) {
            // Every row before i is in place, so the row with this key lies further down; it is
            // not there when the key came twice.
            qsizetype from = i + 1;
            while (from < rows.size() && rowKey(rows[from]) != key)
                ++from;
            if (from >= rows.size()) {
                beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
                rows.insert(i, make(items[i]));
                endInsertRows();
                renumbered = true;
                continue;
            }
            beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(i));
            rows.move(from, i);
            endMoveRows();
            renumbered = true;
        }
        const QList<int> roles = update(rows[i], items[i]);
        if (!roles.isEmpty()) {
            const QModelIndex at = index(static_cast<int>(i));
            emit dataChanged(at, at, roles);
        }
    }
    // Left over only when `rows` held a key twice.
    if (rows.size() > items.size()) {
        beginRemoveRows({}, static_cast<int>(items.size()), static_cast<int>(rows.size() - 1));
        rows.remove(items.size(), rows.size() - items.size());
        endRemoveRows();
        renumbered = true;
    }
    return renumbered;
}

}  // namespace kestrune::ui
