// The shared pieces every generated record is built from: ordered maps, date-times, reals and JSON.
#include "platform/records/field_support.h"

#include "support/fixed_clock.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrune;
using kestrune::test::localTime;
using nlohmann::ordered_json;

namespace {
// Builds a date-time marked as UTC, the counterpart of localTime in these tests. Minutes, seconds
// and milliseconds default to zero.
QDateTime utcTime(int y, int m, int d, int h, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::UTC);
}
}  // namespace

TEST(OrderedMap, KeepsInsertionOrderAndReplacesInPlace)
{
    OrderedMap<QString, int> map;
    map.insert("c", 1);
    map.insert("a", 2);
    map.insert("b", 3);
    map.insert("a", 20);  // replacing keeps the entry where it was
    EXPECT_EQ(map.keys(), (QList<QString>{"c", "a", "b"}));
    EXPECT_EQ(map.values(), (QList<int>{1, 20, 3}));
    // A missing key gives a null pointer, so the test has to stop here before the next line
    // dereferences the result.
    ASSERT_NE(map.find("a"), nullptr);
    EXPECT_EQ(*map.find("a"), 20);
    EXPECT_EQ(map.find("z"), nullptr);

    // The result tells whether an entry was there: the first removal finds "c" and the second does
    // not. The remaining keys keep their order.
    EXPECT_TRUE(map.remove("c"));
    EXPECT_FALSE(map.remove("c"));
    EXPECT_EQ(map.keys(), (QList<QString>{"a", "b"}));

    // Building from a list follows the same rule as inserting: the repeated "x" keeps its first
    // position but takes the last value, 3.
    OrderedMap<QString, int> fromList{{"x", 1}, {"y", 2}, {"x", 3}};
    EXPECT_EQ(fromList.keys(), (QList<QString>{"x", "y"}));
    EXPECT_EQ(*fromList.find("x"), 3);
}

TEST(OrderedMap, EqualityAndHashIgnoreOrderButNotContent)
{
    const OrderedMap<QString, int> ab{{"a", 1}, {"b", 2}};
    const OrderedMap<QString, int> ba{{"b", 2}, {"a", 1}};
    const OrderedMap<QString, int> changed{{"a", 1}, {"b", 3}};
    const OrderedMap<QString, int> fewer{{"a", 1}};
    EXPECT_EQ(ab, ba);
    EXPECT_TRUE(records::equal(ab, ba));
    // The seed must be the same on both sides for the hashes to be comparable. Equal maps need
    // equal hashes, so the hash cannot depend on insertion order.
    EXPECT_EQ(records::hashOf(ab, 7), records::hashOf(ba, 7));
    EXPECT_FALSE(ab == changed);
    // Both directions are checked because a comparison that only looked up the left map's entries
    // in the right one would call the smaller map equal to the larger.
    EXPECT_FALSE(ab == fewer);
    EXPECT_FALSE(fewer == ab);
    // The text form does follow insertion order, so two equal maps can print differently.
    EXPECT_EQ(records::text(ab), "{a: 1, b: 2}");
    EXPECT_EQ(records::text(ba), "{b: 2, a: 1}");
}

TEST(DateTimeField, EqualityTellsLocalFromUtcForTheSameInstant)
{
    // The pinned zone is one hour ahead of UTC on this date, so 10:00 local and 09:00 UTC are the
    // same instant. The assertion below confirms that before the stricter comparison is tried.
    const QDateTime local = localTime(2024, 3, 15, 10);
    const QDateTime utc = utcTime(2024, 3, 15, 9);
    ASSERT_EQ(local, utc);  // Qt compares the instant only
    EXPECT_FALSE(records::equal(local, utc));
    // Converting one side to the other's time spec makes them equal again, which shows that the
    // spec alone caused the difference.
    EXPECT_TRUE(records::equal(local, utc.toLocalTime()));
    EXPECT_TRUE(records::equal(utc, local.toUTC()));
    EXPECT_FALSE(records::equal(local, local.addMSecs(1)));
    EXPECT_EQ(records::hashOf(local, 1), records::hashOf(utc.toLocalTime(), 1));
    // Two null date-times count as equal, but a null one never equals a real instant.
    EXPECT_TRUE(records::equal(QDateTime(), QDateTime()));
    EXPECT_FALSE(records::equal(QDateTime(), local));
}

TEST(DateTimeField, TextAndIsoForms)
{
    struct Case {
        QDateTime value;
        const char* text;
        const char* iso;
    };
    const Case cases[] = {
        {localTime(2024, 3, 15, 10, 5, 7, 42), "2024-03-15 10:05:07.042", "2024-03-15T10:05:07.042"},
        // Summer time in the pinned zone: the local fields are written, no offset.
        {localTime(2024, 7, 1, 23, 59, 59, 999), "2024-07-01 23:59:59.999", "2024-07-01T23:59:59.999"},
        // A UTC value: the text form is local time, the ISO form keeps UTC and marks it with Z.
        {utcTime(2024, 3, 15, 9, 0, 0, 5), "2024-03-15 10:00:00.005", "2024-03-15T09:00:00.005Z"},
    };
    // The two forms treat UTC differently: 09:00 UTC prints as 10:00 in the text form but stays
    // 09:00 with a Z in JSON, so only the JSON form preserves the time spec.
    for (const Case& c : cases) {
        EXPECT_EQ(records::text(c.value), c.text);
        EXPECT_EQ(records::toJson(c.value), ordered_json(c.iso));
    }
}

TEST(DateTimeField, IsoReadsBackWithItsTimeSpec)
{
    // Both values fall on days when European clocks change in 2024, where a wrong offset or a lost
    // UTC mark would most easily shift the instant.
    for (const QDateTime& value : {localTime(2024, 3, 31, 3, 30, 0, 1), utcTime(2024, 10, 27, 1, 15)}) {
        const ordered_json object{{"at", records::toJson(value)}};
        const QDateTime read = records::readField<QDateTime>(object, "at");
        // The record comparison is used instead of ==, which would accept a value that came back
        // with the right instant but the wrong time spec.
        EXPECT_TRUE(records::equal(read, value)) << read.toString(Qt::ISODateWithMs).toStdString();
    }
    // Unparsable text, a number and null all fail, because a plain QDateTime field is required.
    for (const ordered_json& bad : {ordered_json("yesterday"), ordered_json(5), ordered_json(nullptr)})
        EXPECT_THROW(records::readField<QDateTime>(ordered_json{{"at", bad}}, "at"), TypeError) << bad.dump();
}

TEST(RealText, ShortestRoundTripWithPointZeroOnWholeNumbers)
{
    struct Case {
        double value;
        const char* text;
    };
    // The sum of 0.1 and 0.2 needs 17 significant digits to read back as the same double, while
    // 0.375 stays short. Zero keeps its sign, and 1e21 is written out in full without an exponent.
    const Case cases[] = {
        {1.0, "1.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-0.6, "-0.6"},
        {0.375, "0.375"},
        {0.1 + 0.2, "0.30000000000000004"},
        {100000.0, "100000.0"},
        {1e21, "1000000000000000000000.0"},
        {2.25, "2.25"},
        {0.0001, "0.0001"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(records::realText(c.value), c.text) << c.text;
}

TEST(JsonValueField, DeepEqualityAndHashIgnoreKeyOrder)
{
    // The two objects differ in key order at the top level and inside "owner", so ignoring the
    // order at the outer level alone would not make them equal.
    const auto a = ordered_json::parse(R"({"id":1,"owner":{"login":"x","id":2},"topics":["a","b"],"size":1.5})");
    const auto b = ordered_json::parse(R"({"size":1.5,"topics":["a","b"],"owner":{"id":2,"login":"x"},"id":1})");
    const auto nestedChange =
        ordered_json::parse(R"({"id":1,"owner":{"login":"y","id":2},"topics":["a","b"],"size":1.5})");
    const auto arrayOrder =
        ordered_json::parse(R"({"id":1,"owner":{"login":"x","id":2},"topics":["b","a"],"size":1.5})");
    ASSERT_NE(a, b);  // ordered_json itself depends on key order
    EXPECT_TRUE(records::jsonEqual(a, b));
    EXPECT_EQ(records::jsonHash(a, 3), records::jsonHash(b, 3));
    EXPECT_FALSE(records::jsonEqual(a, nestedChange));
    // Array order is content, unlike key order: the same two topics swapped make the values
    // differ.
    EXPECT_FALSE(records::jsonEqual(a, arrayOrder));
    // Numbers compare by value across integer and real, and hash alike.
    EXPECT_TRUE(records::jsonEqual(ordered_json(1), ordered_json(1.0)));
    // Since 1 and 1.0 compare equal, hashing them by their stored type would break the rule that
    // equal values hash alike.
    EXPECT_EQ(records::jsonHash(ordered_json(1)), records::jsonHash(ordered_json(1.0)));
}

TEST(JsonValueField, TextForm)
{
    const auto value =
        ordered_json::parse(R"({"name":"api","private":false,"stars":3,"ratio":0.5,"topics":["a"],"license":null})");
    // Strings and keys appear without quotes, so this text is for reading and cannot be parsed
    // back as JSON.
    EXPECT_EQ(records::jsonText(value),
              "{name: api, private: false, stars: 3, ratio: 0.5, topics: [a], license: null}");
}

TEST(JsonMap, HoldsOnlyObjects)
{
    EXPECT_NO_THROW(JsonMap(ordered_json::object()));
    // The braces around the argument matter: with parentheses the statement would declare a new
    // variable called bad and not convert the value under test.
    for (const ordered_json& bad : {ordered_json::array(), ordered_json(nullptr), ordered_json("x"), ordered_json(1)})
        EXPECT_THROW(JsonMap{bad}, TypeError) << bad.dump();
    const JsonMap map(ordered_json::parse(R"({"a":1})"));
    ASSERT_NE(map.find("a"), nullptr);
    EXPECT_EQ(*map.find("a"), ordered_json(1));
    EXPECT_EQ(map.find("b"), nullptr);
}

TEST(FieldReading, RequiredKeysFailWithATypeErrorNullableOnesReadAsAbsent)
{
    // The value for "big" exceeds 2147483647, the largest 32-bit int, so it fits qint64 only.
    // "real" is written as an integer to show that a double field accepts one.
    const auto object = ordered_json::parse(
        R"({"text":"t","int":5,"big":5000000000,"real":2,"flag":true,"nothing":null,"list":[1,2]})");
    EXPECT_EQ(records::readField<QString>(object, "text"), "t");
    EXPECT_EQ(records::readField<int>(object, "int"), 5);
    EXPECT_EQ(records::readField<qint64>(object, "big"), 5000000000LL);
    EXPECT_EQ(records::readField<double>(object, "real"), 2.0);
    EXPECT_TRUE(records::readField<bool>(object, "flag"));
    // An optional field reads null and a missing key alike as absent. A present value of the wrong
    // type still fails, as the optional read of "int" below shows.
    EXPECT_EQ(records::readField<std::optional<QString>>(object, "nothing"), std::nullopt);
    EXPECT_EQ(records::readField<std::optional<QString>>(object, "missing"), std::nullopt);
    EXPECT_EQ(records::readField<QList<int>>(object, "list"), (QList<int>{1, 2}));

    EXPECT_THROW(records::readField<QString>(object, "missing"), TypeError);
    EXPECT_THROW(records::readField<QString>(object, "nothing"), TypeError);
    EXPECT_THROW(records::readField<QString>(object, "int"), TypeError);
    // The widening goes one way only: an int field rejects 2.0 even though the value is whole.
    EXPECT_THROW(records::readField<int>(ordered_json{{"x", 2.0}}, "x"), TypeError);
    EXPECT_THROW(records::readField<int>(object, "big"), TypeError);  // out of range for int
    EXPECT_THROW(records::readField<bool>(object, "int"), TypeError);
    EXPECT_THROW(records::readField<double>(object, "text"), TypeError);
    EXPECT_THROW(records::readField<std::optional<QString>>(object, "int"), TypeError);
    EXPECT_THROW(records::readField<QList<int>>(object, "text"), TypeError);
    // One element of the wrong type fails the whole list; it is neither skipped nor converted. The
    // inner braces form an array and not an object because their first element is a number.
    EXPECT_THROW(records::readField<QList<int>>(ordered_json{{"x", {1, "2"}}}, "x"), TypeError);
}
