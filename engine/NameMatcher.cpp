#include "NameMatcher.h"

#include <fcntl.h>

#include <array>

#include "FileServices.h"

namespace zentrova {
namespace {

constexpr std::array<std::string_view, 6> kExcludedNameWords = {
    "readme", "license", "cookies", "whatsnew.txt", "release", "end-user"};
constexpr std::array<std::string_view, 8> kNameTestExtensions = {".htm", ".html", ".doc", ".txt",
                                                                 ".jpg", ".gif",  ".png", ".shtml"};
constexpr std::array<std::string_view, 5> kContentTestExtensions = {".doc", ".txt", ".htm", ".html",
                                                                    ".shtml"};

template <std::size_t N>
bool ContainsAny(std::string_view text, const std::array<std::string_view, N>& words) {
    for (auto w : words)
        if (text.find(w) != std::string_view::npos) return true;
    return false;
}

bool Judge(std::string_view lowerText, std::string_view lowerCore, PatternForm form) {
    const std::size_t pos = lowerText.find(lowerCore);
    if (pos == std::string_view::npos) return false;
    return OccurrencePasses(lowerText, pos, lowerCore.size(), form);
}

}  // namespace

NameMatcher::NameMatcher(const std::vector<std::string>& activePatterns,
                         const std::vector<std::string>& sitePatterns, std::string ownSiteHost)
    : ownSiteHostLower_(ToLowerAscii(ownSiteHost)) {
    for (const auto& stored : activePatterns) {
        if (stored.empty()) continue;
        active_.push_back(Pattern::Parse(stored));
        activeCoresLower_.push_back(ToLowerAscii(active_.back().CoreWord));
    }
    for (const auto& fragment : sitePatterns) {
        if (fragment.empty()) continue;
        sites_.push_back(fragment);
        sitesLower_.push_back(ToLowerAscii(fragment));
    }
}

bool NameMatcher::FirstActiveMatch(std::string_view text, std::string& matchedWord) const {
    const std::string lower = ToLowerAscii(text);
    for (std::size_t i = 0; i < active_.size(); ++i) {
        if (Judge(lower, activeCoresLower_[i], active_[i].form)) {
            matchedWord = active_[i].CoreWord;
            return true;
        }
    }
    return false;
}

bool NameMatcher::MatchCandidate(std::string_view candidate, std::string_view folder,
                                 std::string_view title, std::string& matchedWord,
                                 bool& siteHit) const {
    if (!folder.empty()) {
        FileCandidate file;
        file.name = candidate;
        file.folder = folder;
        return MatchFile(file, matchedWord);
    }
    return MatchWeb(candidate, title, matchedWord, siteHit);
}

bool NameMatcher::MatchFile(const FileCandidate& file, std::string& matchedWord) const {
    const std::string lowerName = ToLowerAscii(file.name);
    if (ContainsAny(lowerName, kExcludedNameWords)) return false;
    if (ContainsAny(lowerName, kNameTestExtensions) && FirstActiveMatch(lowerName, matchedWord))
        return true;
    if (!ContainsAny(lowerName, kContentTestExtensions)) return false;

    std::uint64_t size = 0;
    if (file.size) {
        if (!file.regular) return false;
        size = *file.size;
    } else {
        const fs::FileInfo info = fs::FindFileInfo(file.folder, file.name);
        if (!info.exists) return false;
        size = info.size;
    }
    if (size > kContentTestMaxBytes) return false;
    if (file.dirFd >= 0) {
        const std::string name(file.name);
        return ContentMatchesAt(file.dirFd, name.c_str(), matchedWord);
    }
    return ContentMatches(fs::JoinPath(file.folder, file.name), matchedWord);
}

bool NameMatcher::MatchWeb(std::string_view url, std::string_view title, std::string& matchedWord,
                           bool& siteHit) const {
    const std::string lowerUrl = ToLowerAscii(url);
    const std::string lowerTitle = ToLowerAscii(title);
    if (!ownSiteHostLower_.empty() && lowerUrl.find(ownSiteHostLower_) != std::string::npos)
        return false;
    siteHit = false;
    for (std::size_t i = 0; i < sites_.size(); ++i) {
        if (Judge(lowerUrl, sitesLower_[i], PatternForm::WholeWord)) {
            matchedWord = sites_[i];
            siteHit = true;
            return true;
        }
    }
    for (std::size_t i = 0; i < active_.size(); ++i) {
        if (Judge(lowerUrl, activeCoresLower_[i], active_[i].form) ||
            Judge(lowerTitle, activeCoresLower_[i], active_[i].form)) {
            matchedWord = active_[i].CoreWord;
            return true;
        }
    }
    return false;
}

bool NameMatcher::ContentMatches(const std::string& path, std::string& matchedWord) const {
    return ContentMatchesAt(AT_FDCWD, path.c_str(), matchedWord);
}

bool NameMatcher::ContentMatchesAt(int dirFd, const char* name, std::string& matchedWord) const {
    auto file = fs::ReadOnlyFile::OpenAt(dirFd, name);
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

}  // namespace zentrova
