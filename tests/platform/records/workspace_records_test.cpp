// Workspaces, repositories and slippage evidence: text forms, JSON, equality and copy-with.
#include "features/workspace/domain/workspace.h"

#include "support/fixed_clock.h"
#include "support/workspace_builders.h"

#include <gtest/gtest.h>

using namespace kestrune;
using kestrune::test::localTime;
using nlohmann::ordered_json;

namespace {

// The plain repository with a GitHub id beyond 32 bits and a parse time with milliseconds, so that
// the text forms show both in full.
RepositoryEntity repository(std::optional<JsonMap> rawMetadata)
{
    // Fields not named here come from repositoryWith. The expected texts below spell those out too
    // (r1, w1, api, synced), so a change to its defaults shows up in them.
    return test::repositoryWith({
        .githubId = 123456789012LL,
        .lastParsedAt = localTime(2024, 3, 15, 10, 0, 0, 250),
        .rawMetadata = std::move(rawMetadata),
    });
}

// Parsing as ordered_json keeps the keys in the order they were written, which the exact dumps
// below depend on. Malformed text throws here, before an entity is built.
JsonMap metadata(const char* json)
{
    return JsonMap(ordered_json::parse(json));
}

// Required fields must be given, and a non-nullable field cannot be set to null in a copy.
// clang-format 14 takes requires-expressions and clauses apart: these keep their own layout.
// clang-format off
template <typename F>
concept BuildsWithoutId = requires { F{.name = QString(), .createdAt = QDateTime()}; };
// The check has to be a template: an invalid initializer makes a requires-expression false when it
// depends on a template parameter, but written straight on the concrete type it would be a compile
// error.
template <typename F>
concept BuildsWithEveryRequiredField = requires { F{.id = QString(), .name = QString(), .createdAt = QDateTime()}; };
// clang-format on
static_assert(!BuildsWithoutId<WorkspaceEntity::Fields>);
// The counterpart to the check above. Without it, the first assertion would also hold if the
// initializer failed for some other reason, such as a renamed field.
static_assert(BuildsWithEveryRequiredField<WorkspaceEntity::Fields>);
// This is what stops `.name = std::nullopt` from compiling in a copyWith call, while the nullable
// type below accepts it and so lets a date be cleared.
static_assert(!std::is_convertible_v<std::nullopt_t, Value<QString>>);
static_assert(std::is_convertible_v<std::nullopt_t, Value<std::optional<QDateTime>>>);

}  // namespace

TEST(WorkspaceEntity, JsonHasEveryKeyInDeclaredOrderWithLocalTimesAndNull)
{
    // lastSyncedAt is left out on purpose; it must still appear in the output, as null.
    const WorkspaceEntity workspace(
        {.id = "w1", .name = "Platform", .createdAt = localTime(2024, 3, 15, 10, 30, 0, 5)});
    // The 5 milliseconds are padded to three digits (.005), and a local time carries no zone
    // suffix.
    EXPECT_EQ(workspace.toJson().dump(),
              R"({"id":"w1","name":"Platform","createdAt":"2024-03-15T10:30:00.005","lastSyncedAt":null})");
    // The text form separates date and time by a space where JSON has a T.
    EXPECT_EQ(workspace.toString(),
              "WorkspaceEntity(id: w1, name: Platform, createdAt: 2024-03-15 10:30:00.005, lastSyncedAt: null)");

    // Whole seconds still get their milliseconds, so 8 o'clock ends in .000.
    const WorkspaceEntity synced = workspace.copyWith({.lastSyncedAt = localTime(2024, 7, 1, 8)});
    EXPECT_EQ(
        synced.toJson().dump(),
        R"({"id":"w1","name":"Platform","createdAt":"2024-03-15T10:30:00.005","lastSyncedAt":"2024-07-01T08:00:00.000"})");
}

TEST(WorkspaceEntity, CopyWithKeepsReplacesAndClears)
{
    const QDateTime created = localTime(2024, 3, 15, 10);
    const QDateTime synced = localTime(2024, 3, 16, 9);
    const WorkspaceEntity original({.id = "w1", .name = "Platform", .createdAt = created, .lastSyncedAt = synced});

    // A copy with no fields given changes nothing.
    EXPECT_EQ(original.copyWith({}), original);

    const WorkspaceEntity renamed = original.copyWith({.name = "Mobile"});
    EXPECT_EQ(renamed.name(), "Mobile");
    EXPECT_EQ(renamed.id(), "w1");
    EXPECT_EQ(renamed.lastSyncedAt(), synced);  // not given: kept

    const WorkspaceEntity cleared = original.copyWith({.lastSyncedAt = std::nullopt});
    EXPECT_EQ(cleared.lastSyncedAt(), std::nullopt);  // given as null: cleared
    EXPECT_EQ(cleared.name(), "Platform");
    EXPECT_NE(cleared, original);
    EXPECT_EQ(original.lastSyncedAt(), synced);  // the original is untouched
}

TEST(WorkspaceEntity, SameInstantInLocalTimeAndInUtcIsNotEqual)
{
    const QDateTime local = localTime(2024, 3, 15, 10);
    const WorkspaceEntity a({.id = "w1", .name = "P", .createdAt = local});
    // The same instant as in a, in another time spec. QDateTime's own == calls the two equal, so
    // the entity has to compare more than the instant.
    const WorkspaceEntity b({.id = "w1", .name = "P", .createdAt = local.toUTC()});
    // Converted to UTC and back it is a local time again, so it must equal a and hash like it.
    const WorkspaceEntity c({.id = "w1", .name = "P", .createdAt = local.toUTC().toLocalTime()});
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(qHash(a), qHash(c));
    // A UTC time is marked with Z. 10:00 local becoming 09:00 means the expected text holds for a
    // local zone one hour ahead of UTC on that date.
    EXPECT_EQ(b.toJson()["createdAt"], "2024-03-15T09:00:00.000Z");
}

TEST(RepositoryEntity, JsonWritesStatusByNameAndMetadataAsNestedObject)
{
    // The metadata repeats the large id inside the nested object, so both places are checked for
    // digits lost on the way.
    const RepositoryEntity repo =
        repository(metadata(R"({"id":123456789012,"private":false,"owner":{"login":"acme"}})"));
    // The adjacent raw strings join into one with nothing in between. The metadata keys come out
    // in the order they were parsed, not sorted.
    EXPECT_EQ(
        repo.toJson().dump(),
        R"({"id":"r1","workspaceId":"w1","githubId":123456789012,"name":"api","fullName":"acme/api",)"
        R"("url":"https://github.com/acme/api","defaultBranch":"main","syncStatus":"synced",)"
        R"("lastParsedAt":"2024-03-15T10:00:00.250","rawMetadata":{"id":123456789012,"private":false,"owner":{"login":"acme"}}})");
    // In the text form nested metadata loses its quotes, and the inner object is printed the same
    // way as the outer one.
    EXPECT_EQ(repo.toString(),
              "RepositoryEntity(id: r1, workspaceId: w1, githubId: 123456789012, name: api, fullName: acme/api, "
              "url: https://github.com/acme/api, defaultBranch: main, syncStatus: SyncStatus.synced, "
              "lastParsedAt: 2024-03-15 10:00:00.250, rawMetadata: {id: 123456789012, private: false, owner: {login: "
              "acme}})");

    const RepositoryEntity fromDatabase = repo.copyWith({.lastParsedAt = std::nullopt, .rawMetadata = std::nullopt});
    EXPECT_EQ(fromDatabase.toJson()["rawMetadata"], nullptr);
    EXPECT_EQ(fromDatabase.toJson()["lastParsedAt"], nullptr);
    // 38 is the length of the expected tail, so the number has to change together with the text.
    EXPECT_EQ(fromDatabase.toString().right(38), "lastParsedAt: null, rawMetadata: null)");
}

TEST(RepositoryEntity, MetadataComparesAndHashesDeeplyWhateverTheKeyOrder)
{
    const RepositoryEntity a =
        repository(metadata(R"({"id":1,"name":"api","owner":{"login":"acme","id":7},"topics":["x","y"]})"));
    // The same content with the keys reversed at both levels. The topics keep their order, because
    // array order does count.
    const RepositoryEntity b =
        repository(metadata(R"({"topics":["x","y"],"owner":{"id":7,"login":"acme"},"name":"api","id":1})"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // The hash must also agree under a seed other than the default, so the seed may not bring the
    // key order back in.
    EXPECT_EQ(qHash(a, 99), qHash(b, 99));

    // Each text departs from a in a single place, so a failure points at the kind of difference
    // that was overlooked.
    const char* changed[] = {
        R"({"id":1,"name":"api","owner":{"login":"acme","id":8},"topics":["x","y"]})",  // nested value
        R"({"id":1,"name":"web","owner":{"login":"acme","id":7},"topics":["x","y"]})",  // top-level value
        R"({"id":1,"name":"api","owner":{"login":"acme","id":7},"topics":["y","x"]})",  // array order
        R"({"id":1,"name":"api","owner":{"login":"acme","id":7}})",                     // entry missing
    };
    for (const char* json : changed) {
        const RepositoryEntity other = repository(metadata(json));
        EXPECT_NE(a, other) << json;
        // Unequal values may share a hash in principle. For these samples it is expected to
        // differ, so the hash has to take in nested values, array order and missing entries.
        EXPECT_NE(qHash(a), qHash(other)) << json;
    }
    // Absent metadata differs from present metadata, and two absent ones are equal.
    EXPECT_NE(a, repository(std::nullopt));
    EXPECT_EQ(repository(std::nullopt), repository(std::nullopt));
}

TEST(Evidence, RoundTripsThroughJsonWithDetailsAlwaysWritten)
{
    const Evidence withDetails({.label = "Remaining Points", .value = "21", .details = "of 34"});
    const Evidence withoutDetails({.label = "Weekdays Remaining", .value = "5"});
    EXPECT_EQ(withoutDetails.toJson().dump(), R"({"label":"Weekdays Remaining","value":"5","details":null})");
    EXPECT_EQ(withDetails.toJson().dump(), R"({"label":"Remaining Points","value":"21","details":"of 34"})");
    for (const Evidence& evidence : {withDetails, withoutDetails}) {
        // The trip goes through text, not just through a JSON object in memory, so it covers what
        // would really be stored or sent.
        const Evidence read = Evidence::fromJson(ordered_json::parse(evidence.toJson().dump()));
        EXPECT_EQ(read, evidence);
        EXPECT_EQ(qHash(read), qHash(evidence));
    }
    EXPECT_EQ(withoutDetails.toString(), "Evidence(label: Weekdays Remaining, value: 5, details: null)");
}

TEST(Evidence, ReadingAcceptsAMissingDetailsAndRejectsWrongTypes)
{
    // A missing details key reads like a null one, although toJson writes the key in both cases.
    EXPECT_EQ(Evidence::fromJson(ordered_json::parse(R"({"label":"Commit Date","value":"2024-03-15"})")),
              Evidence({.label = "Commit Date", .value = "2024-03-15"}));

    // All of these are well-formed JSON, so parse succeeds and the TypeError has to come from
    // fromJson.
    const char* bad[] = {
        R"({"value":"5"})",                          // label missing
        R"({"label":"L"})",                          // value missing
        R"({"label":null,"value":"5"})",             // label null
        R"({"label":3,"value":"5"})",                // label not text
        R"({"label":"L","value":5})",                // value a number
        R"({"label":"L","value":"5","details":7})",  // details neither text nor null
        R"({"label":"L","value":"5","details":["x"]})",
        R"(["L","5"])",  // not an object
        R"(null)",
    };
    for (const char* json : bad)
        EXPECT_THROW(Evidence::fromJson(ordered_json::parse(json)), TypeError) << json;
}

TEST(Evidence, EvidenceListsRoundTripInOrder)
{
    const QList<Evidence> list{Evidence({.label = "a", .value = "1"}),
                               Evidence({.label = "b", .value = "2", .details = "d"})};
    const ordered_json array = records::toJson(list);
    EXPECT_EQ(array.dump(), R"([{"label":"a","value":"1","details":null},{"label":"b","value":"2","details":"d"}])");
    // The array is wrapped in an object because readField looks up a named field. Comparing lists
    // checks the order as well as the elements.
    EXPECT_EQ(records::readField<QList<Evidence>>(ordered_json{{"evidence", array}}, "evidence"), list);
    // An element that cannot be read fails the whole list and is not skipped.
    EXPECT_THROW(records::readField<QList<Evidence>>(ordered_json{{"evidence", {{{"label", "a"}}}}}, "evidence"),
                 TypeError);
}
