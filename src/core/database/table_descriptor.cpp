/*
 * Holds the declaration of a table and checks proposed writes against it. The TableInfo
 * constructor does the work once: it stores the columns, derives the bit sets and key pointers
 * from them, and composes the CREATE statement. Later calls only read that state. The integrity
 * check comes in two forms, over a column map or over bit sets, and both return refusals in column
 * order for integrityErrorMessage to turn into text.
 */
#include "core/database/table_descriptor.h"

#include <QHash>
#include <QStringList>

namespace kestrune {

QString quoteIdentifier(const QString& name)
{
    // A quote inside the name is doubled, as SQL requires, so that it cannot end the identifier:
    // a"b becomes "a""b".
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

QString ColumnInfo::sqlType() const
{
    // SQLite has no boolean storage class, so Boolean shares INTEGER with Integer.
    switch (kind) {
    case ColumnKind::Text: return QStringLiteral("TEXT");
    case ColumnKind::Real: return QStringLiteral("REAL");
    case ColumnKind::Integer:
    case ColumnKind::Boolean: break;
    }
    return QStringLiteral("INTEGER");
}

QString ColumnInfo::definition() const
{
    QString text = quoteIdentifier(sqlName) + u' ' + sqlType()
                   + (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    // The literal and the constraint are written as they stand, so a text default must carry its
    // own SQL quotes.
    if (hasDefault())
        text += QStringLiteral(" DEFAULT ") + defaultLiteral;
    if (!constraint.isEmpty())
        text += u' ' + constraint;
    return text;
}

namespace {
QString keyList(const std::vector<const ColumnInfo*>& key)
{
    QStringList names;
    for (const ColumnInfo* c : key)
        names << quoteIdentifier(c->sqlName);
    return u'(' + names.join(QStringLiteral(", ")) + u')';
}
}  // namespace

TableInfo::TableInfo(Names names, std::vector<ColumnInfo> columns, std::vector<int> primaryKey,
                     std::vector<std::vector<int>> uniqueKeys)
    : names_(std::move(names)), columns_(std::move(columns))
{
    // Guards the shifts below and in the code that reads the bit sets: a quint64 has one bit per
    // column for at most 64 columns.
    if (columns_.size() > kMaxColumns)
        throw DatabaseError(QStringLiteral("Table \"%1\" has more than %2 columns").arg(names_.table).arg(kMaxColumns));
    // For id (NOT NULL), title (nullable) and state (NOT NULL with a default), the required set is
    // 1 (binary 001) and the not-null set is 5 (binary 101).
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].requiredOnInsert())
            requiredOnInsert_ |= quint64(1) << i;
        if (!columns_[i].nullable)
            notNull_ |= quint64(1) << i;
    }
    // Key indexes are zero-based positions in columns_ and are not range-checked. The pointers
    // taken here stay valid because columns_ is never resized afterwards and the class cannot be
    // copied.
    for (int index : primaryKey)
        primaryKey_.push_back(&column(index));
    for (const auto& key : uniqueKeys) {
        auto& columnsOfKey = uniqueKeys_.emplace_back();
        for (int index : key)
            columnsOfKey.push_back(&column(index));
    }

    QStringList parts;
    for (const ColumnInfo& c : columns_)
        parts << c.definition();
    if (!primaryKey_.empty())
        parts << QStringLiteral("PRIMARY KEY ") + keyList(primaryKey_);
    for (const auto& key : uniqueKeys_)
        parts << QStringLiteral("UNIQUE ") + keyList(key);
    createStatement_ = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(names_.table)
                       + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
}

bool TableInfo::holdsSecrets() const
{
    for (const ColumnInfo& c : columns_)
        if (c.secret)
            return true;
    return false;
}

const ColumnInfo* TableInfo::findColumn(QStringView sqlName) const
{
    // The comparison is case-sensitive, although SQLite itself ignores ASCII case in column names.
    for (const ColumnInfo& c : columns_)
        if (c.sqlName == sqlName)
            return &c;
    return nullptr;
}

std::vector<IntegrityRefusal> TableDescriptor::validateColumns(const ColumnMap& values, bool isInserting) const
{
    std::vector<IntegrityRefusal> refusals;
    const auto& entries = values.entries();
    std::size_t next = 0;
    for (const ColumnInfo& c : columns()) {
        // Column maps hold their entries in column order; look further only when one is not.
        const SqlValue* value = nullptr;
        // `next` moves only on a match. With columns a, b, c and entries a, c, column b finds c
        // waiting, falls back to find and is absent; c then matches directly.
        if (next < entries.size() && entries[next].first == c.sqlName)
            value = &entries[next++].second;
        else
            value = values.find(c.sqlName);
        if (value) {
            if (isNull(*value) && !c.nullable)
                refusals.push_back({c.fieldName, QString::fromUtf16(kNotNullableReason)});
        } else if (isInserting && c.requiredOnInsert()) {
            refusals.push_back({c.fieldName, QString::fromUtf16(kRequiredReason)});
        }
    }
    return refusals;
}

std::vector<IntegrityRefusal> TableDescriptor::validatePresence(quint64 present, quint64 nulls, bool isInserting) const
{
    // With not-null 5, required 1 and present and nulls both 4, the refused nulls are 4 and the
    // missing columns 1: column 0 is reported as required, then column 2 as not nullable.
    const quint64 refusedNulls = nulls & present & info().notNullColumns();
    const quint64 missing = isInserting ? info().requiredOnInsertColumns() & ~present : 0;
    std::vector<IntegrityRefusal> refusals;
    if ((refusedNulls | missing) == 0)
        return refusals;
    const auto& declared = columns();
    for (std::size_t i = 0; i < declared.size(); ++i) {
        const quint64 bit = quint64(1) << i;
        // The two sets cannot overlap, because one lies within `present` and the other outside it,
        // so else-if drops no refusal.
        if (refusedNulls & bit)
            refusals.push_back({declared[i].fieldName, QString::fromUtf16(kNotNullableReason)});
        else if (missing & bit)
            refusals.push_back({declared[i].fieldName, QString::fromUtf16(kRequiredReason)});
    }
    return refusals;
}

size_t qHash(const TableDescriptor& table, size_t seed)
{
    // Uses the aliased name and the table name, so descriptors that compare equal also hash equal.
    return hashCombine(hashCombine(seed, qHash(table.aliasedName())), qHash(table.actualTableName()));
}

QString integrityErrorMessage(const QString& companionText, const std::vector<IntegrityRefusal>& refusals)
{
    QString text = QStringLiteral("Sorry, ") + companionText + QStringLiteral(" cannot be used for that because: \n");
    for (const IntegrityRefusal& r : refusals)
        text += QStringLiteral("• ") + r.fieldName + QStringLiteral(": ") + r.reason + u'\n';
    return text;
}

}  // namespace kestrune
