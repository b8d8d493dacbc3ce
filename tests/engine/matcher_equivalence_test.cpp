#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "BuildConfig.h"
#include "FirstOccurrenceIndex.h"
#include "NameMatcher.h"
#include "common/TempDir.h"
#include "support/MatcherSupport.h"
#include "support/ReferenceMatcher.h"
#include "support/TextGenerator.h"

namespace zentrova {
namespace {

using testing::ListsFor;
using testing::ReferenceMatcher;
using testing::TempDir;
using testing::TextGenerator;

// Overlapping words, words that are suffixes or prefixes of others, repeated letters and
// the empty word: the automaton must give exactly what `find` gives for each of them.
TEST(FirstOccurrenceIndexTest, AgreesWithFindOnRandomWords) {
    std::mt19937 rng(7);
    auto randomString = [&](std::size_t maxLength, const char* alphabet, std::size_t letters) {
        std::string s(std::uniform_int_distribution<std::size_t>(0, maxLength)(rng), ' ');
        for (char& c : s)
            c = alphabet[std::uniform_int_distribution<std::size_t>(0, letters - 1)(rng)];
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        std::set<std::string> distinct;
        while (distinct.size() < 12) distinct.insert(randomString(5, "abc", 3));
        const std::vector<std::string> words(distinct.begin(), distinct.end());
        const FirstOccurrenceIndex index(words);
        Occurrences occ;
        for (int t = 0; t < 30; ++t) {
            std::string text = randomString(40, "abcx\0", 5);
            if (t >= 20) {
                // Long texts are walked in two halves: plant words around the middle.
                const std::size_t n = 512 + std::uniform_int_distribution<std::size_t>(0, 999)(rng);
                text.assign(n, 'x');
                for (int k = 0; k < 3; ++k) {
                    const std::string& w =
                        words[std::uniform_int_distribution<std::size_t>(0, words.size() - 1)(rng)];
                    const std::size_t at =
                        n / 2 - 6 + std::uniform_int_distribution<std::size_t>(0, 12)(rng);
                    text.replace(at, w.size(), w);
                }
            }
            index.Prepare(occ);
            index.Scan(text, occ);
            for (std::uint32_t w = 0; w < words.size(); ++w) {
                const std::size_t expected = text.find(words[w]);
                EXPECT_EQ(occ.FirstPos(w),
                          expected == std::string::npos ? Occurrences::kNone : expected)
                    << "word '" << words[w] << "' in '" << text << "'";
            }
        }
    }
}

// Every combination of categories, so that list positions, set-aside fragments and the
// mixes of forms all occur.
class MatcherEquivalenceTest : public ::testing::TestWithParam<int> {
  protected:
    CategorySwitches SwitchesOfParam() const {
        CategorySwitches s{};
        for (std::size_t i = 0; i < kCategoryCount; ++i) s[i] = (GetParam() >> i) & 1;
        return s;
    }
};

// Counts outcomes so that a generator that stopped producing hits (or misses) is noticed.
struct Tally {
    int hits = 0, misses = 0;
    std::set<std::string> words;
    void Add(bool hit, const std::string& word) {
        hit ? ++hits : ++misses;
        if (hit) words.insert(word);
    }
};

TEST_P(MatcherEquivalenceTest, FastMatcherGivesTheReferenceResults) {
    const auto lists = ListsFor(SwitchesOfParam());
    const NameMatcher fast(lists.active, lists.sites, build::kOwnSiteHost);
    const ReferenceMatcher reference(lists.active, lists.sites, build::kOwnSiteHost);
    TextGenerator gen(1000 + static_cast<std::uint32_t>(GetParam()));
    Tally names, webs, contents;

    for (int i = 0; i < 2000; ++i) {
        const std::string name = gen.FileName();
        FileCandidate file;
        file.name = name;
        file.folder = "/nonexistent";
        file.size = kContentTestMaxBytes + 1;  // judged on the name alone
        std::string fastWord = "?", refWord = "?";
        const bool fastHit = fast.MatchFile(file, fastWord);
        ASSERT_EQ(fastHit, reference.MatchFileName(name, *file.size, refWord)) << name;
        ASSERT_EQ(fastWord, refWord) << name;
        names.Add(fastHit, fastWord);
    }
    for (int i = 0; i < 600; ++i) {
        const std::string url = gen.Url();
        const std::string title = gen.Title();
        std::string fastWord = "?", refWord = "?";
        bool fastSite = true, refSite = true;
        const bool fastHit = fast.MatchCandidate(url, "", title, fastWord, fastSite);
        ASSERT_EQ(fastHit, reference.MatchWeb(url, title, refWord, refSite))
            << url << " | " << title;
        ASSERT_EQ(fastWord, refWord) << url << " | " << title;
        ASSERT_EQ(fastSite, refSite) << url << " | " << title;
        webs.Add(fastHit, fastWord);
    }
    std::mt19937 sizes(GetParam());
    for (int i = 0; i < 10; ++i) {
        const std::size_t size =
            std::uniform_int_distribution<std::size_t>(1, kContentPieceSize)(sizes);
        const std::string text = gen.Content(size, i % 4);
        std::string fastWord = "?", refWord = "?";
        const bool fastHit = fast.FirstActiveMatch(text, fastWord);
        ASSERT_EQ(fastHit, reference.FirstActiveMatch(text, refWord)) << "content " << i;
        ASSERT_EQ(fastWord, refWord) << "content " << i;
        contents.Add(fastHit, fastWord);
    }

    if (lists.active.empty()) return;  // nothing can match
    EXPECT_GT(names.hits, 30);
    EXPECT_GT(names.misses, 100);
    EXPECT_GT(webs.hits, 15);
    EXPECT_GT(webs.misses, 15);
    EXPECT_GT(names.words.size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(AllCategoryCombinations, MatcherEquivalenceTest, ::testing::Range(0, 16));

// Real files through both the path and the folder descriptor, against the reference that
// reads by path.
TEST(MatcherEquivalenceFilesTest, FilesOnDiskGiveTheReferenceResults) {
    const auto lists = ListsFor({true, true, true, true});
    const NameMatcher fast(lists.active, lists.sites, build::kOwnSiteHost);
    const ReferenceMatcher reference(lists.active, lists.sites, build::kOwnSiteHost);
    TextGenerator gen(99);
    TempDir dir;
    const int dirFd = ::open(dir.path().native().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    std::mt19937 sizes(5);
    int contentHits = 0;
    for (int i = 0; i < 60; ++i) {
        const char* const extensions[] = {".txt", ".htm", ".doc", ".jpg"};
        const std::string name = "file" + std::to_string(i) + extensions[i % 4];
        const std::size_t size = i % 10 == 0 ? kContentTestMaxBytes + (i % 20 ? 0 : 1)
                                             : std::uniform_int_distribution<std::size_t>(
                                                   0, kContentTestMaxBytes)(sizes);
        dir.Write(name, gen.Content(size, i % 3));

        std::string refWord = "?", pathWord = "?", fdWord = "?";
        bool siteHit = false;
        const bool refHit = reference.MatchFile(name, dir.path().native(), refWord);
        EXPECT_EQ(fast.MatchCandidate(name, dir.path().native(), "", pathWord, siteHit), refHit)
            << name;
        EXPECT_EQ(pathWord, refWord) << name;
        FileCandidate file;
        file.name = name;
        file.folder = dir.path().native();
        file.dirFd = dirFd;
        file.size = size;
        EXPECT_EQ(fast.MatchFile(file, fdWord), refHit) << name;
        EXPECT_EQ(fdWord, refWord) << name;
        if (refHit && name.ends_with(".txt")) ++contentHits;
    }
    ::close(dirFd);
    EXPECT_GT(contentHits, 3);
}

}  // namespace
}  // namespace zentrova
