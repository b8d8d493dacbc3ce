#include "HistoryDbBuilder.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zentrova::testing {

namespace stdfs = std::filesystem;

namespace {

// As observed with `.schema` on the browsers' own files.
constexpr const char* kChromiumSchema =
    "CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);"
    "CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT,url LONGVARCHAR,title "
    "LONGVARCHAR,visit_count INTEGER DEFAULT 0 NOT NULL,typed_count INTEGER DEFAULT 0 NOT "
    "NULL,last_visit_time INTEGER NOT NULL,hidden INTEGER DEFAULT 0 NOT NULL);";

constexpr const char* kFirefoxSchema =
    "CREATE TABLE moz_places (   id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, "
    "rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, "
    "typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date "
    "INTEGER , guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL, url_hash INTEGER DEFAULT 0 "
    "NOT NULL , description TEXT, preview_image_url TEXT, site_name TEXT, origin_id INTEGER "
    "REFERENCES moz_origins(id), recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency "
    "INTEGER, recalc_alt_frecency INTEGER NOT NULL DEFAULT 0);";

class Db {
  public:
    explicit Db(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
    }
    ~Db() { sqlite3_close(db_); }
    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message + " in " + sql);
        }
    }
    void InsertRows(const char* sql, const std::vector<HistoryRow>& rows) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        Exec("BEGIN");
        for (const auto& row : rows) {
            sqlite3_bind_text(stmt, 1, row.url.data(), static_cast<int>(row.url.size()),
                              SQLITE_STATIC);
            if (row.title)
                sqlite3_bind_text(stmt, 2, row.title->data(), static_cast<int>(row.title->size()),
                                  SQLITE_STATIC);
            else
                sqlite3_bind_null(stmt, 2);
            if (row.lastVisit)
                sqlite3_bind_int64(stmt, 3, *row.lastVisit);
            else
                sqlite3_bind_null(stmt, 3);
            if (sqlite3_step(stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        Exec("COMMIT");
        sqlite3_finalize(stmt);
    }

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace

HistoryScopedTmpdir::HistoryScopedTmpdir() {
    if (const char* old = getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", dir_.path().c_str(), 1);
}

HistoryScopedTmpdir::~HistoryScopedTmpdir() {
    if (old_)
        setenv("TMPDIR", old_->c_str(), 1);
    else
        unsetenv("TMPDIR");
}

std::vector<std::string> HistoryScopedTmpdir::Leftovers() const {
    // The test's own work folders may live here too.
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(dir_.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("zentrova-test-", 0) != 0) names.push_back(name);
    }
    return names;
}

void MakeChromiumHistory(const std::string& path, const std::vector<HistoryRow>& rows, int version,
                         int lastCompatible) {
    Db db(path);
    db.Exec(kChromiumSchema);
    db.Exec("INSERT INTO meta VALUES('mmap_status','-1'),('version','" + std::to_string(version) +
            "'),('last_compatible_version','" + std::to_string(lastCompatible) + "')");
    db.InsertRows(
        "INSERT INTO urls(url, title, visit_count, last_visit_time) VALUES(?1, "
        "coalesce(?2, ''), 1, coalesce(?3, 13441844037621823))",
        rows);
}

void MakeFirefoxPlaces(const std::string& path, const std::vector<HistoryRow>& rows,
                       int userVersion, bool wal) {
    Db db(path);
    if (wal) db.Exec("PRAGMA journal_mode=WAL");
    db.Exec(kFirefoxSchema);
    db.Exec("PRAGMA user_version=" + std::to_string(userVersion));
    db.InsertRows(
        "INSERT INTO moz_places(url, title, visit_count, last_visit_date) VALUES(?1, ?2, "
        "?3 IS NOT NULL, ?3)",
        rows);
}

void ExecSql(const std::string& path, const std::string& sql) {
    Db(path).Exec(sql);
}

void MakeDirs(const std::string& path) {
    stdfs::create_directories(path);
}

void WriteFile(const std::string& path, const std::string& content) {
    stdfs::create_directories(stdfs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

void CopyTree(const std::string& from, const std::string& to) {
    stdfs::copy(from, to, stdfs::copy_options::recursive);
    for (const auto& entry : stdfs::recursive_directory_iterator(to))
        stdfs::permissions(entry.path(), stdfs::perms::owner_write, stdfs::perm_options::add);
}

std::map<std::string, std::string> TreeContents(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files[stdfs::relative(entry.path(), root).string()] = ReadFile(entry.path());
    }
    return files;
}

std::string CopyFixtureHome(const std::string& into) {
    const std::string home = into + "/home";
    CopyTree(std::string(ZENTROVA_SHARED_DIR) + "/fixtures/browsers-a/home", home);
    return home;
}

}  // namespace zentrova::testing
