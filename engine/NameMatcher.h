#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Pattern.h"

namespace zentrova {

inline constexpr std::size_t kContentTestMaxBytes = 20480;
inline constexpr std::size_t kContentPieceSize = 20480;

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
    bool ContentMatchesAt(int dirFd, const char* name, std::string& matchedWord) const;

    std::vector<Pattern> active_;
    std::vector<std::string> activeCoresLower_;
    std::vector<std::string> sites_;
    std::vector<std::string> sitesLower_;
    std::string ownSiteHostLower_;
};

}  // namespace zentrova
