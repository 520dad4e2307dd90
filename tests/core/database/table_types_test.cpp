// Rows, companions and descriptors: names, keys, text and JSON forms, equality, the integrity
// check and the row mapping.
#include "core/database/database.h"
#include "core/database/row_mapping.h"
#include "sqlite_fixture.h"
#include "support/temp_data_folder.h"

#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

using namespace kestrune;
using kestrune::test::run;

namespace {

// Checks the table descriptors, rows and companions as plain objects, and then how they behave
// when inserted and read back. Descriptors give names, keys, the integrity check and the mapping
// from a result row to a typed row. Rows and companions both turn into text and into a column map,
// and the column map is what gets written. Several tests use an AppDatabase just for its
// descriptors and run no statement, so they need no data folder; tests that insert set up a
// TempDataFolder first. The helpers here build result rows by hand and turn refusals into text
// that can be compared.
SqlRow rowOf(QStringList names, std::vector<SqlValue> values)
{
    return SqlRow(std::make_shared<const QStringList>(std::move(names)), std::move(values));
}

// Gives the SQL names in key order, which may differ from the order of the columns.
QStringList keyOf(const TableDescriptor& table)
{
    QStringList names;
    for (const ColumnInfo* c : table.primaryKey())
        names << c->sqlName;
    return names;
}

// Gives the text of an integrity refusal, or an empty string when the insert went through. An
// error from SQLite itself is not caught here, so a constraint failure cannot be mistaken for a
// refusal. The auto parameters let it serve any table with its companion.
QString insertError(AppDatabase& db, auto table, auto companion)
{
    try {
        run(db.insertInto(table, companion));
    } catch (const IntegrityError& e) {
        return e.message();
    }
    return {};
}

// The reason given for a column that is absent though it has neither a default nor permission to
// be null. The text below is for a column that is present but null.
const QString kRequired = "This value was required, but isn't present";
const QString kNotNullable =
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.";

}  // namespace

// Pins the names and primary key of every table, in the order in which the database lists them. A
// table that is added, moved or renamed has to be changed here too.
TEST(TableTypes, NamesAndKeysOfEveryTable)
{
    // One table as it should be described: its SQL name, the three type names, and the SQL names
    // of its key columns in key order.
    struct Expected {
        const char* table;
        const char* definition;
        const char* row;
        const char* companion;
        QStringList key;
    };
    const Expected expected[] = {
        {"workspaces", "Workspaces", "Workspace", "WorkspacesCompanion", {"id"}},
        {"repositories", "Repositories", "Repository", "RepositoriesCompanion", {"id"}},
        {"repository_scores",
         "RepositoryScores",
         "RepositoryScore",
         "RepositoryScoresCompanion",
         {"repository_id", "dimension"}},
        {"insights", "Insights", "Insight", "InsightsCompanion", {"id"}},
        {"commits", "Commits", "Commit", "CommitsCompanion", {"sha"}},
        {"branches", "Branches", "Branche", "BranchesCompanion", {"repository_id", "name"}},
        {"pull_requests", "PullRequests", "PullRequest", "PullRequestsCompanion", {"repository_id", "number"}},
        {"contributors", "Contributors", "Contributor", "ContributorsCompanion", {"repository_id", "login"}},
        {"planning_repositories",
         "PlanningRepositories",
         "PlanningRepository",
         "PlanningRepositoriesCompanion",
         {"id"}},
        {"milestones", "Milestones", "Milestone", "MilestonesCompanion", {"id"}},
        {"issue_references", "IssueReferences", "IssueReference", "IssueReferencesCompanion", {"id"}},
        {"velocity_snapshots", "VelocitySnapshots", "VelocitySnapshot", "VelocitySnapshotsCompanion", {"id"}},
        {"slippage_risks", "SlippageRisks", "SlippageRisk", "SlippageRisksCompanion", {"id"}},
        {"team_members", "TeamMembers", "TeamMember", "TeamMembersCompanion", {"id"}},
        {"team_availability", "TeamAvailability", "TeamAvailabilityData", "TeamAvailabilityCompanion", {"id"}},
        {"repo_workstreams", "RepoWorkstreams", "RepoWorkstream", "RepoWorkstreamsCompanion", {"id"}},
        {"issue_activities", "IssueActivities", "IssueActivity", "IssueActivitiesCompanion", {"id"}},
        {"capacity_snapshots", "CapacitySnapshots", "CapacitySnapshot", "CapacitySnapshotsCompanion", {"id"}},
        {"planning_config", "PlanningConfig", "PlanningConfigData", "PlanningConfigCompanion", {"id"}},
        {"productboard_configs", "ProductboardConfigs", "ProductboardConfig", "ProductboardConfigsCompanion", {"id"}},
        {"productboard_milestone_links",
         "ProductboardMilestoneLinks",
         "ProductboardMilestoneLink",
         "ProductboardMilestoneLinksCompanion",
         {"id"}},
    };
    AppDatabase db;
    const auto tables = db.allSchemaEntities();
    // Stops the test on a different count, because the loop uses one index for both lists.
    ASSERT_EQ(tables.size(), std::size(expected));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const auto& names = tables[i]->info().names();
        SCOPED_TRACE(expected[i].table);
        EXPECT_EQ(names.table, expected[i].table);
        EXPECT_EQ(names.definition, expected[i].definition);
        EXPECT_EQ(names.row, expected[i].row);
        EXPECT_EQ(names.companion, expected[i].companion);
        EXPECT_EQ(keyOf(*tables[i]), expected[i].key);
        // repo_workstreams is the one table with a unique key besides its primary key; the others
        // must report none.
        EXPECT_EQ(tables[i]->uniqueKeys().size(), names.table == "repo_workstreams" ? 1u : 0u);
    }
    // Key order differs from column order where the key does not start with the first column.
    EXPECT_EQ(db.branches().columns().front().sqlName, "name");
    EXPECT_EQ(db.branches().primaryKey().front()->sqlName, "repository_id");
}

// Equality of descriptors depends on the table and on the alias, not on the object's address.
TEST(TableTypes, AccessorsKeepTheirDescriptorAndAliasesAreOtherDescriptors)
{
    AppDatabase db;
    // Compares addresses: two calls must give the same object, not two equal ones.
    EXPECT_EQ(&db.workspaces(), &db.workspaces());
    EXPECT_EQ(db.workspaces().aliasedName(), "workspaces");

    // An alias keeps the real table name and changes just the name used in a statement. SQLite
    // uses "excluded" for the row that an upsert tried to insert.
    const WorkspacesTable excluded = db.workspaces().createAlias("excluded");
    EXPECT_EQ(excluded.actualTableName(), "workspaces");
    EXPECT_EQ(excluded.aliasedName(), "excluded");
    EXPECT_FALSE(excluded == db.workspaces());
    EXPECT_TRUE(excluded == db.workspaces().createAlias("excluded"));
    // Two aliases made separately are equal, so their hashes have to agree for them to work as one
    // key in a hash table.
    EXPECT_EQ(qHash(excluded), qHash(db.workspaces().createAlias("excluded")));
    EXPECT_TRUE(WorkspacesTable() == db.workspaces());
    // The cast selects the comparison on the base type, which can compare descriptors of two
    // different tables.
    EXPECT_FALSE(static_cast<const TableDescriptor&>(db.commits()) == db.workspaces());
}

TEST(TableTypes, RowTextJsonEqualityAndHash)
{
    const Workspace a{"w1", "Home", 1700000000000, std::nullopt};
    EXPECT_EQ(a.toString(), "Workspace(id: w1, name: Home, createdAt: 1700000000000, lastSyncedAt: null)");
    // The JSON keeps the fields in their declared order and writes an empty optional as null
    // instead of leaving the key out.
    EXPECT_EQ(a.toJson().dump(), R"({"id":"w1","name":"Home","createdAt":1700000000000,"lastSyncedAt":null})");

    // The id is put together at run time so that it has its own buffer; equality and hash must go
    // by content.
    const Workspace same{QString("w") + "1", "Home", 1700000000000, std::nullopt};
    EXPECT_EQ(a, same);
    EXPECT_EQ(qHash(a), qHash(same));
    Workspace synced = a;
    synced.lastSyncedAt = 5;
    EXPECT_NE(a, synced);
    // Different rows may share a hash in general. This pair is expected to differ, which shows
    // that lastSyncedAt takes part in the hash.
    EXPECT_NE(qHash(a), qHash(synced));

    // displayName and avatarUrl are not set, so they show how empty optionals look in each of the
    // three forms below.
    TeamMember member;
    member.id = "t1";
    member.workspaceId = "w1";
    member.githubLogin = "ada";
    member.defaultFtePerDay = 1.0;
    member.isActive = true;
    // A whole-number real keeps its decimal, 1.0, in the text and in the JSON, so it cannot be
    // taken for an integer.
    EXPECT_EQ(member.toString(), "TeamMember(id: t1, workspaceId: w1, githubLogin: ada, displayName: null, "
                                 "avatarUrl: null, defaultFtePerDay: 1.0, isActive: true)");
    EXPECT_EQ(member.toJson().dump(), R"({"id":"t1","workspaceId":"w1","githubLogin":"ada","displayName":null,)"
                                      R"("avatarUrl":null,"defaultFtePerDay":1.0,"isActive":true})");
    // The column map leaves null nullable fields out and writes booleans as 0 and 1.
    ColumnMap expected;
    expected.add("id", QString("t1"));
    expected.add("workspace_id", QString("w1"));
    expected.add("github_login", QString("ada"));
    expected.add("default_fte_per_day", 1.0);
    expected.add("is_active", qint64(1));
    // Five entries for seven fields: the two null ones are missing from the map.
    EXPECT_EQ(member.toColumns(), expected);
}

// A companion field has three states, namely absent, present with null, and present with a value,
// and the text form shows each of them differently.
TEST(TableTypes, CompanionTextColumnsAndEquality)
{
    // lastSyncedAt is wrapped explicitly so that it is present and null. name and createdAt are
    // not mentioned and stay absent.
    const WorkspacesCompanion c{.id = QString("w1"), .lastSyncedAt = Value<std::optional<qint64>>(std::nullopt)};
    EXPECT_EQ(c.toString(), "WorkspacesCompanion(id: Value(w1), name: Value.absent(), createdAt: Value.absent(), "
                            "lastSyncedAt: Value(null), rowid: Value.absent())");
    ColumnMap expected;
    expected.add("id", QString("w1"));
    // A present null gets an entry in the map, unlike the null field of a row above. That is how a
    // companion can set a column back to NULL.
    expected.add("last_synced_at", SqlValue{});
    EXPECT_EQ(c.toColumns(), expected);

    // rowid is never part of the column map, so it does not count for equality either.
    WorkspacesCompanion withRowid = c;
    withRowid.rowid = 9;
    EXPECT_EQ(c, withRowid);
    EXPECT_EQ(qHash(c), qHash(withRowid));
    // Absent and present-null differ.
    EXPECT_NE(c, (WorkspacesCompanion{.id = QString("w1")}));
}

// The text and JSON forms may end up in messages, so they hide the token. The column map goes to
// the database and has to carry the real value.
TEST(TableTypes, AProductboardTokenIsMaskedInTextAndJsonButWrittenAsItIs)
{
    const QString token = "pb-secret-token-123";
    ProductboardConfig row;
    row.id = "c1";
    row.workspaceId = "w1";
    row.apiToken = token;
    EXPECT_FALSE(row.toString().contains(token));
    // The comma is part of the check: it shows that the mask ends the field and nothing of the
    // token follows it.
    EXPECT_TRUE(row.toString().contains("apiToken: ***,"));
    EXPECT_EQ(row.toJson()["apiToken"], "***");
    // Searches the whole JSON text as well, in case the token turned up under another key.
    EXPECT_FALSE(QString::fromStdString(row.toJson().dump()).contains(token));
    EXPECT_EQ(*row.toColumns().find(u"api_token"), SqlValue(token));

    const ProductboardConfigsCompanion companion{.id = QString("c1"), .apiToken = token};
    EXPECT_FALSE(companion.toString().contains(token));
    EXPECT_TRUE(companion.toString().contains("apiToken: Value(***)"));
    // Masking must not reach this map, or an insert would store asterisks in place of the token.
    EXPECT_EQ(*companion.toColumns().find(u"api_token"), SqlValue(token));

    // The refusal text quotes the companion, so it must not leak the token either.
    test::TempDataFolder dataFolder;
    AppDatabase db;
    EXPECT_FALSE(insertError(db, db.productboardConfigs(), companion).contains(token));

    // An empty token is shown as it is.
    row.apiToken.clear();
    EXPECT_TRUE(row.toString().contains("apiToken: ,"));
    EXPECT_EQ(row.toJson()["apiToken"], "");
}

// The refusal comes from the check on the companion alone, before SQLite is involved.
TEST(IntegrityCheck, AnEmptyWorkspaceCompanionIsRefusedBeforeAnyStatement)
{
    test::TempDataFolder dataFolder;
    AppDatabase db;
    // The message quotes the companion and then lists every refused field on a line of its own, in
    // column order and by field name. lastSyncedAt is absent too but not listed, because it may be
    // null.
    EXPECT_EQ(insertError(db, db.workspaces(), WorkspacesCompanion{}),
              "Sorry, WorkspacesCompanion(id: Value.absent(), name: Value.absent(), createdAt: Value.absent(), "
              "lastSyncedAt: Value.absent(), rowid: Value.absent()) cannot be used for that because: \n"
              "• id: This value was required, but isn't present\n"
              "• name: This value was required, but isn't present\n"
              "• createdAt: This value was required, but isn't present\n");
    // Not even the file was opened.
    EXPECT_FALSE(QFileInfo::exists(dataFolder.filePath("kestrune.sqlite")));
}

// Runs the check twice on the same values, once as for an insert and once as for a partial update.
// An absent required column matters only to the insert, since an update leaves it as it is; a null
// in a NOT NULL column is refused by both.
TEST(IntegrityCheck, RefusalsPerColumnForInsertsAndPartialUpdates)
{
    AppDatabase db;
    // Holds exactly the six columns that an insert requires. The others are left to their defaults
    // or to null.
    const RepositoriesCompanion complete{.id = QString("r1"),
                                         .workspaceId = QString("w1"),
                                         .githubId = qint64(1),
                                         .name = QString("api"),
                                         .fullName = QString("acme/api"),
                                         .url = QString("u")};
    // A typed companion cannot hold null for a NOT NULL column; a column map can.
    ColumnMap nullStatus = complete.toColumns();
    // complete leaves syncStatus absent, so its map has no such entry until this line adds one
    // with null.
    nullStatus.add("sync_status", SqlValue{});
    RepositoriesCompanion nullMetadata = complete;
    nullMetadata.rawMetadata = Value<std::optional<QString>>(std::nullopt);

    // Holds one set of values with two expected lists of refusals, one for each mode. An empty
    // list means the values are accepted.
    struct Case {
        const char* what;
        std::function<std::vector<IntegrityRefusal>(bool isInserting)> check;
        std::vector<IntegrityRefusal> inserting;
        std::vector<IntegrityRefusal> partial;
    };
    // The expected lists are in column order, and the comparison depends on that. In the second
    // case just syncStatus is given: an insert reports six missing columns, while a partial update
    // reports nothing.
    const Case cases[] = {
        {"every required column present",
         [&](bool i) { return db.repositories().validateIntegrity(complete, i); },
         {},
         {}},
        {"required columns absent",
         [&](bool i) { return db.repositories().validateIntegrity({.syncStatus = QString("synced")}, i); },
         {{"id", kRequired},
          {"workspaceId", kRequired},
          {"githubId", kRequired},
          {"name", kRequired},
          {"fullName", kRequired},
          {"url", kRequired}},
         {}},
        {"null in a NOT NULL column with a default",
         [&](bool i) { return db.repositories().validateColumns(nullStatus, i); },
         {{"syncStatus", kNotNullable}},
         {{"syncStatus", kNotNullable}}},
        {"null in a nullable column",
         [&](bool i) { return db.repositories().validateIntegrity(nullMetadata, i); },
         {},
         {}},
        {"availability without its days",
         [&](bool i) {
             // fteRatio is absent here too but does not show up among the refusals, because it has
             // a default.
             return db.teamAvailability().validateIntegrity(
                 {.id = QString("a1"), .teamMemberId = QString("t1"), .iterationId = QString("s1")}, i);
         },
         {{"availableDays", kRequired}},
         {}},
        {"planning settings with only their keys",
         [&](bool i) {
             return db.planningConfig().validateIntegrity({.id = QString("c1"), .workspaceId = QString("w1")}, i);
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.check(true), c.inserting);
        EXPECT_EQ(c.check(false), c.partial);
    }
}

// Goes the whole way from companion to stored row and back to a typed row, to show that a column
// missing from the insert ends up as its default or as NULL.
TEST(IntegrityCheck, AnAbsentValueStoresTheDefaultOrNull)
{
    test::TempDataFolder dataFolder;
    AppDatabase db;
    run(db.insertInto(db.workspaces(), {.id = QString("w1"), .name = QString("One"), .createdAt = qint64(1)}));
    RepositoriesCompanion repository{.id = QString("r1"),
                                     .workspaceId = QString("w1"),
                                     .githubId = qint64(7),
                                     .name = QString("api"),
                                     .fullName = QString("acme/api"),
                                     .url = QString("https://example.test/acme/api")};

    // insertInto gives the rowid of the new row, and not the text key r1.
    const qint64 rowid = run(db.insertInto(db.repositories(), repository));
    EXPECT_GT(rowid, 0);
    // A raw read combined with the descriptor's mapping, so the stored values are checked without
    // a named read in between.
    const auto rows = mapRows(db.repositories(), run(db.selectRaw("SELECT * FROM repositories")));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].defaultBranch, "main");
    EXPECT_EQ(rows[0].syncStatus, "pending");
    EXPECT_EQ(rows[0].lastParsedAt, std::nullopt);
    EXPECT_EQ(rows[0].rawMetadata, std::nullopt);

    // A workspace whose lastSyncedAt is absent and one where it is present and null both store NULL.
    run(db.insertInto(db.workspaces(), {.id = QString("w2"),
                                        .name = QString("Two"),
                                        .createdAt = qint64(2),
                                        .lastSyncedAt = Value<std::optional<qint64>>(std::nullopt)}));
    // The explicit order lets the result be compared as a whole list with w1 first.
    const auto workspaces = mapRows(db.workspaces(), run(db.selectRaw("SELECT * FROM workspaces ORDER BY id")));
    EXPECT_EQ(workspaces, (std::vector<Workspace>{{"w1", "One", 1, std::nullopt}, {"w2", "Two", 2, std::nullopt}}));
}

// Companion w is complete, so it passes the integrity check both times. The second insert
// therefore gets as far as SQLite and fails there, with a different kind of exception.
TEST(IntegrityCheck, AnExistingKeyFailsWithSqlitesConstraintError)
{
    test::TempDataFolder dataFolder;
    AppDatabase db;
    const WorkspacesCompanion w{.id = QString("w1"), .name = QString("One"), .createdAt = qint64(1)};
    run(db.insertInto(db.workspaces(), w));
    try {
        run(db.insertInto(db.workspaces(), w));
        FAIL() << "a duplicate key should be refused";
    } catch (const SqliteError& e) {
        // The extended code tells a primary key conflict apart from other broken constraints, such
        // as NOT NULL or a unique key.
        EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    }
}

// Puts every stored value through all four conversions. An empty optional means that the value
// cannot be read as that kind.
TEST(RowMapping, StoredValuesConvertToTheFieldKind)
{
    struct Case {
        SqlValue stored;
        std::optional<qint64> integer;
        std::optional<double> real;
        std::optional<bool> boolean;
        std::optional<QString> text;
    };
    // Reals are cut towards zero, so 3.9 gives 3 and -3.9 gives -3. Text is stricter: "17" gives
    // 17, but " 0.5 " is no integer and gives just the real 0.5, spaces ignored. 1e300 and
    // infinity do not fit an integer, bytes convert to text alone, and NULL converts to nothing.
    const Case cases[] = {
        {qint64(42), 42, 42.0, true, "42"},
        {qint64(0), 0, 0.0, false, "0"},
        {3.9, 3, 3.9, true, "3.9"},
        {-3.9, -3, -3.9, true, "-3.9"},
        {0.0, 0, 0.0, false, "0.0"},
        {QString("17"), 17, 17.0, true, "17"},
        {QString(" 0.5 "), std::nullopt, 0.5, true, " 0.5 "},
        {QString("abc"), std::nullopt, std::nullopt, std::nullopt, "abc"},
        {1e300, std::nullopt, 1e300, true, "1e+300"},
        {std::numeric_limits<double>::infinity(), std::nullopt, std::numeric_limits<double>::infinity(), true,
         "Infinity"},
        {QByteArray("hi"), std::nullopt, std::nullopt, std::nullopt, "hi"},
        {SqlValue{}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the stored value in a failure message, since the cases have no title of their own.
        SCOPED_TRACE(describeSqlValue(c.stored).toStdString());
        EXPECT_EQ(sqlToInteger(c.stored), c.integer);
        EXPECT_EQ(sqlToReal(c.stored), c.real);
        EXPECT_EQ(sqlToBoolean(c.stored), c.boolean);
        EXPECT_EQ(sqlToText(c.stored), c.text);
    }
}

// Mapping looks columns up by name and converts mild mismatches of type, but it reports a missing
// column, a forbidden NULL or an unreadable value and never fills in a substitute.
TEST(RowMapping, ARowIsReadByColumnNameAndFailsOnAnythingItCannotRead)
{
    AppDatabase db;
    // Column order in the result does not matter; extra columns are ignored.
    const SqlRow row = rowOf({"extra", "created_at", "name", "id", "last_synced_at"},
                             {qint64(1), 5.7, qint64(12), QString("w1"), SqlValue{}});
    // The integer 12 becomes the text "12" and the real 5.7 is cut to 5, by the same conversions
    // as in the test above. The column named extra is skipped.
    EXPECT_EQ(db.workspaces().map(row), (Workspace{"w1", "12", 5, std::nullopt}));

    // Gives the message of a failed mapping, or an empty string if the row could be read. The
    // mapped row itself is thrown away.
    const auto errorOf = [&](const SqlRow& r) -> QString {
        try {
            (void)db.workspaces().map(r);
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return {};
    };
    // Two columns are NULL here, but just name is reported: last_synced_at is nullable and accepts
    // it.
    EXPECT_EQ(errorOf(rowOf({"id", "name", "created_at", "last_synced_at"},
                            {QString("w1"), SqlValue{}, qint64(1), SqlValue{}})),
              "Cannot read column \"name\" of table \"workspaces\": unexpected NULL in a NOT NULL column");
    // A column that is not in the result gets a message of its own, different from the one for a
    // NULL value.
    EXPECT_EQ(errorOf(rowOf({"id", "name", "last_synced_at"}, {QString("w1"), QString("n"), SqlValue{}})),
              "Cannot read column \"created_at\" of table \"workspaces\": the result has no such column");
    // The message quotes the stored text, so the bad value can be found in the database.
    EXPECT_EQ(errorOf(rowOf({"id", "name", "created_at", "last_synced_at"},
                            {QString("w1"), QString("n"), QString("soon"), SqlValue{}})),
              "Cannot read column \"created_at\" of table \"workspaces\": 'soon' is not an integer");
}
