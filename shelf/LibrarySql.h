#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

// The SQLite calls the shelf's library makes: a failed call as an error to
// throw, a prepared statement with its bindings and columns, and what tells
// a damaged database from any other failure.
namespace shelf::sql {

// A failed SQLite call: its code and the library's words.
struct SqlError {
    int code;
    std::string what;
};

// The error's words, SQLite's own for its code when the call gave none.
std::string Words(const SqlError& error);

// True for a file that is damaged or no database at all: the library is then made anew.
bool IsDamage(int code);

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int at, const std::string& text);
    void Bind(int at, int64_t value);
    void BindNull(int at);
    // A number (as SQLite's 64-bit integer) or a text, or NULL for none.
    template <typename T>
    void BindOptional(int at, const std::optional<T>& value)
    {
        if (!value)
            BindNull(at);
        else if constexpr (std::is_integral_v<T>)
            Bind(at, static_cast<int64_t>(*value));
        else
            Bind(at, *value);
    }

    // True while there is a row; throws on an error.
    bool Step();
    // Steps once, then is ready to be bound and run again.
    void Run();

    bool IsNull(int column) const;
    int64_t Int(int column) const;
    std::string Text(int column) const;
    std::optional<std::string> OptionalText(int column) const;

private:
    void Check(int code);

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Runs statements that give no rows; throws SqlError.
void Exec(sqlite3* db, const char* sql);
// The first column of the first row, 0 for none.
int64_t Number(sqlite3* db, const char* sql);
// True when the database's tables are made by these statements, and no others.
bool HasTables(sqlite3* db, std::span<const char* const> tables);

}  // namespace shelf::sql
