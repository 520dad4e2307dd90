#include "core/database/sqlite_file.h"

#include "core/database/database_problem.h"
#include "core/database/errors.h"
#include "platform/base/log.h"

#include <sqlite3.h>

#include <QFile>
#include <QStringEncoder>

#include <atomic>

namespace kestrune {

namespace {

// Prepared statements kept per connection; beyond this many, the cache starts afresh.
constexpr qsizetype kStatementCacheLimit = 128;

// The write-ahead file is cut back to this size whenever a checkpoint has copied all of it, so one
// large write does not leave it large for the rest of the file's life.
constexpr qint64 kJournalSizeLimit = 1024 * 1024;

// The first 16 bytes of every SQLite database file.
const QByteArray kHeader = QByteArray("SQLite format 3", 16);

std::atomic<int> busyTimeoutMs{static_cast<int>(SqliteFile::defaultBusyTimeout.count())};

// What the user is told for failures that come from the file's surroundings (another program, the
// disk, the folder) rather than from the statement; the engine's own words and the statement go to
// the console. Nothing for the others, whose technical text is the useful one.
std::optional<QString> plainReason(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("The database is busy: another program is using it");
    case SQLITE_FULL: return QStringLiteral("The disk is full: the database could not be written");
    case SQLITE_READONLY: return QStringLiteral("The database cannot be written: the file or its folder is read-only");
    case SQLITE_IOERR: return QStringLiteral("The database file could not be read or written (a disk error)");
    case SQLITE_CORRUPT: return QStringLiteral("The database file is damaged");
    case SQLITE_NOTADB: return QStringLiteral("The file is not a database");
    case SQLITE_CANTOPEN: return QStringLiteral("The database file cannot be opened");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("The database file may not be used: access was denied");
    default: return std::nullopt;
    }
}

// Some of the engine's paths give a write that found no room on the disk back as an I/O error
// (growing the shared-memory file, a sync) or as a file that cannot be opened: it is the full disk
// all the same, and is told as one.
int withFullDisk(sqlite3* db, int code)
{
    const int primary = code & 0xff;
    if ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && db
        && DatabaseProblem::isNoSpace(sqlite3_system_errno(db)))
        return SQLITE_FULL;
    return code;
}

// Leaves a cached statement ready for its next use whatever happens while it runs. Its bindings
// stay: every run binds each of its parameters again before it steps.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~ResetOnExit() { sqlite3_reset(stmt_); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* stmt_;
};

SqlValue columnValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, i));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return QByteArray(data, sqlite3_column_bytes(stmt, i));
    }
    default: return SqlValue{};
    }
}

}  // namespace

SqliteFile::SqliteFile(sqlite3* db, QString path) : db_(db), path_(std::move(path)) {}

std::unique_ptr<SqliteFile> SqliteFile::open(const QString& path)
{
    // A file that does not even begin as a database is refused before the engine sees it: opening
    // it would already treat the write-ahead file beside it as its own, and remove it on closing.
    QFile existing(path);
    if (existing.exists() && existing.size() > 0 && existing.open(QIODevice::ReadOnly)
        && existing.read(kHeader.size()) != kHeader) {
        log::console(QStringLiteral("[Database] %1 does not begin with the header of a database").arg(path));
        throw SqliteError(QStringLiteral("Cannot open database file %1: %2").arg(path, *plainReason(SQLITE_NOTADB)),
                          SQLITE_NOTADB, SQLITE_NOTADB);
    }
    existing.close();

    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (opened != SQLITE_OK) {
        const int code = withFullDisk(db, opened);
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
        const int extended = db ? sqlite3_extended_errcode(db) : code;
        sqlite3_close_v2(db);
        log::console(QStringLiteral("[Database] Cannot open %1: %2 (code %3)").arg(path, message).arg(extended));
        throw SqliteError(
            QStringLiteral("Cannot open database file %1: %2").arg(path, plainReason(code).value_or(message)),
            code & 0xff, extended);
    }
    sqlite3_extended_result_codes(db, 1);
    // Another program's lock (a backup, a second window of the command-line tool) is waited for a
    // while before a statement gives up.
    sqlite3_busy_timeout(db, busyTimeoutMs.load());
    auto file = std::unique_ptr<SqliteFile>(new SqliteFile(db, path));
    // Rows removed or overwritten (a credential cleared from a row) must not linger in free pages.
    file->execute(QStringLiteral("PRAGMA secure_delete = ON"));
    file->execute(QStringLiteral("PRAGMA journal_size_limit = %1").arg(kJournalSizeLimit));
    return file;
}

void SqliteFile::setBusyTimeout(std::chrono::milliseconds timeout)
{
    busyTimeoutMs.store(static_cast<int>(timeout.count()));
}

SqliteFile::~SqliteFile()
{
    for (sqlite3_stmt* stmt : std::as_const(statements_))
        sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
}

void SqliteFile::throwError(const QString& sql, int failed) const
{
    const int code = withFullDisk(db_, failed);
    const int extended = sqlite3_extended_errcode(db_);
    const QString technical = QStringLiteral("%1 (code %2) in statement: %3")
                                  .arg(QString::fromUtf8(sqlite3_errmsg(db_)), QString::number(extended), sql);
    if (const std::optional<QString> plain = plainReason(code)) {
        log::console(QStringLiteral("[Database] ") + technical);
        throw SqliteError(*plain, code & 0xff, extended);
    }
    throw SqliteError(technical, code & 0xff, extended);
}

sqlite3_stmt* SqliteFile::prepare(const QString& sql)
{
    if (lastStatement_ && sql.constData() == lastSql_.constData() && sql.size() == lastSql_.size())
        return lastStatement_;
    if (auto it = statements_.constFind(sql); it != statements_.constEnd()) {
        lastSql_ = sql;
        lastStatement_ = *it;
        return *it;
    }

    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int code = sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                  &stmt, &tail);
    if (code != SQLITE_OK)
        throwError(sql, code);
    if (!stmt)
        return nullptr;  // only white space or comments

    // A second statement in the text would otherwise never run.
    const char* end = utf8.constData() + utf8.size();
    if (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        code = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &next, nullptr);
        const bool more = code != SQLITE_OK || next != nullptr;
        sqlite3_finalize(next);
        if (more) {
            sqlite3_finalize(stmt);
            throw DatabaseError(QStringLiteral("Expected one SQL statement, but the text holds more: %1").arg(sql));
        }
    }

    if (statements_.size() >= kStatementCacheLimit) {
        for (sqlite3_stmt* old : std::as_const(statements_))
            sqlite3_finalize(old);
        statements_.clear();
    }
    statements_.insert(sql, stmt);
    lastSql_ = sql;
    lastStatement_ = stmt;
    return stmt;
}

void SqliteFile::bindValues(sqlite3_stmt* stmt, const QString& sql, const SqlValue* values, std::size_t count)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (static_cast<std::size_t>(expected) != count)
        throw DatabaseError(
            QStringLiteral("Statement takes %1 values but %2 were given: %3").arg(expected).arg(count).arg(sql));

    // Texts are bound as UTF-8, the file's encoding, so SQLite need not convert them again. They
    // are encoded into one buffer kept by the connection, sized first so that it never moves while
    // bindings point into it; no statement steps again before it has bound its own values anew.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    qsizetype space = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (const auto* s = std::get_if<QString>(&values[i]))
            space += utf8.requiredSpace(s->size());
    textBuffer_.resize(static_cast<std::size_t>(space) + 1);
    char* nextText = textBuffer_.data();

    for (int i = 0; i < expected; ++i) {
        const SqlValue& value = values[i];
        const int index = i + 1;
        int code = SQLITE_OK;
        if (const auto* n = std::get_if<qint64>(&value)) {
            code = sqlite3_bind_int64(stmt, index, *n);
        } else if (const auto* d = std::get_if<double>(&value)) {
            code = sqlite3_bind_double(stmt, index, *d);
        } else if (const auto* s = std::get_if<QString>(&value)) {
            char* start = nextText;
            nextText = utf8.appendToBuffer(start, *s);
            code = sqlite3_bind_text(stmt, index, start, static_cast<int>(nextText - start), SQLITE_STATIC);
        } else if (const auto* b = std::get_if<QByteArray>(&value)) {
            code = b->isEmpty()
                       ? sqlite3_bind_zeroblob(stmt, index, 0)
                       : sqlite3_bind_blob(stmt, index, b->constData(), static_cast<int>(b->size()), SQLITE_STATIC);
        } else {
            code = sqlite3_bind_null(stmt, index);
        }
        if (code != SQLITE_OK)
            throwError(sql, code);
    }
}

template <typename OnRow>
qint64 SqliteFile::stepToEnd(sqlite3_stmt* stmt, const QString& sql, OnRow&& onRow)
{
    const qint64 totalBefore = sqlite3_total_changes64(db_);
    for (;;) {
        const int code = sqlite3_step(stmt);
        if (code == SQLITE_DONE)
            break;
        if (code != SQLITE_ROW)
            throwError(sql, code);
        onRow();
    }
    // sqlite3_changes keeps the count of the last writing statement; a read or a statement that
    // changed nothing must not report it.
    const bool wrote = !sqlite3_stmt_readonly(stmt) && sqlite3_total_changes64(db_) != totalBefore;
    return wrote ? sqlite3_changes64(db_) : 0;
}

StatementResult SqliteFile::execute(const SqlStatement& statement)
{
    StatementResult result;
    sqlite3_stmt* stmt = prepare(statement.sql);
    if (!stmt)
        return result;
    ResetOnExit reset(stmt);
    bindValues(stmt, statement.sql, statement.arguments.data(), statement.arguments.size());

    const int columns = sqlite3_column_count(stmt);
    std::shared_ptr<const QStringList> names;
    if (columns > 0) {
        QStringList list;
        list.reserve(columns);
        for (int i = 0; i < columns; ++i)
            list << QString::fromUtf8(sqlite3_column_name(stmt, i));
        names = std::make_shared<const QStringList>(std::move(list));
    }
    result.changes = stepToEnd(stmt, statement.sql, [&] {
        std::vector<SqlValue> values;
        values.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i)
            values.push_back(columnValue(stmt, i));
        result.rows.emplace_back(names, std::move(values));
    });
    result.lastInsertRowid = sqlite3_last_insert_rowid(db_);
    return result;
}

template <typename Body>
auto SqliteFile::inTransaction(Body&& body)
{
    // Takes the write lock at once, waiting for another program's as long as the busy timeout
    // allows: a transaction that began reading could otherwise fail at its first write without
    // waiting at all.
    execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        auto results = body();
        execute(QStringLiteral("COMMIT"));
        return results;
    } catch (...) {
        // Some errors end the transaction by themselves; roll back only what is still open.
        if (!sqlite3_get_autocommit(db_)) {
            try {
                execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // The original error is the one the caller needs.
            }
        }
        throw;
    }
}

std::vector<StatementResult> SqliteFile::executeInTransaction(const std::vector<SqlStatement>& statements)
{
    if (statements.empty())
        return {};
    return inTransaction([&] {
        std::vector<StatementResult> results;
        results.reserve(statements.size());
        for (const SqlStatement& statement : statements)
            results.push_back(execute(statement));
        return results;
    });
}

std::vector<qint64> SqliteFile::executeBatch(const SqlBatch& batch)
{
    if (batch.empty())
        return {};
    return inTransaction([&] {
        std::vector<qint64> changes;
        changes.reserve(batch.runs().size());
        const SqlValue* values = batch.values().data();
        std::size_t next = 0;
        for (const SqlBatch::Run& run : batch.runs()) {
            sqlite3_stmt* stmt = prepare(run.sql);
            if (!stmt) {
                changes.push_back(0);
                next = run.valuesEnd;
                continue;
            }
            ResetOnExit reset(stmt);
            bindValues(stmt, run.sql, values + next, run.valuesEnd - next);
            next = run.valuesEnd;
            changes.push_back(stepToEnd(stmt, run.sql, [] {}));
        }
        return changes;
    });
}

bool SqliteFile::useWriteAheadJournal()
{
    const StatementResult mode = execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    const SqlValue* granted =
        mode.rows.empty() || mode.rows.front().values().empty() ? nullptr : &mode.rows.front().values().front();
    const auto* name = granted ? std::get_if<QString>(granted) : nullptr;
    if (!name || name->compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return false;
    execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    return true;
}

void SqliteFile::checkpoint()
{
    // Best effort: a reader in another program can hold part of it back, and then the next
    // checkpoint finishes the work.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void SqliteFile::clearWriteAheadFile()
{
    // Returns (busy, frames in the file, frames checkpointed); busy means a reader held it back,
    // which cannot happen with this one connection, but must not pass silently either.
    const StatementResult r = execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const SqlValue* busy =
        r.rows.empty() || r.rows.front().values().empty() ? nullptr : &r.rows.front().values().front();
    const auto* flag = busy ? std::get_if<qint64>(busy) : nullptr;
    if (flag && *flag != 0)
        throw DatabaseError(QStringLiteral("The write-ahead file of %1 could not be checkpointed").arg(path_));
}

int SqliteFile::userVersion()
{
    const StatementResult r = execute(QStringLiteral("PRAGMA user_version"));
    if (r.rows.empty() || r.rows.front().values().empty())
        return 0;
    const auto* value = std::get_if<qint64>(&r.rows.front().values().front());
    return value ? static_cast<int>(*value) : 0;
}

void SqliteFile::setUserVersion(int version)
{
    // PRAGMA takes no bound values; the number is our own.
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool SqliteFile::hasTable(const QString& table)
{
    return !execute({QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}})
                .rows.empty();
}

bool SqliteFile::hasColumn(const QString& table, const QString& column)
{
    return !execute({QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"), {table, column}})
                .rows.empty();
}

}  // namespace kestrune
