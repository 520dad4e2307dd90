// A list model that follows new lists by key: what it announces for each kind of change (checked
// by Qt's model tester on every step), and that after any sequence of lists it holds exactly the
// last one, with the rows that stayed kept and told only of the roles that changed.

#include "platform/ui/keyed_list_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <map>

namespace kestrune::ui {
namespace {

struct Item {
    QString key;
    QString label;
};

// One role, the label; each row remembers when it was made, so a test can tell kept rows from new.
class LabelModel : public KeyedListModel {
public:
    // Starts above Qt::UserRole, clear of the roles Qt defines for itself.
    static constexpr int LabelRole = Qt::UserRole + 1;

    // The element the model stores. made is the serial number the row got when it was built, so an
    // unchanged number proves that the row was carried over.
    struct Row {
        QString key;
        QString label;
        int made;
    };

    // Hands updateRows the stored rows, the new list and four callbacks: the key of a row, the key
    // of an item, how to build a row for a new key, and how to bring a kept row up to date. The
    // result is true when rows were inserted, removed or moved, and false when only labels
    // changed.
    void set(const QList<Item>& items)
    {
        renumbered = updateRows(
            rows, items, [](const Row& row) { return row.key; }, [](const Item& item) { return item.key; },
            [this](const Item& item) {
                return Row{item.key, item.label, ++made};
            },
            [](Row& row, const Item& item) {
                // An empty role list means nothing changed, and no dataChanged is announced for
                // the row. The comparison has to come before the assignment, which would make the
                // two labels equal.
                if (row.label == item.label)
                    return QList<int>();
                row.label = item.label;
                return QList<int>{LabelRole};
            });
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The list is flat, so a valid parent, which is a row, has no children.
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows.size())
            return {};
        if (role == LabelRole || role == Qt::DisplayRole)
            return rows[index.row()].label;
        return {};
    }

    QStringList keys() const
    {
        QStringList out;
        for (const Row& row : rows)
            out << row.key;
        return out;
    }

    QList<Row> rows;
    int made = 0;
    bool renumbered = false;
};

// Makes one item per character, with the character as key and the suffix added to the label:
// items("ab", "'") gives a with label a' and b with label b'.
QList<Item> items(const QString& keys, const QString& labelSuffix = QString())
{
    QList<Item> out;
    for (const QChar key : keys)
        out.append({QString(key), QString(key) + labelSuffix});
    return out;
}

// Counts from the moment it is built, so tests create it after the first set() to leave out the
// signals of filling the model.
struct Signals {
    explicit Signals(LabelModel& model)
        : inserted(&model, &QAbstractItemModel::rowsInserted),
          removed(&model, &QAbstractItemModel::rowsRemoved),
          moved(&model, &QAbstractItemModel::rowsMoved),
          changed(&model, &QAbstractItemModel::dataChanged),
          reset(&model, &QAbstractItemModel::modelReset),
          layout(&model, &QAbstractItemModel::layoutChanged)
    {
    }
    QSignalSpy inserted, removed, moved, changed, reset, layout;
};

TEST(KeyedListModel, AnnouncesEachKindOfChangeAsWhatItIs)
{
    struct Case {
        const char* what;
        QString before;
        QString after;
        int inserts;  // signals, not rows: a run of new keys is one insertion
        int removals;
        int moves;
        QList<int> changedRows;
    };
    // The last case traced: from abcd to xdbz, a and c go as two separate runs, x and z arrive as
    // two, and the remaining b and d trade places in one move. Likewise abcd to dabc must move d
    // alone, not a, b and c.
    const Case cases[] = {
        {"into an empty list", "", "abcde", 1, 0, 0, {}},
        {"the same list again", "abc", "abc", 0, 0, 0, {}},
        {"one at the end", "abc", "abcd", 1, 0, 0, {}},
        {"a run in the middle", "ad", "abcd", 1, 0, 0, {}},
        {"one gone", "abcd", "abd", 0, 1, 0, {}},
        {"two runs gone", "abcdef", "adf", 0, 2, 0, {}},
        {"all gone", "abc", "", 0, 1, 0, {}},
        {"one moved up", "abcd", "dabc", 0, 0, 1, {}},
        {"swapped", "ab", "ba", 0, 0, 1, {}},
        {"gone, new and moved at once", "abcd", "xdbz", 2, 2, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelModel model;
        // Attached before the first list is set, so that filling the empty model is checked too.
        // In Fatal mode an inconsistent announcement aborts the run.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.set(items(c.before));
        Signals spy(model);
        model.set(items(c.after));
        EXPECT_EQ(model.keys().join(QString()), c.after);
        EXPECT_EQ(spy.inserted.size(), c.inserts);
        EXPECT_EQ(spy.removed.size(), c.removals);
        EXPECT_EQ(spy.moved.size(), c.moves);
        // Both lists use the bare key as label, so a kept row has nothing to update.
        EXPECT_EQ(spy.changed.size(), 0) << "no row that stayed changed its label";
        // A reset or layout change could also end with the right keys, so the key comparison alone
        // would not notice one.
        EXPECT_EQ(spy.reset.size() + spy.layout.size(), 0);
        EXPECT_EQ(model.renumbered, c.inserts + c.removals + c.moves > 0);
    }
}

TEST(KeyedListModel, ARowThatStaysIsToldOnlyOfTheRolesThatChanged)
{
    LabelModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.set(items("abcd"));
    Signals spy(model);
    QList<Item> next = items("abcd");
    next[1].label = "B";
    next[3].label = "D";
    model.set(next);
    // Rows 1 and 3 are not adjacent and are announced separately. The assertion guards the
    // indexing below, where argument 0 of dataChanged is the first changed index and argument 2
    // the list of roles.
    ASSERT_EQ(spy.changed.size(), 2);
    EXPECT_EQ(spy.changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(spy.changed[1][0].value<QModelIndex>().row(), 3);
    EXPECT_EQ(spy.changed[0][2].value<QList<int>>(), QList<int>{LabelModel::LabelRole});
    EXPECT_EQ(spy.inserted.size() + spy.removed.size() + spy.moved.size() + spy.reset.size(), 0);
    EXPECT_FALSE(model.renumbered);
    EXPECT_EQ(model.made, 4) << "the rows were kept, not made anew";
}

TEST(KeyedListModel, AnySequenceOfListsEndsWithTheLastOneAndKeepsTheRowsThatStayed)
{
    // The fixed seed repeats the same sequence on every run, so a failing step number can be
    // reproduced.
    QRandomGenerator random(51);
    const QString alphabet = "abcdefghijklmnop";
    // Lives across all the steps, so each list is applied on top of the rows the previous one
    // left.
    LabelModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int step = 0; step < 300; ++step) {
        // A random subset of the keys in a random order, some of them relabelled.
        QString keys = alphabet;
        // A Fisher-Yates shuffle: bounded() excludes its upper limit, so i + 1 lets a character
        // swap with itself.
        for (qsizetype i = keys.size() - 1; i > 0; --i)
            std::swap(keys[i], keys[random.bounded(static_cast<int>(i) + 1)]);
        // The length runs from 0 to 16, both included, so the empty list and the full set of keys
        // can occur.
        keys.truncate(random.bounded(static_cast<int>(alphabet.size()) + 1));
        // In about one step of four every label of the list gets an apostrophe. Kept rows then
        // change their label, and change it back at a later step without one.
        QList<Item> next = items(keys, random.bounded(4) == 0 ? "'" : "");
        // Taken before set() alters the rows. It holds the previous list only, so a key that was
        // away for a step counts as new when it returns.
        std::map<QString, int> madeBefore;
        for (const LabelModel::Row& row : model.rows)
            madeBefore[row.key] = row.made;

        model.set(next);
        // Stops the test on a mismatch, since the loop below indexes the model's rows by positions
        // in the new list.
        ASSERT_EQ(model.keys().join(QString()), keys) << "step " << step;
        for (qsizetype i = 0; i < next.size(); ++i) {
            EXPECT_EQ(model.rows[i].label, next[i].label);
            const auto kept = madeBefore.find(next[i].key);
            if (kept != madeBefore.end()) {
                EXPECT_EQ(model.rows[i].made, kept->second) << "a row that stayed was made anew";
            }
        }
    }
}

}  // namespace
}  // namespace kestrune::ui
