#pragma once
// What a list model tells its views, one line per signal, while Qt's model tester checks the model
// after every change (a broken promise stops the test binary with the tester's reason). A test of a
// model's rows then compares the lines with what a view should have been told.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace kestrune::test {

class ModelChanges {
public:
    // Attach before the model's first rows, so that the tester follows every change.
    explicit ModelChanges(QAbstractItemModel& model);

    // The lines since the last call: "insert 1-2", "remove 0", "move 3 to 0" (the destination as
    // the signal gives it, a row number before the move), "change 1 name,syncText" (the role names
    // as announced, "*" for all), "reset" and "layout".
    QStringList take();

private:
    QAbstractItemModel& model_;
    QAbstractItemModelTester tester_;
    QObject context_;
    QStringList lines_;
};

// The values of `role` in every row, as strings: what a list of that role shows.
QStringList column(const QAbstractItemModel& model, int role);

// Every row as a map from its role names to their values: what a delegate of the row is given.
QVariantList rowMaps(const QAbstractItemModel& model);

// One change of a model's rows, brought by `next` (a new list for the model, or a step that gives
// its view model new rows): the model then shows `keys` (the values of a role that tells its rows
// apart, or the rows as a test words them) and has told its views exactly `told`, as ModelChanges
// words it.
template <typename Next>
struct RowsCase {
    const char* what;
    Next next;
    QStringList keys;
    QStringList told;
};

// Each case on a model of its own: `make()` gives it (an owning pointer), `set(model, list)` gives
// it `start` and then the case's list.
template <typename Next, typename Make, typename Set>
void expectRowChanges(Make make, Set set, int keyRole, const Next& start, const std::vector<RowsCase<Next>>& cases)
{
    for (const RowsCase<Next>& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = make();
        ModelChanges changes(*model);
        set(*model, start);
        changes.take();
        set(*model, c.next);
        EXPECT_EQ(column(*model, keyRole), c.keys);
        EXPECT_EQ(changes.take(), c.told);
    }
}

}  // namespace kestrune::test
