// A view model's rows as a list model: rows follow a new list by their key, a row that stays is
// told only of the roles whose value changed, and the count follows (under Qt's model tester).

#include "features/planning/presentation/widgets/map_list_model.h"
#include "support/model_changes.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace kestrune::test {
namespace {

// Feeds new lists of row maps to the model and checks how it reports the difference. A factory
// builds a model keyed on the full reference; a table of cases goes through a shared helper that
// compares the final keys and the recorded changes, and a second test reads whole rows back and
// counts the count signals. KeyRole is the role under which the first key handed to the model is
// read.
constexpr int KeyRole = Qt::UserRole + 1;

QVariantMap issue(const char* reference, const char* title, bool closed = false)
{
    return QVariantMap{{"fullReference", reference}, {"title", title}, {"closed", closed}};
}

std::unique_ptr<MapListModel> issueModel()
{
    return std::make_unique<MapListModel>(QList<QByteArray>{"fullReference", "title", "closed"},
                                          QStringLiteral("fullReference"));
}

TEST(MapListModel, RowsFollowANewListByKey)
{
    const QList<QVariantMap> start{issue("a#1", "One"), issue("a#2", "Two"), issue("a#3", "Three")};
    // A case holds the new rows, the keys expected afterwards and the changes expected on the way.
    // It is measured against the start list, not against the case before it: "one gone" ends with
    // two rows, yet "another order" expects a single move of row 2 to row 0.
    expectRowChanges(issueModel, [](MapListModel& model, const QList<QVariantMap>& rows) { model.setRows(rows); },
                     KeyRole, start,
                     {
                         {"the same rows", start, {"a#1", "a#2", "a#3"}, {}},
                         {"one closed and renamed",
                          {issue("a#1", "One"), issue("a#2", "Done", true), issue("a#3", "Three")},
                          {"a#1", "a#2", "a#3"},
                          {"change 1 title,closed"}},
                         {"one new",
                          {issue("a#1", "One"), issue("a#4", "Four"), issue("a#2", "Two"), issue("a#3", "Three")},
                          {"a#1", "a#4", "a#2", "a#3"},
                          {"insert 1"}},
                         {"one gone", {issue("a#1", "One"), issue("a#3", "Three")}, {"a#1", "a#3"}, {"remove 1"}},
                         {"another order",
                          {issue("a#3", "Three"), issue("a#1", "One"), issue("a#2", "Two")},
                          {"a#3", "a#1", "a#2"},
                          {"move 2 to 0"}},
                         {"none", {}, {}, {"remove 0-2"}},
                     });
}

TEST(MapListModel, RolesAreTheKeysAndTheCountFollows)
{
    const auto model = issueModel();
    ModelChanges changes(*model);
    QSignalSpy counted(model.get(), &MapListModel::countChanged);
    model->setRows({issue("a#1", "One", true), issue("a#2", "Two")});
    EXPECT_EQ(model->count(), 2);
    // Reading the rows back as maps gives the same maps that went in, so the role names are the
    // keys themselves.
    EXPECT_EQ(rowMaps(*model), QVariantList({issue("a#1", "One", true), issue("a#2", "Two")}));
    model->setRows({issue("a#1", "Renamed", true), issue("a#2", "Two")});
    model->setRows({issue("a#2", "Two")});
    // Three lists were set but the count changed twice, from 0 to 2 and from 2 to 1. The rename
    // kept two rows and must not signal.
    EXPECT_EQ(counted.count(), 2);
    EXPECT_EQ(model->count(), 1);
}

}  // namespace
}  // namespace kestrune::test
