#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "BuildConfig.h"
#include "NameMatcher.h"
#include "common/TempDir.h"
#include "support/MatcherSupport.h"

namespace zentrova {
namespace {

using testing::ListsFor;
using testing::Switches;
using testing::TempDir;

NameMatcher MatcherFor(const CategorySwitches& switches) {
    const auto lists = ListsFor(switches);
    return NameMatcher(lists.active, lists.sites, build::kOwnSiteHost);
}

struct NameCase {
    const char* name;
    const char* expected;  // nullptr = no hit
};

// Names only: the folder is empty, so a name that reaches the content search finds no file.
TEST(MatcherTest, FileNamesWithAdultOnly) {
    const NameCase cases[] = {
        {"canal.txt", nullptr},            // first "anal" is preceded by a letter
        {"anal.txt", "anal"},              // at the start, followed by "."
        {"my_anal2.jpg", "anal"},          // "_" and "2" are boundaries
        {"canal anal.txt", nullptr},       // only the first occurrence is judged
        {"bigpimp.gif", "pimp"},           // word ending
        {"pimpmobile.gif", nullptr},       // word ending followed by a letter
        {"clitoris.txt", "clit"},          // word beginning at the start
        {"xclit.txt", nullptr},            // word beginning preceded by a letter
        {"essex.txt", "sex"},              // contains ignores boundaries
        {"readme_sex.txt", nullptr},       // excluded word
        {"my-end-user-sex.htm", nullptr},  // excluded word with a hyphen
        {"sex.exe", nullptr},              // no listed extension
        {"sex.docs.exe", "sex"},           // ".doc" anywhere in the name counts
        {"Adult.TXT", "adult"},            // lower-cased first; the word as stored
        {"adult_sex.htm", "adult"},        // list order decides
        {"ass.png", "ass"},                // the whole name is the word
        {"class.png", nullptr},
        {"my\xE9"
         "ass\xFF.jpg",
         "ass"},  // bytes >= 128 are boundaries
    };
    const NameMatcher matcher = MatcherFor(Switches({Category::Adult}));
    TempDir dir;
    for (const auto& c : cases) {
        std::string word = "untouched";
        bool siteHit = true;
        const bool hit = matcher.MatchCandidate(c.name, dir.path().native(), "", word, siteHit);
        EXPECT_EQ(hit, c.expected != nullptr) << c.name;
        EXPECT_EQ(word, c.expected ? c.expected : "untouched") << c.name;
        EXPECT_TRUE(siteHit) << "file mode never writes the site flag: " << c.name;
    }
}

TEST(MatcherTest, IrregularDrugPatternKeepsItsStar) {
    const NameMatcher matcher = MatcherFor(Switches({Category::Drugs}));
    TempDir dir;
    std::string word;
    bool siteHit = false;
    EXPECT_FALSE(matcher.MatchCandidate("ecstasy.jpg", dir.path().native(), "", word, siteHit));
    EXPECT_TRUE(matcher.MatchCandidate("my ecstasy*-.jpg", dir.path().native(), "", word, siteHit));
    EXPECT_EQ(word, "ecstasy*-");
    EXPECT_FALSE(matcher.MatchCandidate("ecstasy*-x.jpg", dir.path().native(), "", word, siteHit));
}

TEST(MatcherTest, ContentSearch) {
    TempDir dir;
    std::string small(100, '.');
    small.replace(40, 4, "NuDe");
    small[10] = '\0';  // a NUL before the word must not end the search
    dir.Write("notes.txt", small);
    dir.Write("notes.jpg", small);
    std::string large(20481, ' ');
    large.replace(40, 4, "nude");
    dir.Write("big.txt", large);
    std::string exact(20480, ' ');
    exact.replace(20476, 4, "nude");  // ends at the last byte of the limit
    dir.Write("exact.txt", exact);
    dir.Write("empty.txt", "");
    dir.Write("canal.txt", "a canal, then anal");  // first occurrence only, in content too
    ASSERT_EQ(::symlink((dir / "notes.txt").c_str(), (dir / "link.txt").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);

    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"notes.txt", "nude"}, {"notes.jpg", nullptr}, {"big.txt", nullptr},
        {"exact.txt", "nude"}, {"empty.txt", nullptr}, {"canal.txt", nullptr},
        {"link.txt", nullptr},  // a link is never followed for content
        {"pipe.txt", nullptr},  // must neither block nor read
        {"gone.txt", nullptr},
    };
    const NameMatcher matcher = MatcherFor(Switches({Category::Adult}));
    const int dirFd = ::open(dir.path().native().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    for (const auto& c : cases) {
        std::string byPath = "untouched", byFd = "untouched";
        bool siteHit = false;
        const bool hit = matcher.MatchCandidate(c.name, dir.path().native(), "", byPath, siteHit);
        EXPECT_EQ(hit, c.expected != nullptr) << c.name;
        EXPECT_EQ(byPath, c.expected ? c.expected : "untouched") << c.name;

        FileCandidate file;
        file.name = c.name;
        file.folder = dir.path().native();
        file.dirFd = dirFd;
        EXPECT_EQ(matcher.MatchFile(file, byFd), hit) << c.name << " through the folder fd";
        EXPECT_EQ(byFd, byPath) << c.name;
    }
    ::close(dirFd);
}

TEST(MatcherTest, KnownSizeDecidesWhetherContentIsRead) {
    TempDir dir;
    dir.Write("notes.txt", "all nude");
    const NameMatcher matcher = MatcherFor(Switches({Category::Adult}));
    std::string word;
    FileCandidate file;
    file.name = "notes.txt";
    file.folder = dir.path().native();
    file.size = 20481;
    EXPECT_FALSE(matcher.MatchFile(file, word));
    file.size = 8;
    EXPECT_TRUE(matcher.MatchFile(file, word));
    EXPECT_EQ(word, "nude");
    file.regular = false;
    EXPECT_FALSE(matcher.MatchFile(file, word));
}

struct WebCase {
    std::vector<Category> on;
    const char* url;
    const char* title;
    const char* expected;  // nullptr = no hit
    bool siteHit;
};

TEST(MatcherTest, WebMode) {
    const std::string own = std::string("http://") + build::kOwnSiteHost + "/free-sex-xxx";
    const WebCase cases[] = {
        {{Category::Adult}, "http://www.xvideos.com/video1", "", "xvideos", true},
        {{Category::Adult}, "http://www.xvideoshd.com/", "", nullptr, false},
        {{Category::Adult}, "http://example.org/SEX.COM/", "", "sex.com", true},
        {{Category::Adult}, "http://example.org/a", "Nude beach", "nude", false},
        // An earlier pattern found only in the title beats a later one in the address.
        {{Category::Adult}, "http://example.org/sex", "Adult", "adult", false},
        // Fragments are never tried on the title.
        {{Category::Adult}, "http://example.org/", "xvideos", nullptr, false},
        {{Category::Gambling}, "http://example.org/", "Online Poker", "poker", false},
        {{Category::Gambling}, "http://games.example.org/BACCARAT-rules", "", "Baccarat", false},
        // Without Adult the fragments are set aside.
        {{Category::Gambling}, "http://www.xvideos.com/", "", nullptr, false},
        {{Category::Adult, Category::Drugs}, own.c_str(), "porn", nullptr, true},
    };
    for (const auto& c : cases) {
        CategorySwitches s{};
        for (auto cat : c.on) s[static_cast<std::size_t>(cat)] = true;
        const NameMatcher matcher = MatcherFor(s);
        std::string word = "untouched";
        bool siteHit = true;  // the own-site case must leave it as it was
        const bool hit = matcher.MatchCandidate(c.url, "", c.title, word, siteHit);
        EXPECT_EQ(hit, c.expected != nullptr) << c.url;
        EXPECT_EQ(word, c.expected ? c.expected : "untouched") << c.url;
        EXPECT_EQ(siteHit, c.siteHit) << c.url;
    }
}

TEST(MatcherTest, EmptyEntriesAreSkippedAndEmptyCoresBehaveLikeFind) {
    const NameMatcher matcher({"", "*", "nude"}, {"", "xvideos"}, "");
    std::string word;
    bool siteHit = false;
    // "*" has the empty core, found at offset 0 and followed by "h": a letter.
    EXPECT_TRUE(matcher.MatchWeb("http://www.xvideos.com", "", word, siteHit));
    EXPECT_EQ(word, "xvideos");
    EXPECT_TRUE(matcher.MatchWeb("http://example.org/nude", "Title", word, siteHit));
    EXPECT_EQ(word, "nude");
    EXPECT_TRUE(matcher.MatchWeb("http://example.org/", "-x", word, siteHit));
    EXPECT_EQ(word, "");
}

}  // namespace
}  // namespace zentrova
