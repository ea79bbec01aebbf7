/*
 * Wraps SQLite's C calls so that a failure arrives as a thrown SqlError instead of a return code.
 * A Statement is prepared when constructed, then bound, stepped and read a column at a time, and
 * finalized when it goes out of scope. It borrows its connection, which must stay open for as long
 * as the statement lives. Parameters count from 1, columns from 0.
 */
#include "shelf/LibrarySql.h"

#include <algorithm>
#include <vector>

namespace shelf::sql {

std::string Words(const SqlError& error)
{
    return error.what.empty() ? sqlite3_errstr(error.code) : error.what;
}

bool IsDamage(int code)
{
    // An extended code carries its primary one in the low byte: SQLITE_CORRUPT_VTAB is 267, and
    // 267 & 0xFF is 11, SQLITE_CORRUPT.
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db)
{
    const int code = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    if (code != SQLITE_OK)
        throw SqlError{code, sqlite3_errmsg(db)};
}

Statement::~Statement()
{
    sqlite3_finalize(statement_);
}

void Statement::Bind(int at, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's string may be
    // gone before the step.
    Check(sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}

void Statement::Bind(int at, int64_t value)
{
    Check(sqlite3_bind_int64(statement_, at, value));
}

void Statement::BindNull(int at)
{
    Check(sqlite3_bind_null(statement_, at));
}

bool Statement::Step()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    throw SqlError{code, sqlite3_errmsg(db_)};
}

void Statement::Run()
{
    Step();
    sqlite3_reset(statement_);
    // A reset alone keeps the old bindings; once cleared, a parameter left unbound next time is
    // NULL, not the previous run's value.
    sqlite3_clear_bindings(statement_);
}

bool Statement::IsNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

int64_t Statement::Int(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::Text(int column) const
{
    const unsigned char* text = sqlite3_column_text(statement_, column);
    // The byte count is asked after the text, since fetching the text may convert the value and
    // change its length. NULL gives an empty string here; OptionalText tells the two apart.
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

std::optional<std::string> Statement::OptionalText(int column) const
{
    return IsNull(column) ? std::nullopt : std::optional<std::string>(Text(column));
}

void Statement::Check(int code)
{
    if (code != SQLITE_OK)
        throw SqlError{code, sqlite3_errmsg(db_)};
}

void Exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        // The message is SQLite's allocation, so it is copied into the error before it is freed.
        SqlError error{code, message ? message : ""};
        sqlite3_free(message);
        throw error;
    }
}

int64_t Number(sqlite3* db, const char* sql)
{
    Statement statement(db, sql);
    return statement.Step() ? statement.Int(0) : 0;
}

bool HasTables(sqlite3* db, std::span<const char* const> tables)
{
    Statement kept(db, "SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY name");
    std::vector<std::string> sql;
    while (kept.Step())
        sql.push_back(kept.Text(0));
    // Whole statements are compared, so a changed column or even different spacing makes the
    // tables differ.
    std::vector<std::string> ours(tables.begin(), tables.end());
    std::sort(ours.begin(), ours.end());  // "CREATE TABLE " then the names, in their order
    return sql == ours;
}

}  // namespace shelf::sql
