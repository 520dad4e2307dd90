/*
 * Formats, hashes and looks up SQL values. Diagnostics and text conversion share one spelling of
 * reals through formatDouble, and the hash of a column map is built from the hashes of its values.
 * Both lookups are linear scans that return pointers into their container, valid until it changes
 * or is destroyed.
 */
#include "core/database/sql_value.h"

#include <QHash>

#include <charconv>
#include <cmath>

namespace kestrune {

namespace {
// Gives a row without names a list that outlives the call, since columnNames() returns a
// reference.
const QStringList& noNames()
{
    static const QStringList empty;
    return empty;
}
}  // namespace

QString formatDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    // Keeps a whole real distinct from an integer: 1.0 is written as "1" and becomes "1.0", while
    // "1e+21" stays as it is.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString describeSqlValue(const SqlValue& value)
{
    struct Visitor {
        QString operator()(std::monostate) const { return QStringLiteral("NULL"); }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const { return formatDouble(v); }
        QString operator()(const QString& v) const
        {
            QString quoted = v;
            quoted.replace(u'\'', QStringLiteral("''"));
            return u'\'' + quoted + u'\'';
        }
        QString operator()(const QByteArray& v) const
        {
            return QStringLiteral("x'") + QString::fromLatin1(v.toHex()) + u'\'';
        }
    };
    return std::visit(Visitor{}, value);
}

size_t qHash(const SqlValue& value, size_t seed)
{
    struct Visitor {
        size_t seed;
        size_t operator()(std::monostate) const { return seed; }
        // The global qualifier matters: a plain qHash would convert the number back to SqlValue
        // and recurse without end.
        size_t operator()(qint64 v) const { return ::qHash(v, seed); }
        // Equal reals hash equally: 0.0 and -0.0 compare equal.
        size_t operator()(double v) const { return ::qHash(v == 0.0 ? 0.0 : v, seed); }
        size_t operator()(const QString& v) const { return ::qHash(v, seed); }
        size_t operator()(const QByteArray& v) const { return ::qHash(v, seed); }
    };
    // Seeding with the alternative's index separates integer 1 from real 1.0, which the variant
    // also compares as unequal.
    return hashCombine(seed, std::visit(Visitor{value.index()}, value));
}

const QStringList& SqlRow::columnNames() const
{
    return names_ ? *names_ : noNames();
}

const SqlValue* SqlRow::find(QStringView column) const
{
    if (!names_)
        return nullptr;
    // Names and values may differ in length; only positions present in both are searched.
    const qsizetype n = std::min<qsizetype>(names_->size(), static_cast<qsizetype>(values_.size()));
    for (qsizetype i = 0; i < n; ++i)
        if ((*names_)[i] == column)
            return &values_[static_cast<std::size_t>(i)];
    return nullptr;
}

const SqlValue* ColumnMap::find(QStringView column) const
{
    // An entry holding NULL still gives a pointer; nullptr means no entry.
    for (const auto& [name, value] : entries_)
        if (name == column)
            return &value;
    return nullptr;
}

size_t qHash(const ColumnMap& map, size_t seed)
{
    // Order counts, matching operator==, which compares entries in sequence.
    for (const auto& [name, value] : map.entries()) {
        seed = hashCombine(seed, ::qHash(name));
        seed = hashCombine(seed, qHash(value));
    }
    return seed;
}

}  // namespace kestrune
