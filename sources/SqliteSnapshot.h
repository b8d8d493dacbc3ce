#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace zentrova {

// One row of a query on a snapshot. Texts point into SQLite's memory and are valid only
// until the callback returns: copy what you keep.
class SqliteRow {
  public:
    explicit SqliteRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    std::string_view Text(int column) const;  // "" for NULL

  private:
    sqlite3_stmt* stmt_;
};

// A browser database read through a private copy: the database and whichever of its
// -wal, -journal and -shm files exist are copied into a fresh 0700 temporary folder, and
// only the copy is opened (read-write, so SQLite replays a WAL or a hot journal into the
// copy and never into the browser's files). The copy and its folder are removed when the
// snapshot goes away, whatever happened meanwhile.
class SqliteSnapshot {
  public:
    // Nothing when the database cannot be copied or the copy is not a readable SQLite
    // database (missing, truncated, encrypted, random bytes).
    static std::unique_ptr<SqliteSnapshot> Open(const std::string& dbPath);

    ~SqliteSnapshot();
    SqliteSnapshot(const SqliteSnapshot&) = delete;
    SqliteSnapshot& operator=(const SqliteSnapshot&) = delete;

    // Runs one constant statement (never text built from outside input). `onRow` returns
    // false to stop early (STOP); that is not a failure. False when the statement cannot be
    // prepared (missing table or column) or stepping fails (corrupt pages).
    using RowFn = std::function<bool(const SqliteRow&)>;
    bool Query(const char* sql, const RowFn& onRow);

    // The first column of the first row of a constant statement as an integer; nothing
    // when the statement fails or gives no row.
    std::optional<std::int64_t> QueryInt(const char* sql);

    bool HasTable(std::string_view name);

    // The private folder (for tests: it must be gone after the snapshot).
    const std::string& Folder() const { return folder_; }

  private:
    SqliteSnapshot() = default;
    void RemoveCopy();

    std::string folder_;
    sqlite3* db_ = nullptr;
};

// Opens a snapshot of `dbPath`, runs `sql` on it and removes the copy. False on any failure.
bool ReadSqliteCopy(const std::string& dbPath, const char* sql, const SqliteSnapshot::RowFn& onRow);

}  // namespace zentrova
