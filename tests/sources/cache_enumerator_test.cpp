#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "CacheEnumerator.h"
#include "PageTitle.h"
#include "common/TempDir.h"
#include "support/CacheTestFiles.h"

namespace zentrova {
namespace {

namespace fsys = std::filesystem;

struct Seen {
    std::string url;
    std::uint32_t type;
    std::string localFile;
    std::string previewTarget;
    std::string title;
};

std::vector<Seen> Enumerate(CacheEntrySource& source, std::string_view pattern) {
    std::vector<Seen> seen;
    source.Open(pattern);
    CacheEntry entry;
    while (source.Next(entry)) {
        std::string title;
        if (IsPage(entry.url, entry.contentType)) title = TidyTitle(GetPageTitle(entry));
        seen.push_back({entry.url, entry.type, entry.localFile, entry.previewTarget, title});
    }
    return seen;
}

std::vector<std::string> Urls(const std::vector<Seen>& seen) {
    std::vector<std::string> urls;
    for (const Seen& s : seen) urls.push_back(s.url);
    return urls;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

CacheEnumerator::ProfileLister Fixed(std::vector<BrowserProfile> profiles) {
    return [profiles] { return profiles; };
}

class FixtureCache : public ::testing::Test {
  protected:
    void SetUp() override { home_ = testing::CopyFixtureHome(tmp_.path()); }
    testing::TempDir tmp_;
    fsys::path home_;
};

TEST_F(FixtureCache, EveryEntryInProfileThenFileNameOrderThenCookieHosts) {
    CacheEnumerator enumerator(Fixed(testing::FixtureProfiles(home_)), "tester");
    const std::vector<Seen> seen = Enumerate(enumerator, "http");

    std::vector<Seen> expected;
    auto addCache = [&](const std::string& rel) {
        auto listed = testing::ManifestCache(rel);
        std::sort(listed.begin(), listed.end(),
                  [](const auto& a, const auto& b) { return a.file < b.file; });
        for (const auto& m : listed)
            expected.push_back(
                {m.url, NORMAL_CACHE_ENTRY, (home_ / rel / m.file).string(), "", Lower(m.title)});
    };
    auto addCookie = [&](const std::string& host, const std::string& db) {
        expected.push_back({"Cookie:tester@" + host + "/", NORMAL_CACHE_ENTRY | COOKIE_CACHE_ENTRY,
                            (home_ / db).string(), "http://" + host + "/", ""});
    };
    addCache(".cache/mozilla/firefox/ceacregq.default-esr/cache2/entries");
    addCookie("127.0.0.1", ".mozilla/firefox/ceacregq.default-esr/cookies.sqlite");
    addCookie("localhost", ".mozilla/firefox/ceacregq.default-esr/cookies.sqlite");
    addCache(".cache/chromium/Default/Cache/Cache_Data");
    addCookie("127.0.0.1", ".config/chromium/Default/Cookies");
    addCookie("localhost", ".config/chromium/Default/Cookies");
    addCache(".cache/chromium/Profile 1/Cache/Cache_Data");

    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(expected[i].url);
        EXPECT_EQ(seen[i].url, expected[i].url);
        EXPECT_EQ(seen[i].type, expected[i].type);
        EXPECT_EQ(seen[i].localFile, expected[i].localFile);
        EXPECT_EQ(seen[i].previewTarget, expected[i].previewTarget);
        EXPECT_EQ(seen[i].title, expected[i].title);
    }
    // A second enumeration of an unchanged cache sees the same entries in the same order.
    EXPECT_EQ(Urls(Enumerate(enumerator, "http")), Urls(seen));
}

TEST_F(FixtureCache, PatternIsAnAddressPrefixWithoutRegardToCase) {
    CacheEnumerator enumerator(Fixed(testing::FixtureProfiles(home_)), "tester");
    const std::size_t all = Enumerate(enumerator, "").size();
    EXPECT_EQ(all, 13u + 13u + 2u + 4u);
    EXPECT_EQ(Enumerate(enumerator, "HTTP").size(), all);
    EXPECT_EQ(Enumerate(enumerator, "http://localhost").size(), 2u + 2u + 4u);
    // Cookie entries are selected by every pattern.
    const auto https = Enumerate(enumerator, "https");
    ASSERT_EQ(https.size(), 4u);
    for (const Seen& s : https) EXPECT_TRUE(s.type & COOKIE_CACHE_ENTRY);
}

TEST(CacheEnumerator, BrokenAndForeignFilesArePassedOver) {
    testing::TempDir tmp;
    const fsys::path dir = tmp.path() / "Cache_Data";
    const std::string good = testing::SimpleCacheFile("1/0/_dk_a a http://a/1", "x", {});
    testing::WriteFile(dir / "0000000000000001_0", good);
    testing::WriteFile(dir / "0000000000000002_0", "");
    testing::WriteFile(dir / "0000000000000003_0", good.substr(0, good.size() - 5));
    testing::WriteFile(dir / "0000000000000004_0", std::string(4096, '\x7f'));
    testing::WriteFile(dir / "0000000000000005_1", good);  // another stream, not an entry
    testing::WriteFile(dir / "index", good);
    fsys::create_directories(dir / "0000000000000006_0");
    fsys::create_symlink(dir / "0000000000000001_0", dir / "0000000000000007_0");
    testing::WriteFile(dir / "0000000000000008_0",
                       testing::SimpleCacheFile("1/0/_dk_a a http://a/8", "y", {}));
    testing::WriteFile(dir / "0000000000000009_0",
                       testing::SimpleCacheFile("chrome://settings/", "z", {}));

    BrowserProfile profile{BrowserFamily::Chromium,
                           "chromium",
                           "P",
                           (tmp.path() / "none").string(),
                           {(tmp.path() / "missing").string(), dir.string()}};
    CacheEnumerator enumerator(Fixed({profile}), "u");
    EXPECT_EQ(Urls(Enumerate(enumerator, "http")),
              (std::vector<std::string>{"http://a/1", "http://a/8"}));
}

TEST(CacheEnumerator, EntryThatVanishesIsPassedOver) {
    testing::TempDir tmp;
    const fsys::path dir = tmp.path() / "cache2";
    for (int i = 1; i <= 4; ++i)
        testing::WriteFile(dir / "entries" / ("E" + std::to_string(i)),
                           testing::FirefoxEntryFile(":http://h/" + std::to_string(i), "b", ""));
    BrowserProfile profile{
        BrowserFamily::Firefox, "firefox", "p", (tmp.path() / "p").string(), {dir.string()}};
    CacheEnumerator enumerator(Fixed({profile}), "u");
    ASSERT_EQ(Enumerate(enumerator, "http").size(), 4u);  // the count pass

    // Gone between the passes, and gone while the scan pass runs.
    fsys::remove(dir / "entries/E2");
    enumerator.Open("http");
    CacheEntry entry;
    std::vector<std::string> urls;
    while (enumerator.Next(entry)) {
        urls.push_back(entry.url);
        if (urls.size() == 1) fsys::remove(dir / "entries/E3");
    }
    EXPECT_EQ(urls, (std::vector<std::string>{"http://h/1", "http://h/4"}));
}

TEST(CacheEnumerator, ProfileWithoutCacheOrCookiesGivesNothing) {
    testing::TempDir tmp;
    BrowserProfile profile{BrowserFamily::Chromium,
                           "chromium",
                           "P",
                           tmp.path().string(),
                           {(tmp.path() / "nope").string()}};
    testing::WriteFile(tmp.path() / "Cookies", "not a database");
    CacheEnumerator enumerator(Fixed({profile, profile}), "u");
    EXPECT_TRUE(Enumerate(enumerator, "").empty());
}

TEST(FileByteSource, ServesTheSameBytesAsTheFileWhereverAsked) {
    testing::TempDir tmp;
    std::mt19937 random(7);
    for (std::size_t size :
         {std::size_t{0}, std::size_t{100}, FileByteSource::kTailWindow,
          FileByteSource::kTailWindow + FileByteSource::kHeadWindow + 1000, std::size_t{200000}}) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        testing::WriteFile(tmp.path() / "f", bytes);
        const int dirFd = ::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY);
        FileByteSource file;
        ASSERT_TRUE(file.Open(dirFd, "f"));
        ::close(dirFd);
        MemoryByteSource memory(bytes);
        ASSERT_EQ(file.Size(), size);
        for (int i = 0; i < 300; ++i) {
            const std::uint64_t offset = size ? random() % (size + 10) : random() % 10;
            const std::size_t count = random() % 30000;
            const std::string fromFile(file.Read(offset, count));
            EXPECT_EQ(fromFile, memory.Read(offset, count))
                << size << " " << offset << " " << count;
        }
    }
}

}  // namespace
}  // namespace zentrova
