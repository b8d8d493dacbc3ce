#include <gtest/gtest.h>

#include <filesystem>

#include "FirefoxCacheEntry.h"
#include "common/TempDir.h"
#include "support/CacheTestFiles.h"

namespace zentrova {
namespace {

namespace fsys = std::filesystem;

bool Parse(std::string_view bytes, CacheEntry& entry) {
    MemoryByteSource source(bytes);
    return ParseFirefoxCacheEntry(source, entry);
}

constexpr std::string_view kHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 5\r\n";

TEST(FirefoxCacheEntry, ReadsEveryEntryOfTheFixtureAsTheManifestListsIt) {
    const std::string rel = ".cache/mozilla/firefox/ceacregq.default-esr/cache2/entries";
    const fsys::path dir = fsys::path(ZENTROVA_SHARED_DIR) / "fixtures/browsers-a/home" / rel;
    const auto listed = testing::ManifestCache(rel);
    ASSERT_EQ(listed.size(), 13u);
    for (const auto& m : listed) {
        SCOPED_TRACE(m.file);
        const std::string bytes = testing::ReadFile(dir / m.file);
        CacheEntry entry;
        ASSERT_TRUE(Parse(bytes, entry));
        EXPECT_EQ(entry.url, m.url);
        EXPECT_EQ(entry.contentType, m.contentType);
        EXPECT_EQ(entry.contentEncoding, m.gzip ? "gzip" : "");
        EXPECT_EQ(entry.bodyOffset, 0u);
        EXPECT_EQ(entry.bodyLength, m.bodySize);
    }
}

TEST(FirefoxCacheEntry, KeyToUrl) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"O^partitionKey=%28http%2C127.0.0.1%29,:http://127.0.0.1:8000/index.html",
         "http://127.0.0.1:8000/index.html"},
        {"a,:http://x/y?q=a,:b", "http://x/y?q=a,:b"},
        {":https://x/", "https://x/"},
        {"a,~1234,:http://x/", "http://x/"},
        {"no tag at all", "no tag at all"},
    };
    for (const auto& [key, url] : cases) EXPECT_EQ(FirefoxKeyToUrl(key), url) << key;
}

TEST(FirefoxCacheEntry, BodyBeforeMetadataAndHeadersFromTheResponseHead) {
    const std::string file = testing::FirefoxEntryFile(
        ":http://h/p", "hello",
        "HTTP/1.1 200 OK\r\ncontent-encoding:  gzip \r\nContent-Type: text/html\r\n");
    CacheEntry entry;
    ASSERT_TRUE(Parse(file, entry));
    EXPECT_EQ(entry.url, "http://h/p");
    EXPECT_EQ(entry.contentType, "text/html");
    EXPECT_EQ(entry.contentEncoding, "gzip");
    EXPECT_EQ(file.substr(entry.bodyOffset, entry.bodyLength), "hello");
}

TEST(FirefoxCacheEntry, BodyLongerThanOneChunkHasChunkHashesBeforeTheHeader) {
    const std::string body(262144 * 2 + 10, 'b');
    const std::string file = testing::FirefoxEntryFile("a,:http://big/", body, kHead);
    CacheEntry entry;
    ASSERT_TRUE(Parse(file, entry));
    EXPECT_EQ(entry.url, "http://big/");
    EXPECT_EQ(entry.bodyLength, body.size());
    EXPECT_EQ(entry.contentType, "text/html; charset=utf-8");
}

TEST(FirefoxCacheEntry, AltDataEndsTheBodyAtItsOffset) {
    const std::string file = testing::FirefoxEntryFile(
        ":http://h/", "<html>BYTECODE", kHead, {{"alt-data", "1;6,javascript/moz-bytecode"}});
    CacheEntry entry;
    ASSERT_TRUE(Parse(file, entry));
    EXPECT_EQ(entry.bodyLength, 6u);
}

std::string WithBe32(std::string bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * (3 - i))) & 0xff);
    return bytes;
}

TEST(FirefoxCacheEntry, BrokenFilesAreNoEntry) {
    const std::string good = testing::FirefoxEntryFile(":http://h/", "<html>x</html>", kHead);
    const std::size_t n = good.size();
    const std::size_t keySizeAt = 14 + 4 + 2 + 24;  // body, hash, one chunk hash, 6 fields
    std::string random(500, '\0');
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>(i * 97 + 3);

    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"three bytes", "abc"},
        {"offset past the end", WithBe32(good, n - 4, static_cast<std::uint32_t>(n + 10))},
        {"offset into the trailer", WithBe32(good, n - 4, static_cast<std::uint32_t>(n - 6))},
        {"huge offset", WithBe32(good, n - 4, 0xffffffffu)},
        {"key size past the end", WithBe32(good, keySizeAt, 0x7fffffffu)},
        {"cut before the trailer", good.substr(0, n - 8)},
        {"random bytes", random},
    };
    for (const auto& [what, bytes] : cases) {
        CacheEntry entry;
        EXPECT_FALSE(Parse(bytes, entry)) << what;
    }
}

}  // namespace
}  // namespace zentrova
