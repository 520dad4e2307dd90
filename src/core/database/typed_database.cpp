#include "core/database/typed_database.h"

namespace kestrune {

TypedDatabase::TypedDatabase(DatabaseConnection connection) : connection_(std::move(connection)) {}

TypedDatabase::~TypedDatabase() = default;

QCoro::Task<> TypedDatabase::runRaw(QString sql, std::vector<SqlValue> arguments)
{
    SqlStatement statement(std::move(sql), std::move(arguments));
    co_await executor().run(std::move(statement));
}

QCoro::Task<std::vector<SqlRow>> TypedDatabase::selectRaw(QString sql, std::vector<SqlValue> arguments)
{
    SqlStatement statement(std::move(sql), std::move(arguments));
    StatementResult result = co_await executor().run(std::move(statement));
    co_return std::move(result.rows);
}

}  // namespace kestrune
