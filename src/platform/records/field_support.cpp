/*
 * Does the field work that needs no template: number text, values quoted in messages, and
 * date-times in JSON. Date-times are written as ISO text and read back through parseDateTimeIso; a
 * value that cannot be read ends in throwWrongType, whose TypeError names the key and the JSON
 * type found.
 */
#include "platform/records/field_support.h"

#include <charconv>
#include <cmath>

namespace kestrune::records {

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Fixed notation of the shortest round-trip digits; the longest double needs about 330 chars.
    char buffer[400];
    // to_chars writes no terminating zero, so the length has to come from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString out = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    // 1.0 arrives as "1" and becomes "1.0"; 0.375 already has its point.
    if (!out.contains(QLatin1Char('.')))
        out += QStringLiteral(".0");
    return out;
}

QString jsonTypeName(const nlohmann::ordered_json& value)
{
    return QString::fromUtf8(value.type_name());
}

QString quotedValue(const QString& text)
{
    constexpr qsizetype kept = 60;
    // Past this check index 59 exists. If it holds a high surrogate, the other half sits at index
    // 60, so the cut moves back to 59.
    if (text.size() <= kept)
        return text;
    // Never half a surrogate pair.
    const qsizetype cut = text.at(kept - 1).isHighSurrogate() ? kept - 1 : kept;
    return text.left(cut) + QStringLiteral("...");
}

QString quotedValue(const nlohmann::ordered_json& value)
{
    // The replace handler writes U+FFFD for invalid UTF-8; the default one would throw while the
    // message is being built.
    return quotedValue(
        QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
}

void requireObject(const nlohmann::ordered_json& json, const char* what)
{
    if (!json.is_object())
        throw TypeError(QStringLiteral("Expected a JSON object for ") + QLatin1StringView(what)
                        + QStringLiteral(", found ") + jsonTypeName(json));
}

void throwWrongType(std::string_view key, const char* expected, const nlohmann::ordered_json& found)
{
    throw TypeError(QStringLiteral("Expected \"") + QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))
                    + QStringLiteral("\" to be ") + QLatin1StringView(expected) + QStringLiteral(", found ")
                    + jsonTypeName(found));
}

nlohmann::ordered_json toJson(const QDateTime& value)
{
    // An optional field reads this null back as absent, while a required one refuses it with a
    // TypeError.
    if (!value.isValid())
        return nullptr;
    return dateTimeIso(value).toStdString();
}

QDateTime JsonReader<QDateTime>::read(const nlohmann::ordered_json& value, std::string_view key)
{
    if (!value.is_string())
        throwWrongType(key, "an ISO-8601 date-time", value);
    auto parsed = parseDateTimeIso(QString::fromStdString(value.get_ref<const std::string&>()));
    if (!parsed)
        throwWrongType(key, "an ISO-8601 date-time", value);
    return *parsed;
}

}  // namespace kestrune::records
