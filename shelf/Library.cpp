/*
 * Keeps what has been read from discs in one SQLite file: a row per disc with its fingerprint, and
 * rows for its problems and programs in their order. Open takes, makes or replaces the file and
 * leaves db_ null when there is none to use, which the reading and writing methods check first.
 * Keep and Forget each write through db_ in one transaction; Load reads through it, while LoadAll
 * opens further connections to read in parallel. On an SQL error the caller gets an empty answer
 * or false: damage makes the library anew and empty, other errors are told in problem_.
 */
#include "shelf/Library.h"

#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/CacheFolder.h"
#include "base/ParallelFor.h"
#include "shelf/LibrarySql.h"
#include "shelf/LibraryTexts.h"

namespace shelf {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

using sql::IsDamage;
using sql::SqlError;
using sql::Statement;
using sql::Words;

// The library's mark (SQLite's application_id), "DSLF": a database without
// it is some other program's.
constexpr int32_t kApplicationId = 0x44534C46;

// The layout, table by table; a library whose tables say otherwise (as
// SQLite keeps each table's statement) is made anew. A list's texts
// (category, languages, names, an archive's programs) are JSON texts
// (LibraryTexts.h).
const char* const kTables[] = {
    R"(CREATE TABLE discs (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    kind TEXT NOT NULL,
    size INTEGER NOT NULL,
    mtime_ns INTEGER NOT NULL,
    ctime_ns INTEGER NOT NULL,
    entries INTEGER NOT NULL,
    sha256 TEXT NOT NULL,
    volume_label TEXT NOT NULL,
    disc_folder TEXT NOT NULL,
    file_count INTEGER NOT NULL,
    program_count INTEGER NOT NULL,
    error TEXT NOT NULL
))",
    R"(CREATE TABLE problems (
    disc INTEGER NOT NULL,
    ord INTEGER NOT NULL,
    kind TEXT NOT NULL,
    note INTEGER NOT NULL,
    file TEXT NOT NULL,
    line INTEGER,
    name TEXT,
    message TEXT NOT NULL,
    PRIMARY KEY (disc, ord)
) WITHOUT ROWID)",
    R"(CREATE TABLE programs (
    disc INTEGER NOT NULL,
    ord INTEGER NOT NULL,
    platform INTEGER NOT NULL,
    category TEXT NOT NULL,
    list TEXT NOT NULL,
    line INTEGER NOT NULL,
    name TEXT NOT NULL,
    installer TEXT,
    kind TEXT NOT NULL,
    size INTEGER,
    sha256 TEXT NOT NULL,
    uid INTEGER,
    version TEXT NOT NULL,
    languages TEXT NOT NULL,
    names TEXT NOT NULL,
    target TEXT NOT NULL,
    archived TEXT NOT NULL,
    PRIMARY KEY (disc, ord)
) WITHOUT ROWID)",
};

// The library's file and those SQLite keeps beside it.
void RemoveDatabase(const fs::path& file)
{
    // Errors are passed over, as a file that is not there is the usual case. The side files must
    // go too: SQLite could otherwise play an old journal back into the new database.
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(file.string() + suffix, ec);
}

// What is kept at `path`: its problems, its programs, the disc.
void DropDisc(sqlite3* db, const std::string& path)
{
    // The disc's own row goes last: the first two statements find its id through it, and their
    // rows would be left behind without it. The caller holds the transaction that makes the three
    // one step. A path that is not kept deletes nothing.
    for (const char* drop : {"DELETE FROM problems WHERE disc IN (SELECT id FROM discs WHERE path = ?1)",
                             "DELETE FROM programs WHERE disc IN (SELECT id FROM discs WHERE path = ?1)",
                             "DELETE FROM discs WHERE path = ?1"}) {
        Statement statement(db, drop);
        statement.Bind(1, path);
        statement.Run();
    }
}

}  // namespace

// Owns the connection. Closing a null one does nothing, so a failed open needs no special care.
struct Library::Database {
    sqlite3* db = nullptr;

    ~Database() { sqlite3_close_v2(db); }
};

fs::path Library::DefaultFile()
{
    return base::CacheFolder() / "shelf.sqlite";
}

Library::Library(fs::path file) : file_(std::move(file))
{
    // SQLite counts its memory under one lock for the whole process, which
    // the reading connections of LoadAll would wait on; nothing here reads
    // that count. Only possible before SQLite starts: once, the first time.
    static const int quiet = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)quiet;
    // A null db_ is the one sign of an unusable library; the constructor itself reports nothing
    // further.
    if (!Open())
        db_.reset();
}

// Defined here because destroying db_ needs the whole Database type, which is known in this file.
Library::~Library() = default;

bool Library::Usable() const
{
    return db_ != nullptr;
}

// Opens the file, taking it as it is when it is a library of this version,
// making the layout in a new one, and making it anew otherwise. False, with
// Problem, when there is none to use.
bool Library::Open()
{
    // A folder that cannot be made is not reported here: the open below then fails and gives the
    // reason.
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    // Two rounds are enough: the first takes the file or removes it, the second then finds no
    // tables and makes them.
    for (int attempt = 0; attempt < 2; ++attempt) {
        db_ = std::make_unique<Database>();
        const int code = sqlite3_open_v2(file_.c_str(), &db_->db,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (code != SQLITE_OK) {
            // The message belongs to the connection, so it is copied before the reset. SQLite
            // gives a connection even for most failed opens; without one, the code alone supplies
            // the words.
            problem_ = "the library " + file_.string() +
                       " cannot be opened: " + (db_->db ? sqlite3_errmsg(db_->db) : sqlite3_errstr(code));
            db_.reset();
            return false;
        }
        // Waits up to 5000 ms for another connection's lock before the call fails as busy.
        sqlite3_busy_timeout(db_->db, 5000);
        try {
            // Opening does not read the file yet; this query does, so a file that is no database
            // shows itself here, inside the try. A newly created file counts 0.
            const int64_t tables = sql::Number(db_->db, "SELECT count(*) FROM sqlite_master");
            if (tables == 0) {
                // Tables and both marks are committed together. If the making stops halfway, the
                // file still counts no tables and the next Open starts it afresh, instead of
                // finding half a layout.
                sql::Exec(db_->db, "BEGIN IMMEDIATE");
                for (const char* table : kTables)
                    sql::Exec(db_->db, table);
                sql::Exec(db_->db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
                sql::Exec(db_->db, ("PRAGMA user_version = " + std::to_string(kVersion)).c_str());
                sql::Exec(db_->db, "COMMIT");
                return true;
            }
            if (sql::Number(db_->db, "PRAGMA application_id") == kApplicationId &&
                sql::Number(db_->db, "PRAGMA user_version") == kVersion && sql::HasTables(db_->db, kTables)) {
                return true;
            }
        } catch (const SqlError& error) {
            // A lock or a full disk says nothing against the content, so the file is left as it
            // is. Damage goes on to the removal below.
            if (!IsDamage(error.code)) {
                problem_ = "the library " + file_.string() + " cannot be used: " + Words(error);
                db_.reset();
                return false;
            }
        }
        // Damaged, another version's, or another program's: made anew.
        db_.reset();
        // The connection is closed by now, so the files are not removed from under it.
        rebuilt_ = true;
        RemoveDatabase(file_);
    }
    // Reached when the second round also found a file it could not take, for example because the
    // old one could not be removed.
    problem_ = "the library " + file_.string() + " cannot be made anew";
    db_.reset();
    return false;
}

// Everything kept so far is lost, and a connection pointer taken from db_ earlier is no longer
// valid. When Open fails, db_ stays null and problem_ has the reason, so a library can become
// unusable in the middle of its life.
void Library::Rebuild()
{
    db_.reset();
    RemoveDatabase(file_);
    rebuilt_ = true;
    if (!Open())
        db_.reset();
}

// True means the file was replaced, and callers then leave problem_ alone, so that words set by a
// failed Open stand. False means nothing was touched, and the caller words the problem itself.
bool Library::RebuiltAfter(int code)
{
    if (!IsDamage(code))
        return false;
    Rebuild();
    return true;
}

std::map<std::string, Library::Kept> Library::KeptBelow(const fs::path& folder)
{
    std::map<std::string, Kept> kept;
    if (!db_)
        return kept;
    // Every path that starts with the folder and a '/': from "folder/" up
    // to "folder0", '0' being the byte after '/'.
    std::string from = folder.native();
    // A root folder "/" already ends in the slash and must not get a second one.
    if (from.empty() || from.back() != '/')
        from += '/';
    std::string to = from;
    to.back() = '0';
    try {
        // For "/a/b" the range runs from "/a/b/" to "/a/b0": "/a/b/x.iso" is inside, "/a/b.iso"
        // sorts before it and "/a/bc/x.iso" after it. Comparing bytes also spares escaping the
        // wildcards that a LIKE pattern would see in a path.
        Statement select(db_->db,
                         "SELECT path, kind, size, mtime_ns, ctime_ns, entries FROM discs "
                         "WHERE path = ? OR (path >= ? AND path < ?)");
        // The folder's own path lies before the range, so it is asked for separately.
        select.Bind(1, folder.native());
        select.Bind(2, from);
        select.Bind(3, to);
        while (select.Step()) {
            kept.emplace(select.Text(0), Kept{DiscKindOfKey(select.Text(1)),
                                              Fingerprint{static_cast<uint64_t>(select.Int(2)), select.Int(3),
                                                          select.Int(4), static_cast<uint64_t>(select.Int(5))}});
        }
    } catch (const SqlError& error) {
        // Rows read before the error are dropped, so the caller does not take part of the folder
        // for all of it.
        kept.clear();
        if (!RebuiltAfter(error.code))
            problem_ = "the library cannot be read: " + Words(error);
    }
    return kept;
}

namespace {

// The disc kept at `path` in `db`, whole; nothing when none is. Throws
// SqlError (and Json's own for a value of the wrong shape) on damage.
std::optional<ShelfDisc> LoadFrom(sqlite3* db, const std::string& path)
{
    Statement select(db,
                     "SELECT id, kind, size, mtime_ns, ctime_ns, entries, sha256, volume_label, disc_folder, "
                     "file_count, program_count, error FROM discs WHERE path = ?");
    select.Bind(1, path);
    if (!select.Step())
        return std::nullopt;
    ShelfDisc disc;
    const int64_t id = select.Int(0);
    disc.path = path;
    disc.kind = DiscKindOfKey(select.Text(1));
    disc.fingerprint = Fingerprint{static_cast<uint64_t>(select.Int(2)), select.Int(3), select.Int(4),
                                   static_cast<uint64_t>(select.Int(5))};
    disc.sha256 = select.Text(6);
    disc.volumeLabel = select.Text(7);
    disc.discFolder = select.Text(8);
    disc.fileCount = static_cast<uint64_t>(select.Int(9));
    disc.programCount = static_cast<uint64_t>(select.Int(10));
    disc.error = select.Text(11);

    // ord is the place Keep gave each row, so the problems return in the order they had.
    Statement problems(db, "SELECT kind, note, file, line, name, message FROM problems WHERE disc = ? ORDER BY ord");
    problems.Bind(1, id);
    while (problems.Step()) {
        disc.problems.push_back(ShelfProblem{
            problems.Text(0), problems.Int(1) != 0, problems.Text(2),
            problems.IsNull(3) ? std::nullopt : std::optional<uint64_t>(static_cast<uint64_t>(problems.Int(3))),
            problems.OptionalText(4), problems.Text(5)});
    }

    Statement programs(db,
                       "SELECT platform, category, list, line, name, installer, kind, size, sha256, uid, version, "
                       "languages, names, target, archived FROM programs WHERE disc = ? ORDER BY ord");
    programs.Bind(1, id);
    // Belongs to this one call, so the parallel loads of LoadAll do not share it.
    texts::ParsedLists lists;
    disc.programs.reserve(disc.programCount);
    while (programs.Step()) {
        ShelfProgram program;
        program.platform = static_cast<int32_t>(programs.Int(0));
        program.category = lists.Of(programs.Text(1));
        program.list = programs.Text(2);
        program.line = static_cast<uint64_t>(programs.Int(3));
        program.name = programs.Text(4);
        program.installer = programs.OptionalText(5);
        program.kind = programs.Text(6);
        if (!programs.IsNull(7))
            program.size = static_cast<uint64_t>(programs.Int(7));
        program.sha256 = programs.Text(8);
        if (!programs.IsNull(9))
            program.uid = static_cast<uint32_t>(programs.Int(9));
        program.version = programs.Text(10);
        program.languages = lists.Of(programs.Text(11));
        program.names = texts::NamesOf(programs.Text(12));
        program.target = programs.Text(13);
        program.archived = texts::ArchivedOf(programs.Text(14));
        disc.programs.push_back(std::move(program));
    }
    return disc;
}

}  // namespace

// Nothing is returned both for a disc that was not kept and for a failed read. After damage the
// library is empty, and the other discs have to be kept again as well.
std::optional<ShelfDisc> Library::Load(const std::string& path)
{
    if (!db_)
        return std::nullopt;
    try {
        return LoadFrom(db_->db, path);
    } catch (const SqlError& error) {
        if (!RebuiltAfter(error.code))
            problem_ = "the library cannot be read: " + Words(error);
    } catch (const Json::exception&) {
        // A value of the wrong shape: what we wrote is damaged.
        Rebuild();
    }
    return std::nullopt;
}

std::vector<std::optional<ShelfDisc>> Library::LoadAll(const std::vector<std::string>& paths)
{
    std::vector<std::optional<ShelfDisc>> discs(paths.size());
    if (!db_)
        return discs;
    // Each on a reading connection of its own, several at a time: turning
    // rows back into programs is the work, and reading leaves the one that
    // writes alone.
    std::vector<int> failed(paths.size(), SQLITE_OK);
    // The answers, codes and words are sized beforehand and each task writes only at its own
    // index, so no lock is needed. problem_ and db_ are left to the loop after the tasks.
    std::vector<std::string> words(paths.size());
    base::ParallelFor(
        paths.size(),
        [&](std::size_t i) {
            // Null until opened, so the close below is harmless even when no connection was given.
            sqlite3* db = nullptr;
            try {
                const int code =
                    sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
                if (code != SQLITE_OK)
                    throw SqlError{code, db ? sqlite3_errmsg(db) : ""};
                sqlite3_busy_timeout(db, 5000);
                discs[i] = LoadFrom(db, paths[i]);
            } catch (const SqlError& error) {
                failed[i] = error.code;
                // Worded here, while the connection that owns SQLite's message is still open.
                words[i] = Words(error);
            } catch (const Json::exception&) {
                // A JSON error has no SQLite code, so it takes the one for a malformed database
                // and goes through the same test as the others.
                failed[i] = SQLITE_CORRUPT;
            }
            sqlite3_close_v2(db);
        },
        1);
    // Looked at after all tasks have ended, since Rebuild removes the file they read. One damaged
    // disc among three gives three empty answers; any other error empties just its own place. A
    // disc that is not kept has SQLITE_OK and reports no problem.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (IsDamage(failed[i])) {
            // Nothing it gave is taken: it is made anew and all is read again.
            Rebuild();
            return std::vector<std::optional<ShelfDisc>>(paths.size());
        }
        if (failed[i] != SQLITE_OK) {
            discs[i].reset();
            problem_ = "the library cannot be read: " + words[i];
        }
    }
    return discs;
}

bool Library::Keep(const ShelfDisc& disc)
{
    if (!db_)
        return false;
    try {
        // Takes the write lock at once, so waiting for another writer happens before any row is
        // changed. It stands outside the inner try because a failed BEGIN leaves nothing to roll
        // back.
        sql::Exec(db_->db, "BEGIN IMMEDIATE");
        try {
            // The path is unique, so the old row must go before the new one comes. Its problems
            // and programs go with it, as the tables have no cascade.
            DropDisc(db_->db, disc.path);

            Statement insert(
                db_->db,
                "INSERT INTO discs (path, kind, size, mtime_ns, ctime_ns, entries, sha256, volume_label, "
                "disc_folder, file_count, program_count, error) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            insert.Bind(1, disc.path);
            const char* kind = DiscKindKey(disc.kind);
            // The column is NOT NULL, so a kind without a key is kept as an empty text.
            insert.Bind(2, std::string(kind ? kind : ""));
            // SQLite's integers are signed. A value above the signed range is stored as negative
            // and cast back on loading: 2^64 - 1 is kept as -1 and returns as 2^64 - 1.
            insert.Bind(3, static_cast<int64_t>(disc.fingerprint.size));
            insert.Bind(4, disc.fingerprint.mtimeNs);
            insert.Bind(5, disc.fingerprint.ctimeNs);
            insert.Bind(6, static_cast<int64_t>(disc.fingerprint.entries));
            insert.Bind(7, disc.sha256);
            insert.Bind(8, disc.volumeLabel);
            insert.Bind(9, disc.discFolder);
            insert.Bind(10, static_cast<int64_t>(disc.fileCount));
            insert.Bind(11, static_cast<int64_t>(disc.programCount));
            insert.Bind(12, disc.error);
            insert.Run();
            // This is the discs row's id, as its INTEGER PRIMARY KEY is the rowid. The rows that
            // follow carry it in their disc column.
            const int64_t id = sqlite3_last_insert_rowid(db_->db);

            // Prepared once and run for each row. Every parameter is bound anew each time, the
            // optional ones too, so no value of the row before remains.
            Statement problem(db_->db,
                              "INSERT INTO problems (disc, ord, kind, note, file, line, name, message) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            for (std::size_t i = 0; i < disc.problems.size(); ++i) {
                const ShelfProblem& p = disc.problems[i];
                problem.Bind(1, id);
                problem.Bind(2, static_cast<int64_t>(i));
                problem.Bind(3, p.kind);
                problem.Bind(4, int64_t{p.note});
                problem.Bind(5, p.file);
                problem.BindOptional(6, p.line);
                problem.BindOptional(7, p.name);
                problem.Bind(8, p.message);
                problem.Run();
            }

            // The numbers follow the column list, and LoadFrom reads the same columns without disc
            // and ord, counting from 0. Parameter n is thus its column n - 3: platform is bound at
            // 3 and read at 0, archived at 17 and 14. A new column has to go into both lists and
            // the table.
            Statement program(db_->db,
                              "INSERT INTO programs (disc, ord, platform, category, list, line, name, installer, kind, "
                              "size, sha256, uid, version, languages, names, target, archived) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (std::size_t i = 0; i < disc.programs.size(); ++i) {
                const ShelfProgram& p = disc.programs[i];
                program.Bind(1, id);
                program.Bind(2, static_cast<int64_t>(i));
                program.Bind(3, int64_t{p.platform});
                program.Bind(4, texts::ListText(p.category));
                program.Bind(5, p.list);
                program.Bind(6, static_cast<int64_t>(p.line));
                program.Bind(7, p.name);
                program.BindOptional(8, p.installer);
                program.Bind(9, p.kind);
                program.BindOptional(10, p.size);
                program.Bind(11, p.sha256);
                program.BindOptional(12, p.uid);
                program.Bind(13, p.version);
                program.Bind(14, texts::ListText(p.languages));
                program.Bind(15, texts::NamesText(p.names));
                program.Bind(16, p.target);
                program.Bind(17, texts::ArchivedText(p.archived));
                program.Run();
            }
            // Inside the inner try, so a commit that fails is rolled back too.
            sql::Exec(db_->db, "COMMIT");
        } catch (...) {
            // Called directly, with its result ignored: SQLite may have rolled back by itself, and
            // a new error here must not replace the one being passed on. Without the rollback the
            // connection would stay in the transaction and the next BEGIN would fail.
            sqlite3_exec(db_->db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return true;
    } catch (const SqlError& error) {
        // Even when the library was made anew, the disc is not put into it: the answer is false,
        // and the caller may call Keep again.
        if (!RebuiltAfter(error.code))
            problem_ = "the library cannot keep " + disc.path + ": " + Words(error);
    }
    return false;
}

// True says that the path is not kept any more, also when it was not kept before.
bool Library::Forget(const std::string& path)
{
    if (!db_)
        return false;
    try {
        sql::Exec(db_->db, "BEGIN IMMEDIATE");
        DropDisc(db_->db, path);
        sql::Exec(db_->db, "COMMIT");
        return true;
    } catch (const SqlError& error) {
        // Comes before RebuiltAfter, which may replace the connection. After a failed BEGIN there
        // is no transaction, and the error ROLLBACK then gives is ignored.
        sqlite3_exec(db_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!RebuiltAfter(error.code))
            problem_ = "the library cannot forget " + path + ": " + Words(error);
    }
    return false;
}

}  // namespace shelf
