#pragma once
// A keyed list model whose rows are values of one type, each role read from its row alone: a model
// names its roles and says how a row shows each one; the rows, their count and their following of
// a new list by key are here.

#include "platform/ui/keyed_list_model.h"

#include <QList>
#include <QVariant>

namespace kestrune::ui {

template <typename Row>
class ValueListModel : public KeyedListModel {
public:
    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
            return {};
        return valueOf(rows_.at(index.row()), role);
    }

    const QList<Row>& rows() const { return rows_; }

protected:
    virtual QVariant valueOf(const Row& row, int role) const = 0;

    // Takes `rows`, matched by `key(row)`; true when a row came, went or moved.
    template <typename Key>
    bool takeRows(const QList<Row>& rows, Key key)
    {
        return updateItems(rows_, rows, key, [this](const Row& row, int role) { return valueOf(row, role); });
    }

private:
    QList<Row> rows_;
};

}  // namespace kestrune::ui
