#pragma once
// Building blocks of the generated text forms, JSON forms and hashes of rows and companions.

#include "core/database/sql_value.h"
#include "platform/base/value.h"

#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace kestrune {

// What a secret field shows instead of a non-empty value.
inline constexpr char16_t kMaskedSecret[] = u"***";

// A field value in a text form: texts as they are, null as "null", booleans as "true"/"false".
inline QString formatField(const QString& v)
{
    return v;
}
inline QString formatField(qint64 v)
{
    return QString::number(v);
}
inline QString formatField(double v)
{
    return formatDouble(v);
}
inline QString formatField(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
template <typename T>
QString formatField(const std::optional<T>& v)
{
    return v ? formatField(*v) : QStringLiteral("null");
}
inline QString maskSecret(const QString& v)
{
    return v.isEmpty() ? v : QString::fromUtf16(kMaskedSecret);
}

// A companion slot: "Value.absent()" or "Value(<value>)".
template <typename T>
QString formatSlot(const Value<T>& v)
{
    return v.present() ? QStringLiteral("Value(") + formatField(v.value()) + u')' : QStringLiteral("Value.absent()");
}
inline QString formatSecretSlot(const Value<QString>& v)
{
    return v.present() ? QStringLiteral("Value(") + maskSecret(v.value()) + u')' : QStringLiteral("Value.absent()");
}

// "<Type>(field: value, field: value)".
class TextForm {
public:
    explicit TextForm(QStringView typeName) : text_(typeName.toString() + u'(') {}
    TextForm& add(QStringView field, const QString& shown)
    {
        if (!first_)
            text_ += QStringLiteral(", ");
        first_ = false;
        text_ += field;
        text_ += QStringLiteral(": ");
        text_ += shown;
        return *this;
    }
    QString finish() { return std::move(text_) + u')'; }

private:
    QString text_;
    bool first_ = true;
};

// A field value in a JSON form.
inline nlohmann::ordered_json jsonField(const QString& v)
{
    return v.toStdString();
}
inline nlohmann::ordered_json jsonField(qint64 v)
{
    return v;
}
inline nlohmann::ordered_json jsonField(double v)
{
    return v;
}
inline nlohmann::ordered_json jsonField(bool v)
{
    return v;
}
template <typename T>
nlohmann::ordered_json jsonField(const std::optional<T>& v)
{
    return v ? jsonField(*v) : nlohmann::ordered_json(nullptr);
}

// One field mixed into a row hash.
inline size_t hashField(size_t seed, const QString& v)
{
    return hashCombine(seed, qHash(v));
}
inline size_t hashField(size_t seed, qint64 v)
{
    return hashCombine(seed, qHash(v));
}
inline size_t hashField(size_t seed, double v)
{
    return hashCombine(seed, qHash(v == 0.0 ? 0.0 : v));
}
inline size_t hashField(size_t seed, bool v)
{
    return hashCombine(seed, v ? 1u : 2u);
}
template <typename T>
size_t hashField(size_t seed, const std::optional<T>& v)
{
    return v ? hashField(hashCombine(seed, 1u), *v) : hashCombine(seed, 0u);
}

}  // namespace kestrune
