#include <gtest/gtest.h>

#include <filesystem>

#include "SimpleCacheEntry.h"
#include "common/TempDir.h"
#include "support/CacheTestFiles.h"

namespace zentrova {
namespace {

namespace fsys = std::filesystem;

bool Parse(std::string_view bytes, CacheEntry& entry) {
    MemoryByteSource source(bytes);
    return ParseSimpleCacheEntry(source, entry);
}

TEST(SimpleCacheEntry, ReadsEveryEntryOfTheFixtureAsTheManifestListsIt) {
    const fsys::path dir = fsys::path(ZENTROVA_SHARED_DIR) /
                           "fixtures/browsers-a/home/.cache/chromium/Default/Cache/Cache_Data";
    const auto listed = testing::ManifestCache(".cache/chromium/Default/Cache/Cache_Data");
    ASSERT_EQ(listed.size(), 13u);
    for (const auto& m : listed) {
        SCOPED_TRACE(m.file);
        const std::string bytes = testing::ReadFile(dir / m.file);
        CacheEntry entry;
        ASSERT_TRUE(Parse(bytes, entry));
        EXPECT_EQ(entry.url, m.url);
        EXPECT_EQ(entry.contentType, m.contentType);
        EXPECT_EQ(entry.contentEncoding, m.gzip ? "gzip" : "");
        EXPECT_EQ(entry.bodyLength, m.bodySize);
        if (m.gzip) {
            ASSERT_LT(entry.bodyOffset + 2, bytes.size());
            EXPECT_EQ(bytes.substr(entry.bodyOffset, 2), "\x1f\x8b");
        }
    }
}

TEST(SimpleCacheEntry, KeyToUrl) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"1/0/_dk_http://127.0.0.1 http://127.0.0.1 http://127.0.0.1:8000/a.html",
         "http://127.0.0.1:8000/a.html"},
        {"1/0/_dk_s_http://a.test http://b.test/x?q=1 2", "2"},
        {"_dk_http://a http://a http://a/search?q=blood+moon", "http://a/search?q=blood+moon"},
        {"12/3/4/http://bare.example/page", "http://bare.example/page"},
        {"http://bare.example/page", "http://bare.example/page"},
        {"1/x/http://a", "x/http://a"},
        {"1/0/_dk_nospace", "nospace"},
        {"", ""},
    };
    for (const auto& [key, url] : cases) EXPECT_EQ(SimpleCacheKeyToUrl(key), url) << key;
}

TEST(SimpleCacheEntry, BuiltEntryWithAndWithoutKeyHash) {
    for (bool sha : {true, false}) {
        const std::string file = testing::SimpleCacheFile(
            "1/0/_dk_http://h http://h http://h/p.html", "<title>T</title>",
            {"HTTP/1.1 200 OK", "content-type: text/html", "Content-Encoding: br"}, sha);
        CacheEntry entry;
        ASSERT_TRUE(Parse(file, entry)) << sha;
        EXPECT_EQ(entry.url, "http://h/p.html");
        EXPECT_EQ(entry.contentType, "text/html");
        EXPECT_EQ(entry.contentEncoding, "br");
        EXPECT_EQ(file.substr(entry.bodyOffset, entry.bodyLength), "<title>T</title>");
    }
}

TEST(SimpleCacheEntry, EntryWithoutHeadersStillGivesItsAddress) {
    const std::string file = testing::SimpleCacheFile("http://h/x", "body", {});
    CacheEntry entry;
    ASSERT_TRUE(Parse(file, entry));
    EXPECT_EQ(entry.url, "http://h/x");
    EXPECT_EQ(entry.contentType, "");
}

std::string WithLe32(std::string bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return bytes;
}

TEST(SimpleCacheEntry, BrokenFilesAreNoEntry) {
    const std::string good =
        testing::SimpleCacheFile("1/0/_dk_a a http://a/", "<html>body</html>", {"HTTP/1.1 200 OK"});
    const std::size_t n = good.size();
    std::string badInitial = good;
    badInitial[0] ^= 1;
    std::string badFinal = good;
    badFinal[n - 24] ^= 1;
    std::string random(300, '\0');
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>(i * 131 + 7);

    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 24)},
        {"cut in the middle", good.substr(0, n / 2)},
        {"last byte missing", good.substr(0, n - 1)},
        {"first bytes missing", good.substr(8)},
        {"key longer than the file", WithLe32(good, 12, 0xfffffff0u)},
        {"key runs into stream 0", WithLe32(good, 12, static_cast<std::uint32_t>(n - 60))},
        {"stream 0 larger than the file", WithLe32(good, n - 8, 0x7ffffff0u)},
        {"negative stream 0 size", WithLe32(good, n - 8, 0xffffff00u)},
        {"bad initial magic", badInitial},
        {"bad final magic", badFinal},
        {"random bytes", random},
    };
    for (const auto& [what, bytes] : cases) {
        CacheEntry entry;
        EXPECT_FALSE(Parse(bytes, entry)) << what;
    }
}

}  // namespace
}  // namespace zentrova
