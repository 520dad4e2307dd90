#pragma once
// What the database knows about one table: its columns, keys and constraints (TableInfo, one
// static instance per table), and the descriptor through which the database object uses it.
// The generated descriptors add the typed row mapping and integrity check on top.

#include "core/database/errors.h"
#include "core/database/sql_value.h"

#include <QString>

#include <vector>

namespace kestrune {

enum class ColumnKind { Text, Integer, Real, Boolean };

// One column as declared: SQL name, field name, kind, nullability, default literal, constraint.
struct ColumnInfo {
    QString sqlName;
    QString fieldName;
    ColumnKind kind = ColumnKind::Text;
    bool nullable = false;
    QString defaultLiteral;  // an SQL literal, empty when the column has no default
    QString constraint;      // REFERENCES or CHECK text, empty when none
    bool secret = false;     // masked in text and JSON forms

    bool hasDefault() const { return !defaultLiteral.isEmpty(); }
    // NOT NULL without a default: an insert must give a value.
    bool requiredOnInsert() const { return !nullable && !hasDefault(); }
    QString sqlType() const;
    // The column as the CREATE statement writes it.
    QString definition() const;
};

// The declaration of one table. Built once per table on first use and never changed.
class TableInfo {
public:
    struct Names {
        QString table;       // SQL name, "workspaces"
        QString definition;  // "Workspaces"
        QString row;         // "Workspace"
        QString companion;   // "WorkspacesCompanion"
        QString descriptor;  // "WorkspacesTable"
    };

    TableInfo(Names names, std::vector<ColumnInfo> columns, std::vector<int> primaryKey,
              std::vector<std::vector<int>> uniqueKeys);
    TableInfo(const TableInfo&) = delete;
    TableInfo& operator=(const TableInfo&) = delete;

    const Names& names() const { return names_; }
    const QString& tableName() const { return names_.table; }
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    const ColumnInfo& column(int index) const { return columns_[static_cast<std::size_t>(index)]; }
    // Nullptr when the table has no such column.
    const ColumnInfo* findColumn(QStringView sqlName) const;
    // Columns in key order, which can differ from column order.
    const std::vector<const ColumnInfo*>& primaryKey() const { return primaryKey_; }
    const std::vector<std::vector<const ColumnInfo*>>& uniqueKeys() const { return uniqueKeys_; }
    // A column holds a credential (flag "secret"): writes to the table leave no old copy behind.
    bool holdsSecrets() const;

    // Sets of columns as bits in column order (bit i: column i); a table has at most 64 columns.
    static constexpr std::size_t kMaxColumns = 64;
    // The columns an insert must be given, and those that never hold null.
    quint64 requiredOnInsertColumns() const { return requiredOnInsert_; }
    quint64 notNullColumns() const { return notNull_; }

    // CREATE TABLE IF NOT EXISTS with every column, the primary key and the unique keys.
    const QString& createStatement() const { return createStatement_; }

private:
    Names names_;
    std::vector<ColumnInfo> columns_;
    std::vector<const ColumnInfo*> primaryKey_;
    std::vector<std::vector<const ColumnInfo*>> uniqueKeys_;
    QString createStatement_;
    quint64 requiredOnInsert_ = 0;
    quint64 notNull_ = 0;
};

// One refusal of the integrity check.
struct IntegrityRefusal {
    QString fieldName;
    QString reason;
    friend bool operator==(const IntegrityRefusal&, const IntegrityRefusal&) = default;
};

inline constexpr char16_t kNotNullableReason[] =
    u"This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.";
inline constexpr char16_t kRequiredReason[] = u"This value was required, but isn't present";

// A table as the database object uses it, under its own name or under an alias ("excluded").
class TableDescriptor {
public:
    virtual ~TableDescriptor() = default;

    const TableInfo& info() const { return *info_; }
    const QString& actualTableName() const { return info_->tableName(); }
    // The alias when made as one, otherwise the actual table name.
    const QString& aliasedName() const { return aliasedName_.isEmpty() ? actualTableName() : aliasedName_; }
    const std::vector<ColumnInfo>& columns() const { return info_->columns(); }
    const std::vector<const ColumnInfo*>& primaryKey() const { return info_->primaryKey(); }
    const std::vector<std::vector<const ColumnInfo*>>& uniqueKeys() const { return info_->uniqueKeys(); }
    const QString& createStatement() const { return info_->createStatement(); }

    // The integrity check on a column map: null in a NOT NULL column is refused; when inserting
    // (insert, upsert, whole-row update) an absent required column is refused as well.
    // Refusals come in column order.
    std::vector<IntegrityRefusal> validateColumns(const ColumnMap& columns, bool isInserting) const;
    // The same check on which columns a companion gives (`present`) and which of those hold null
    // (`nulls`), as bits in column order.
    std::vector<IntegrityRefusal> validatePresence(quint64 present, quint64 nulls, bool isInserting) const;

    // Same table and same aliased name.
    friend bool operator==(const TableDescriptor& a, const TableDescriptor& b)
    {
        return a.info_ == b.info_ && a.aliasedName() == b.aliasedName();
    }

protected:
    TableDescriptor(const TableInfo& info, QString alias) : info_(&info), aliasedName_(std::move(alias)) {}
    TableDescriptor(const TableDescriptor&) = default;
    TableDescriptor& operator=(const TableDescriptor&) = default;

private:
    const TableInfo* info_;
    QString aliasedName_;
};

size_t qHash(const TableDescriptor& table, size_t seed = 0);

// The text of a refused write: "Sorry, <companion> cannot be used for that because: " and one
// line per refusal.
QString integrityErrorMessage(const QString& companionText, const std::vector<IntegrityRefusal>& refusals);

// Runs a typed descriptor's integrity check and throws IntegrityError when anything is refused.
template <typename Table>
void ensureIntegrity(const Table& table, const typename Table::Companion& companion, bool isInserting)
{
    const auto refusals = table.validateIntegrity(companion, isInserting);
    if (!refusals.empty())
        throw IntegrityError(integrityErrorMessage(companion.toString(), refusals));
}

// Maps every result row with a typed descriptor; one row that cannot be read fails the whole read.
template <typename Table>
std::vector<typename Table::Row> mapRows(const Table& table, const std::vector<SqlRow>& rows)
{
    std::vector<typename Table::Row> result;
    result.reserve(rows.size());
    for (const SqlRow& row : rows)
        result.push_back(table.map(row));
    return result;
}

// Double-quoted SQL identifier. Only names from our own declarations ever reach SQL text.
QString quoteIdentifier(const QString& name);

}  // namespace kestrune
