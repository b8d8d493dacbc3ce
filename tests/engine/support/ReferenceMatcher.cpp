#include "ReferenceMatcher.h"

#include <array>
#include <stdexcept>

#include "FileServices.h"
#include "NameMatcher.h"
#include "Pattern.h"

namespace zentrova::testing {
namespace {

constexpr std::array<std::string_view, 6> kExcludedNameWords = {
    "readme", "license", "cookies", "whatsnew.txt", "release", "end-user"};
constexpr std::array<std::string_view, 8> kNameTestExtensions = {".htm", ".html", ".doc", ".txt",
                                                                 ".jpg", ".gif",  ".png", ".shtml"};
constexpr std::array<std::string_view, 5> kContentTestExtensions = {".doc", ".txt", ".htm", ".html",
                                                                    ".shtml"};

template <std::size_t N>
bool ContainsAny(const std::string& lowerText, const std::array<std::string_view, N>& words) {
    for (auto w : words)
        if (lowerText.find(w) != std::string::npos) return true;
    return false;
}

}  // namespace

ReferenceMatcher::ReferenceMatcher(std::vector<std::string> activePatterns,
                                   std::vector<std::string> sitePatterns, std::string ownSiteHost)
    : active_(std::move(activePatterns)),
      sites_(std::move(sitePatterns)),
      ownSiteHost_(std::move(ownSiteHost)) {}

bool ReferenceMatcher::FirstActiveMatch(std::string_view text, std::string& matchedWord) const {
    for (const auto& pattern : active_) {
        if (pattern.empty()) continue;
        if (MatchesPattern(text, pattern)) {
            matchedWord = Pattern::Parse(pattern).CoreWord;
            return true;
        }
    }
    return false;
}

ReferenceMatcher::NameStage ReferenceMatcher::JudgeName(std::string_view name,
                                                        std::string& matchedWord) const {
    const std::string lower = ToLowerAscii(name);
    if (ContainsAny(lower, kExcludedNameWords)) return NameStage::NoHit;
    if (ContainsAny(lower, kNameTestExtensions) && FirstActiveMatch(name, matchedWord))
        return NameStage::Hit;
    return ContainsAny(lower, kContentTestExtensions) ? NameStage::NeedsContent : NameStage::NoHit;
}

bool ReferenceMatcher::MatchFile(std::string_view name, std::string_view folder,
                                 std::string& matchedWord) const {
    switch (JudgeName(name, matchedWord)) {
        case NameStage::Hit:
            return true;
        case NameStage::NoHit:
            return false;
        case NameStage::NeedsContent:
            break;
    }
    const fs::FileInfo info = fs::FindFileInfo(folder, name);
    if (!info.exists || info.size > kContentTestMaxBytes) return false;
    return ContentMatches(fs::JoinPath(folder, name), matchedWord);
}

bool ReferenceMatcher::MatchFileName(std::string_view name, std::uint64_t size,
                                     std::string& matchedWord) const {
    switch (JudgeName(name, matchedWord)) {
        case NameStage::Hit:
            return true;
        case NameStage::NoHit:
            return false;
        case NameStage::NeedsContent:
            break;
    }
    if (size <= kContentTestMaxBytes)
        throw std::logic_error("MatchFileName cannot read content; give a larger size");
    return false;
}

bool ReferenceMatcher::MatchWeb(std::string_view url, std::string_view title,
                                std::string& matchedWord, bool& siteHit) const {
    const std::string lowerUrl = ToLowerAscii(url);
    if (!ownSiteHost_.empty() && lowerUrl.find(ToLowerAscii(ownSiteHost_)) != std::string::npos)
        return false;
    siteHit = false;
    for (const auto& fragment : sites_) {
        if (fragment.empty()) continue;
        if (MatchesPattern(url, fragment)) {
            matchedWord = fragment;
            siteHit = true;
            return true;
        }
    }
    for (const auto& pattern : active_) {
        if (pattern.empty()) continue;
        if (MatchesPattern(url, pattern) || MatchesPattern(title, pattern)) {
            matchedWord = Pattern::Parse(pattern).CoreWord;
            return true;
        }
    }
    return false;
}

bool ReferenceMatcher::ContentMatches(const std::string& path, std::string& matchedWord) const {
    auto file = fs::ReadOnlyFile::Open(path);
    if (!file) return false;
    std::string piece(kContentPieceSize, '\0');
    for (;;) {
        std::size_t got = 0;
        while (got < piece.size()) {
            const long n = file->Read(piece.data() + got, piece.size() - got);
            if (n < 0) return false;
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got == 0) return false;
        if (FirstActiveMatch(std::string_view(piece.data(), got), matchedWord)) return true;
        if (got < piece.size()) return false;
    }
}

}  // namespace zentrova::testing
