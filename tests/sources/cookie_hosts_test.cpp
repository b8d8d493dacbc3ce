#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "CookieHosts.h"
#include "common/TempDir.h"
#include "support/CacheTestFiles.h"

namespace zentrova {
namespace {

namespace fsys = std::filesystem;

void MakeDb(const fsys::path& path, const std::string& sql) {
    fsys::create_directories(path.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

std::vector<std::string> Hosts(const std::vector<CookieHost>& hosts) {
    std::vector<std::string> names;
    for (const CookieHost& h : hosts) names.push_back(h.host);
    return names;
}

TEST(CookieHosts, FixtureProfiles) {
    testing::TempDir tmp;
    const fsys::path home = testing::CopyFixtureHome(tmp.path());
    const auto profiles = testing::FixtureProfiles(home);
    const std::vector<std::string> both{"127.0.0.1", "localhost"};
    EXPECT_EQ(Hosts(ReadCookieHosts(profiles[0])), both);  // Firefox, rows in the -wal file
    EXPECT_EQ(Hosts(ReadCookieHosts(profiles[1])), both);  // Chromium Default
    EXPECT_TRUE(ReadCookieHosts(profiles[2]).empty());     // Profile 1: an empty table
}

TEST(CookieHosts, DistinctHostsOfBothChromiumDatabasesWithoutLeadingDot) {
    testing::TempDir tmp;
    const fsys::path dir = tmp.path() / "Default";
    const std::string table = "CREATE TABLE cookies(host_key TEXT, name TEXT, path TEXT);";
    MakeDb(dir / "Cookies", table +
                                "INSERT INTO cookies VALUES('.example.com','a','/'),"
                                "('example.com','b','/'),('b.test','c','/'),('','d','/'),"
                                "('.','e','/');");
    MakeDb(dir / "Network/Cookies",
           table + "INSERT INTO cookies VALUES('a.test','a','/'),('.b.test','b','/');");
    const BrowserProfile profile{BrowserFamily::Chromium, "chromium", "Default", dir.string(), {}};

    const auto hosts = ReadCookieHosts(profile);
    EXPECT_EQ(Hosts(hosts), (std::vector<std::string>{"a.test", "b.test", "example.com"}));
    ASSERT_EQ(hosts.size(), 3u);
    EXPECT_EQ(hosts[0].database, (dir / "Network/Cookies").string());
    EXPECT_EQ(hosts[1].database, (dir / "Cookies").string());
}

TEST(CookieHosts, UnreadableDatabaseGivesNoHost) {
    testing::TempDir tmp;
    testing::WriteFile(tmp.path() / "cookies.sqlite", std::string(2048, 'r'));
    MakeDb(tmp.path() / "other/cookies.sqlite", "CREATE TABLE unrelated(x);");
    for (const fsys::path& dir : {tmp.path(), tmp.path() / "other", tmp.path() / "missing"}) {
        const BrowserProfile profile{BrowserFamily::Firefox, "firefox", "p", dir.string(), {}};
        EXPECT_TRUE(ReadCookieHosts(profile).empty()) << dir;
    }
}

TEST(CookieHosts, AddressAndPreviewTarget) {
    EXPECT_EQ(CookieUrl("ann", "example.com"), "Cookie:ann@example.com/");
    EXPECT_EQ(CookiePreviewTarget("example.com"), "http://example.com/");
}

TEST(CookieHosts, UserIsTheOwnerOfTheHomeFolder) {
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    testing::TempDir tmp;
    EXPECT_EQ(CookieUserName(tmp.path().string()), me->pw_name);
    EXPECT_EQ(CookieUserName((tmp.path() / "missing").string()), me->pw_name);
    EXPECT_EQ(CookieUserName("/"), ::getpwuid(0)->pw_name);
}

}  // namespace
}  // namespace zentrova
