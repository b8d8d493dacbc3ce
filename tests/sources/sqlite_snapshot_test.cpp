#include "SqliteSnapshot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "support/HistoryDbBuilder.h"

namespace zentrova {
namespace {

using namespace zentrova::testing;

const char* kPlacesQuery =
    "SELECT url, title FROM moz_places WHERE last_visit_date IS NOT NULL ORDER BY id";

std::vector<std::string> ReadUrls(SqliteSnapshot& snapshot, const char* sql, bool* ok = nullptr) {
    std::vector<std::string> urls;
    const bool result = snapshot.Query(sql, [&](const SqliteRow& row) {
        urls.emplace_back(row.Text(0));
        return true;
    });
    if (ok) *ok = result;
    return urls;
}

TEST(SqliteSnapshot, ReadsWalOnlyRowsAndChangesNothing) {
    HistoryScopedTmpdir tmp;
    TempDir work;
    const std::string home = CopyFixtureHome(work.path());
    const std::string profile = home + "/.mozilla/firefox/ceacregq.default-esr";
    const auto before = TreeContents(profile);

    std::string folder;
    {
        auto snapshot = SqliteSnapshot::Open(profile + "/places.sqlite");
        ASSERT_TRUE(snapshot);
        folder = snapshot->Folder();
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_EQ((std::filesystem::status(folder).permissions() & std::filesystem::perms::all),
                  std::filesystem::perms::owner_all);
        bool ok = false;
        const auto urls = ReadUrls(*snapshot, kPlacesQuery, &ok);
        EXPECT_TRUE(ok);
        ASSERT_EQ(urls.size(), 13u);
        EXPECT_EQ(urls.back(), "http://127.0.0.1:8000/late/blood-moon-timelapse.html");
        EXPECT_EQ(snapshot->QueryInt("PRAGMA user_version"), 86);
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(tmp.Leftovers().empty());
    EXPECT_EQ(TreeContents(profile), before);
}

TEST(SqliteSnapshot, StopAfterFirstRowStillRemovesTheCopy) {
    HistoryScopedTmpdir tmp;
    TempDir work;
    const std::string home = CopyFixtureHome(work.path());
    int rows = 0;
    EXPECT_TRUE(ReadSqliteCopy(home + "/.config/chromium/Default/History",
                               "SELECT url FROM urls ORDER BY id", [&](const SqliteRow&) {
                                   ++rows;
                                   return false;
                               }));
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(tmp.Leftovers().empty());
}

TEST(SqliteSnapshot, UnreadableDatabasesGiveNothingAndLeaveNothing) {
    HistoryScopedTmpdir tmp;
    TempDir work;
    const std::string good = work / "good.sqlite";
    std::vector<HistoryRow> rows;
    for (int i = 0; i < 5000; ++i) rows.push_back({"http://example.test/" + std::to_string(i)});
    MakeChromiumHistory(good, rows);
    const std::string full = ReadFile(good);

    std::string random(8192, '\0');
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>(i * 131 + 7);
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"random bytes", random},
        {"encrypted-looking header", "SQLite format 3" + random},
        {"truncated header", full.substr(0, 60)},
        {"truncated body", full.substr(0, full.size() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = work / "broken.sqlite";
        WriteFile(path, c.content);
        bool ok = true;
        if (auto snapshot = SqliteSnapshot::Open(path)) {
            ReadUrls(*snapshot, "SELECT url FROM urls ORDER BY id", &ok);
        } else {
            ok = false;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(ReadFile(path), c.content);
        EXPECT_TRUE(tmp.Leftovers().empty());
    }
    EXPECT_FALSE(SqliteSnapshot::Open(work / "missing.sqlite"));
    EXPECT_TRUE(tmp.Leftovers().empty());
}

TEST(SqliteSnapshot, MissingTableFailsTheQueryOnly) {
    HistoryScopedTmpdir tmp;
    TempDir work;
    const std::string path = work / "History";
    MakeChromiumHistory(path, {{"http://a.test/"}});
    auto snapshot = SqliteSnapshot::Open(path);
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(snapshot->HasTable("moz_places"));
    EXPECT_TRUE(snapshot->HasTable("urls"));
    bool ok = true;
    ReadUrls(*snapshot, kPlacesQuery, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadUrls(*snapshot, "SELECT url FROM urls").size(), 1u);
}

// Another process (as the browser) holds an exclusive lock in the middle of a write that
// has already spilled pages into the file: the copy shows the committed rows at once.
TEST(SqliteSnapshot, ExclusivelyLockedDatabaseIsReadAsLastCommitted) {
    HistoryScopedTmpdir tmp;
    TempDir work;
    const std::string path = work / "History";
    std::vector<HistoryRow> rows;
    for (int i = 0; i < 200; ++i) rows.push_back({"http://committed.test/" + std::to_string(i)});
    MakeChromiumHistory(path, rows);

    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA cache_size=1; BEGIN EXCLUSIVE;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000)"
                     "INSERT INTO urls(url, title, last_visit_time) "
                     "SELECT 'http://uncommitted.test/' || i, 'x', 1 FROM n;",
                     nullptr, nullptr, nullptr);
        char byte = 1;
        (void)!write(ready[1], &byte, 1);
        (void)!read(release[0], &byte, 1);
        _exit(0);  // never commits
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_GT(std::filesystem::file_size(path + "-journal"), 0u);
    const auto beforeDb = ReadFile(path);
    const auto beforeJournal = ReadFile(path + "-journal");

    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> urls;
    bool ok = false;
    if (auto snapshot = SqliteSnapshot::Open(path)) {
        urls = ReadUrls(*snapshot, "SELECT url FROM urls ORDER BY id", &ok);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;

    (void)!write(release[1], &byte, 1);
    int status = 0;
    waitpid(child, &status, 0);

    EXPECT_TRUE(ok);
    ASSERT_EQ(urls.size(), 200u);
    EXPECT_EQ(urls.back(), "http://committed.test/199");
    EXPECT_LT(elapsed, std::chrono::seconds(5));  // no busy wait on the browser's lock
    EXPECT_EQ(ReadFile(path), beforeDb);
    EXPECT_EQ(ReadFile(path + "-journal"), beforeJournal);
    EXPECT_TRUE(tmp.Leftovers().empty());
}

}  // namespace
}  // namespace zentrova
