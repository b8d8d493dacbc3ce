#include <gtest/gtest.h>

#include <string>

#include "BodyDecoder.h"
#include "PageTitle.h"
#include "support/CacheTestFiles.h"

namespace zentrova {
namespace {

std::string TitleOf(std::string_view body, std::string_view encoding = "") {
    MemoryByteSource source(body);
    return GetPageTitle(source, 0, body.size(), encoding);
}

// Feeds a text in blocks of `size` bytes.
std::string FindInBlocks(std::string_view text, std::size_t size) {
    TitleFinder finder;
    for (std::size_t at = 0; at < text.size(); at += size)
        if (!finder.Feed(text.substr(at, size))) break;
    return finder.Title();
}

TEST(PageTitle, FirstOpenAndFirstCloseTag) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"<html><head><title>Home Cooking</title></head>", "home cooking"},
        {"<TITLE>ROULETTE TABLES</TITLE>", "roulette tables"},
        {"<TiTlE>a</tItLe><title>b</title>", "a"},
        {"<title></title>", ""},
        {"<title>no close", ""},
        {"no open</title>", ""},
        {"</title><title>close first</title>", ""},
        {"<title id=x>attributes</title>", ""},
        {"", ""},
    };
    for (const auto& [body, title] : cases) {
        EXPECT_EQ(TitleOf(body), title) << body;
        for (std::size_t size : {1u, 2u, 3u, 7u, 8u, 9u})
            EXPECT_EQ(FindInBlocks(body, size), title);
    }
}

TEST(PageTitle, NulBytesAreOrdinaryCharacters) {
    const std::string body("<title>a\0b</title>", 18);
    EXPECT_EQ(TitleOf(body), std::string("a\0b", 3));
}

TEST(PageTitle, TagsFarApartAndFarIntoTheBody) {
    // The title after 27 KB of style, and tags 23 KB apart, as real pages have them.
    const std::string late =
        "<style>" + std::string(27 * 1024, 's') + "</style><title>Late</title>";
    EXPECT_EQ(TitleOf(late), "late");
    const std::string apart = "<title>Blood Moon" + std::string(23 * 1024, '\n') + "Photos</title>";
    EXPECT_EQ(TidyTitle(TitleOf(apart)), "blood moon photos");
    // Each tag straddling the 20,480-byte block boundary.
    for (std::size_t shift = 1; shift < 9; ++shift) {
        const std::string body = std::string(kTitleBlockSize - shift, ' ') + "<title>X" +
                                 std::string(kTitleBlockSize - 8, 'y') + "</title>";
        EXPECT_EQ(TitleOf(body).size(), kTitleBlockSize - 7) << shift;
    }
}

TEST(PageTitle, DecodesStoredCodings) {
    const std::string page = "<html><head><style>" + std::string(30000, 'q') +
                             "</style><Title>Poker &amp; Blackjack</Title></head></html>";
    EXPECT_EQ(TitleOf(testing::Gzip(page), "gzip"), "poker &amp; blackjack");
    EXPECT_EQ(TitleOf(testing::Gzip(page), "x-gzip"), "poker &amp; blackjack");
    EXPECT_EQ(TitleOf(testing::Deflate(page, false), "deflate"), "poker &amp; blackjack");
    EXPECT_EQ(TitleOf(testing::Deflate(page, true), "deflate"), "poker &amp; blackjack");
    EXPECT_EQ(TitleOf(testing::Gzip(page) + testing::Gzip("<title>2nd</title>"), "gzip"),
              "poker &amp; blackjack");
    EXPECT_EQ(TitleOf(testing::BrotliPokerPage(), "br"), "brotli poker night");
    EXPECT_EQ(TitleOf(page, "identity"), "poker &amp; blackjack");
    // A coding we cannot undo gives no title rather than one read from coded bytes.
    EXPECT_EQ(TitleOf(page, "zstd"), "");
    EXPECT_EQ(TitleOf(page, "gzip, br"), "");
}

TEST(PageTitle, GzipSplitAcrossManyMembers) {
    std::string body;
    for (std::string_view piece : {"<html><ti", "tle>Split ", "Title</ti", "tle>"})
        body += testing::Gzip(piece);
    EXPECT_EQ(TitleOf(body, "gzip"), "split title");
}

TEST(PageTitle, BrokenOrTruncatedCodedBodiesGiveWhatCanBeRead) {
    // Text that does not compress well, so that the coded title lies well before the fault.
    std::string page = "<title>Early Title</title>";
    std::uint32_t x = 1;
    while (page.size() < 200000)
        page.push_back(static_cast<char>('a' + (x = x * 1103515245 + 12345) % 26));
    const std::string gz = testing::Gzip(page);
    ASSERT_GT(gz.size(), 100000u);
    EXPECT_EQ(TitleOf(gz.substr(0, gz.size() / 2), "gzip"), "early title");
    std::string corrupt = gz;
    for (std::size_t i = gz.size() / 2; i < corrupt.size(); ++i) corrupt[i] = static_cast<char>(i);
    EXPECT_EQ(TitleOf(corrupt, "gzip"), "early title");
    EXPECT_EQ(TitleOf(gz.substr(0, gz.size() / 2) + "<title>late</title>", "gzip"), "early title");
    EXPECT_EQ(TitleOf("<title>plain, not gzip</title>", "gzip"), "");
    EXPECT_EQ(TitleOf(testing::BrotliPokerPage().substr(0, 20), "br"), "");
    // Found by fuzzing: four bytes slipped into the Brotli stream just before the title.
    const std::string_view br = testing::BrotliPokerPage();
    EXPECT_EQ(TitleOf(std::string(br.substr(0, 64)) + std::string("\0\0O\xff", 4) +
                          std::string(br.substr(64)),
                      "br"),
              "");
    EXPECT_EQ(TitleOf("\x1f", "gzip"), "");
    EXPECT_EQ(TitleOf("x", "deflate"), "");
}

TEST(PageTitle, BodyRangeInsideTheFileAndShortFiles) {
    const std::string file = "HEADER<title>Inside</title>TRAILER<title>outside</title>";
    MemoryByteSource source(file);
    EXPECT_EQ(GetPageTitle(source, 6, 21, ""), "inside");
    // A body said to be longer than the file: the part that is there counts.
    EXPECT_EQ(GetPageTitle(source, 6, 1u << 30, ""), "inside");
    EXPECT_EQ(GetPageTitle(source, 6, 10, ""), "");
    EXPECT_EQ(GetPageTitle(source, 1000, 10, ""), "");
}

TEST(PageTitle, StopsReadingOnceBothTagsAreFound) {
    class CountingSource final : public ByteSource {
      public:
        explicit CountingSource(std::string bytes) : bytes_(std::move(bytes)) {}
        std::uint64_t Size() const override { return bytes_.size(); }
        std::string_view Read(std::uint64_t offset, std::size_t count) override {
            ++reads;
            return std::string_view(bytes_).substr(offset, count);
        }
        int reads = 0;

      private:
        std::string bytes_;
    };
    CountingSource source("<title>t</title>" + std::string(10 * kTitleBlockSize, 'x'));
    EXPECT_EQ(GetPageTitle(source, 0, source.Size(), ""), "t");
    EXPECT_EQ(source.reads, 1);
}

TEST(PageTitle, IsPage) {
    const std::tuple<std::string_view, std::string_view, bool> cases[] = {
        {"http://h/a", "text/html; charset=utf-8", true},
        {"http://h/a", " Text/HTML ", true},
        {"http://h/a", "text/plain", false},
        {"http://h/a", "text/htmlx", false},
        {"http://h/WINE/TASTING.HTML", "", true},
        {"http://h/x.htm?q=1", "", true},
        {"http://h/x.htm#top", "image/png", true},
        {"http://h/x.shtml", "", false},
        {"http://h/search?q=a.html", "", false},
        {"http://a.html", "", false},
        {"Cookie:u@h/", "", false},
    };
    for (const auto& [url, type, page] : cases) EXPECT_EQ(IsPage(url, type), page) << url << type;
}

TEST(PageTitle, TidyTitle) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  blood moon\n\n\t photos  gallery ", "blood moon photos gallery"},
        {"poker &amp; blackjack", "poker & blackjack"},
        {"&lt;b&gt; &quot;x&quot; &apos;y&apos;", "<b> \"x\" 'y'"},
        {"&#80;oker&#x21;&nbsp;now", "poker! now"},
        {"c&ocirc;te &#233; &amp", "c&ocirc;te &#233; &amp"},
        {"&#0; &#xzz; &;", "&#0; &#xzz; &;"},
        {"", ""},
    };
    for (const auto& [raw, tidy] : cases) EXPECT_EQ(TidyTitle(raw), tidy) << raw;
}

}  // namespace
}  // namespace zentrova
