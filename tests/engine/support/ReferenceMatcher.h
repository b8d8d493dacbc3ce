#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova::testing {

// The matcher written the plain way: every pattern tested one by one with MatchesPattern,
// lower-casing as it goes. Slow, but obviously right; the fast matcher must agree with it.
class ReferenceMatcher {
  public:
    ReferenceMatcher(std::vector<std::string> activePatterns, std::vector<std::string> sitePatterns,
                     std::string ownSiteHost);

    bool FirstActiveMatch(std::string_view text, std::string& matchedWord) const;

    // File mode: looks the file up and reads it by the joined path.
    bool MatchFile(std::string_view name, std::string_view folder, std::string& matchedWord) const;
    // File mode with the size already known and no content reading: a name that would send
    // the file to the content search must carry a size above the content limit.
    bool MatchFileName(std::string_view name, std::uint64_t size, std::string& matchedWord) const;

    bool MatchWeb(std::string_view url, std::string_view title, std::string& matchedWord,
                  bool& siteHit) const;

    bool ContentMatches(const std::string& path, std::string& matchedWord) const;

  private:
    enum class NameStage { Hit, NoHit, NeedsContent };
    NameStage JudgeName(std::string_view name, std::string& matchedWord) const;

    std::vector<std::string> active_;
    std::vector<std::string> sites_;
    std::string ownSiteHost_;
};

}  // namespace zentrova::testing
