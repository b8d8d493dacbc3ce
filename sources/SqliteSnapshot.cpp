#include "SqliteSnapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "FileServices.h"

namespace zentrova {

namespace {

// The companions SQLite keeps beside a database; each is copied when it exists.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-journal", "-shm"};
constexpr const char* kCopyName = "db";

std::string TempBase() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && tmp[0] == '/') return tmp;
    return "/tmp";
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies until the end of the source as it is now: a file that grows meanwhile (a WAL the
// browser appends to) is copied as far as it reached. SQLite ignores a torn last frame.
bool CopyContents(int from, int to) {
    for (;;) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
            errno == EBADF || errno == EPERM)
            break;
        return false;
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(n))) return false;
    }
}

enum class CopyResult { Copied, Missing, Failed };

CopyResult CopyFile(const std::string& from, const std::string& to) {
    auto source = fs::ReadOnlyFile::Open(from);
    if (!source) {
        struct stat st;
        if (::lstat(from.c_str(), &st) != 0 && errno == ENOENT) return CopyResult::Missing;
        return CopyResult::Failed;
    }
    Fd target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (target.get() < 0) return CopyResult::Failed;
    return CopyContents(source->Fd(), target.get()) ? CopyResult::Copied : CopyResult::Failed;
}

void RemoveFolder(const std::string& folder) {
    Fd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dirFd.get() >= 0) {
        // SQLite may have made files of its own beside the copy (-wal, -shm): remove all.
        std::vector<std::string> names;
        if (DIR* dir = ::fdopendir(::dup(dirFd.get()))) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(dir);
        }
        for (const auto& name : names) ::unlinkat(dirFd.get(), name.c_str(), 0);
    }
    ::rmdir(folder.c_str());
}

class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

bool SqliteRow::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t SqliteRow::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string_view SqliteRow::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::unique_ptr<SqliteSnapshot> SqliteSnapshot::Open(const std::string& dbPath) {
    std::string folder = TempBase() + "/zentrova-db-XXXXXX";
    if (!::mkdtemp(folder.data())) return nullptr;  // mkdtemp makes it 0700

    std::unique_ptr<SqliteSnapshot> snapshot(new SqliteSnapshot());
    snapshot->folder_ = folder;  // from here on the destructor removes the folder

    const std::string copy = folder + "/" + kCopyName;
    if (CopyFile(dbPath, copy) != CopyResult::Copied) return nullptr;
    for (const char* suffix : kCompanionSuffixes) {
        // A companion that exists but cannot be copied would give a wrong picture (a hot
        // journal left out shows half-written pages), so that fails the whole read.
        if (CopyFile(dbPath + suffix, copy + suffix) == CopyResult::Failed) return nullptr;
    }

    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    if (sqlite3_open_v2(copy.c_str(), &snapshot->db_, flags, nullptr) != SQLITE_OK) {
        return nullptr;
    }
    sqlite3* db = snapshot->db_;
    // The copy is thrown away: no checkpoint at close, and nothing in a crafted database
    // (triggers, functions in views) may run on our side.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // Map the copy instead of reading it page by page.
    sqlite3_exec(db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);

    // Reading the schema is the first real read: it fails on random bytes, an encrypted
    // file or a cut-off header.
    if (!snapshot->QueryInt("SELECT count(*) FROM sqlite_schema")) return nullptr;
    return snapshot;
}

SqliteSnapshot::~SqliteSnapshot() {
    RemoveCopy();
}

void SqliteSnapshot::RemoveCopy() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    if (!folder_.empty()) {
        RemoveFolder(folder_);
        folder_.clear();
    }
}

bool SqliteSnapshot::Query(const char* sql, const RowFn& onRow) {
    if (!db_) return false;
    Statement stmt(db_, sql);
    if (!stmt.get()) return false;
    for (;;) {
        const int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE) return true;
        if (rc != SQLITE_ROW) return false;
        if (!onRow(SqliteRow(stmt.get()))) return true;
    }
}

std::optional<std::int64_t> SqliteSnapshot::QueryInt(const char* sql) {
    std::optional<std::int64_t> value;
    const bool ok = Query(sql, [&](const SqliteRow& row) {
        value = row.Int(0);
        return false;
    });
    if (!ok) return std::nullopt;
    return value;
}

bool SqliteSnapshot::HasTable(std::string_view name) {
    if (!db_) return false;
    Statement stmt(db_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    if (!stmt.get()) return false;
    if (sqlite3_bind_text(stmt.get(), 1, name.data(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        return false;
    return sqlite3_step(stmt.get()) == SQLITE_ROW;
}

bool ReadSqliteCopy(const std::string& dbPath, const char* sql,
                    const SqliteSnapshot::RowFn& onRow) {
    auto snapshot = SqliteSnapshot::Open(dbPath);
    return snapshot && snapshot->Query(sql, onRow);
}

}  // namespace zentrova
