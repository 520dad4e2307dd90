/*
 * Turns a model's signals into short text lines that a test can compare, and reads its rows back
 * as plain values. The constructor connects the model tester and then one recorder per signal; the
 * recorders append to lines_, which take() hands over and empties. Parent indexes are not
 * recorded, so the lines suit flat lists.
 */
#include "support/model_changes.h"

#include <utility>

namespace kestrune::test {

namespace {

QString rows(int first, int last)
{
    return first == last ? QString::number(first) : QString::number(first) + '-' + QString::number(last);
}

}  // namespace

// tester_ is built before the connections below, so its checks of a signal run before the line is
// recorded. context_ is the receiver, which ends the connections when this object goes, even if
// the model lives on.
ModelChanges::ModelChanges(QAbstractItemModel& model)
    : model_(model), tester_(&model, QAbstractItemModelTester::FailureReportingMode::Fatal)
{
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context_,
                     [this](const QModelIndex&, int first, int last) { lines_ << "insert " + rows(first, last); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context_,
                     [this](const QModelIndex&, int first, int last) { lines_ << "remove " + rows(first, last); });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &context_,
                     [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                         // Moving row 0 below row 2 reads "move 0 to 3", as the destination is
                         // counted before the row is taken out.
                         lines_ << "move " + rows(first, last) + " to " + QString::number(to);
                     });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &context_,
                     [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                         QStringList names;
                         const QHash<int, QByteArray> known = model_.roleNames();
                         // A role missing from roleNames() appears as its number.
                         for (const int role : roles)
                             names << QString::fromLatin1(known.value(role, QByteArray::number(role)));
                         lines_ << "change " + rows(from.row(), to.row()) + ' '
                                       + (names.isEmpty() ? QStringLiteral("*") : names.join(','));
                     });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &context_, [this] { lines_ << "reset"; });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, &context_, [this] { lines_ << "layout"; });
}

QStringList ModelChanges::take()
{
    // Leaves lines_ empty, so a test can discard the lines of its setup and see only the next
    // change.
    return std::exchange(lines_, {});
}

QStringList column(const QAbstractItemModel& model, int role)
{
    QStringList values;
    // Reads column 0 of the top-level rows; a value with no string form becomes an empty string.
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(model.index(row, 0), role).toString();
    return values;
}

QVariantList rowMaps(const QAbstractItemModel& model)
{
    const QHash<int, QByteArray> roles = model.roleNames();
    QVariantList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QVariantMap values;
        // Values keep their own types here, unlike in column().
        for (auto role = roles.cbegin(); role != roles.cend(); ++role)
            values.insert(QString::fromLatin1(role.value()), model.data(model.index(row, 0), role.key()));
        rows.append(values);
    }
    return rows;
}

}  // namespace kestrune::test
