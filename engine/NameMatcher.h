#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FirstOccurrenceIndex.h"
#include "Pattern.h"

namespace zentrova {

inline constexpr std::size_t kContentTestMaxBytes = 20480;
inline constexpr std::size_t kContentPieceSize = 20480;

namespace detail {
// One index per kind of text: file names and contents share one (with the exclusion
// words and extensions), addresses get the site fragments and the own-site host too.
struct WordIndex {
    // What a word means to the matcher; a word can have several roles.
    enum Role : std::uint8_t {
        kExcluded = 1,
        kNameExtension = 2,
        kContentExtension = 4,
        kOwnSite = 8,
    };
    struct Entry {
        std::uint32_t index;  // position in the active list or the fragment list
        PatternForm form;
    };
    struct Word {
        std::uint8_t roles = 0;
        std::uint32_t activeBegin = 0, activeEnd = 0;  // into entries, ascending index
        std::uint32_t siteBegin = 0, siteEnd = 0;
    };
    FirstOccurrenceIndex automaton;
    std::vector<Word> words;
    std::vector<Entry> entries;
};
}  // namespace detail

// A file as the disk walker sees it. The walker already holds the open folder and has
// looked at the entry, so the matcher does not have to find it again.
struct FileCandidate {
    std::string_view name;              // as listed, letter case kept
    std::string_view folder;            // the folder that holds it (a mount point at the top level)
    int dirFd = -1;                     // an open descriptor of `folder`, or -1 to go by path
    std::optional<std::uint64_t> size;  // lstat size when known; nullopt = look it up
    bool regular = true;                // only meaningful when `size` is given
};

// Decides whether one candidate is questionable. Built once per START from the lists of
// PatternSet; it copies them, so later changes to the set do not reach a running scan.
// Each text is scanned once, ignoring letter case, for the first occurrence of every core
// word; the patterns are then judged in list order on those occurrences, which gives the
// same answers as testing them one by one. Not for use from several threads at once.
class NameMatcher {
  public:
    NameMatcher() = default;
    NameMatcher(const std::vector<std::string>& activePatterns,
                const std::vector<std::string>& sitePatterns, std::string ownSiteHost);

    // File mode when `folder` is not empty, web mode otherwise. `matchedWord` is written
    // only on a hit; `siteHit` only in web mode (false once the own-site test is passed,
    // true on a site-fragment hit).
    bool MatchCandidate(std::string_view candidate, std::string_view folder, std::string_view title,
                        std::string& matchedWord, bool& siteHit) const;

    bool MatchFile(const FileCandidate& file, std::string& matchedWord) const;
    bool MatchWeb(std::string_view url, std::string_view title, std::string& matchedWord,
                  bool& siteHit) const;

    // Searches the content of one file (opened by path) for the active patterns.
    bool ContentMatches(const std::string& path, std::string& matchedWord) const;

    // First active pattern (list order) that matches `text`; its core word goes to
    // `matchedWord`. Exposed for the content search of other readers and for tests.
    bool FirstActiveMatch(std::string_view text, std::string& matchedWord) const;

  private:
    using WordIndex = detail::WordIndex;
    static constexpr std::uint32_t kNoEntry = static_cast<std::uint32_t>(-1);

    static std::uint8_t RolesFound(const WordIndex& index, const Occurrences& occ);
    // Lowest entry index below `best` whose core's first occurrence in `text` passes.
    static std::uint32_t FirstPassing(const WordIndex& index, const Occurrences& occ,
                                      std::string_view text, bool sites, std::uint32_t best);
    bool ContentMatchesAt(int dirFd, const char* name, std::string& matchedWord) const;

    std::vector<Pattern> active_;
    std::vector<std::string> sites_;
    WordIndex fileIndex_;
    WordIndex webIndex_;
    bool hasOwnSite_ = false;

    // Scratch reused from call to call: the matcher runs on one thread, and a scan makes
    // millions of calls.
    mutable Occurrences fileOcc_;
    mutable Occurrences webOcc_;
    mutable Occurrences titleOcc_;
    mutable std::string contentBuffer_;
};

}  // namespace zentrova
