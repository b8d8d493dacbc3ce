#include "NameMatcher.h"

#include <fcntl.h>

#include <array>
#include <unordered_map>

#include "FileServices.h"

namespace zentrova {
namespace {

constexpr std::array<std::string_view, 6> kExcludedNameWords = {
    "readme", "license", "cookies", "whatsnew.txt", "release", "end-user"};
constexpr std::array<std::string_view, 8> kNameTestExtensions = {".htm", ".html", ".doc", ".txt",
                                                                 ".jpg", ".gif",  ".png", ".shtml"};
constexpr std::array<std::string_view, 5> kContentTestExtensions = {".doc", ".txt", ".htm", ".html",
                                                                    ".shtml"};

// Gathers the distinct lower-cased words of one index with what each of them stands for.
class IndexBuilder {
  public:
    using WordIndex = detail::WordIndex;

    std::uint32_t Id(std::string lowerWord) {
        auto [it, added] = ids_.try_emplace(std::move(lowerWord), words_.size());
        if (added) {
            words_.push_back(it->first);
            roles_.push_back(0);
            active_.emplace_back();
            sites_.emplace_back();
        }
        return it->second;
    }
    void AddRole(std::string_view word, std::uint8_t role) {
        roles_[Id(ToLowerAscii(word))] |= role;
    }
    template <std::size_t N>
    void AddRole(const std::array<std::string_view, N>& words, std::uint8_t role) {
        for (auto w : words) AddRole(w, role);
    }
    void AddActive(const Pattern& p, std::uint32_t index) {
        active_[Id(ToLowerAscii(p.CoreWord))].push_back({index, p.form});
    }
    void AddSite(const Pattern& p, std::uint32_t index) {
        sites_[Id(ToLowerAscii(p.CoreWord))].push_back({index, p.form});
    }

    WordIndex Build() const {
        WordIndex index;
        index.automaton = FirstOccurrenceIndex(words_);
        index.words.resize(words_.size());
        for (std::size_t i = 0; i < words_.size(); ++i) {
            auto& w = index.words[i];
            w.roles = roles_[i];
            w.activeBegin = static_cast<std::uint32_t>(index.entries.size());
            index.entries.insert(index.entries.end(), active_[i].begin(), active_[i].end());
            w.activeEnd = w.siteBegin = static_cast<std::uint32_t>(index.entries.size());
            index.entries.insert(index.entries.end(), sites_[i].begin(), sites_[i].end());
            w.siteEnd = static_cast<std::uint32_t>(index.entries.size());
        }
        return index;
    }

  private:
    std::unordered_map<std::string, std::uint32_t> ids_;
    std::vector<std::string> words_;
    std::vector<std::uint8_t> roles_;
    std::vector<std::vector<WordIndex::Entry>> active_;
    std::vector<std::vector<WordIndex::Entry>> sites_;
};

// The boundary rules on text that was not lower-cased. They look only at the bytes beside
// the occurrence, so they are judged on those bytes, lowered, around a one-byte stand-in
// for the word.
bool PassesIgnoringCase(std::string_view text, std::size_t pos, std::size_t length,
                        PatternForm form) {
    if (form == PatternForm::Contains) return true;
    char window[3];
    std::size_t size = 0;
    if (pos > 0) window[size++] = LowerAscii(text[pos - 1]);
    const std::size_t at = size;
    window[size++] = '.';
    if (pos + length < text.size()) window[size++] = LowerAscii(text[pos + length]);
    return OccurrencePasses(std::string_view(window, size), at, 1, form);
}

}  // namespace

NameMatcher::NameMatcher(const std::vector<std::string>& activePatterns,
                         const std::vector<std::string>& sitePatterns, std::string ownSiteHost) {
    IndexBuilder file;
    IndexBuilder web;
    file.AddRole(kExcludedNameWords, WordIndex::kExcluded);
    file.AddRole(kNameTestExtensions, WordIndex::kNameExtension);
    file.AddRole(kContentTestExtensions, WordIndex::kContentExtension);
    for (const auto& stored : activePatterns) {
        if (stored.empty()) continue;
        active_.push_back(Pattern::Parse(stored));
        const auto index = static_cast<std::uint32_t>(active_.size() - 1);
        file.AddActive(active_.back(), index);
        web.AddActive(active_.back(), index);
    }
    for (const auto& fragment : sitePatterns) {
        if (fragment.empty()) continue;
        sites_.push_back(fragment);
        web.AddSite(Pattern::Parse(fragment), static_cast<std::uint32_t>(sites_.size() - 1));
    }
    // An empty host would be in every address; it means "no own site".
    hasOwnSite_ = !ownSiteHost.empty();
    if (hasOwnSite_) web.AddRole(ownSiteHost, WordIndex::kOwnSite);
    fileIndex_ = file.Build();
    webIndex_ = web.Build();
}

std::uint8_t NameMatcher::RolesFound(const WordIndex& index, const Occurrences& occ) {
    std::uint8_t roles = 0;
    for (auto w : occ.Found()) roles |= index.words[w].roles;
    return roles;
}

std::uint32_t NameMatcher::FirstPassing(const WordIndex& index, const Occurrences& occ,
                                        std::string_view text, bool sites, std::uint32_t best) {
    for (auto w : occ.Found()) {
        const auto& word = index.words[w];
        const std::uint32_t begin = sites ? word.siteBegin : word.activeBegin;
        const std::uint32_t end = sites ? word.siteEnd : word.activeEnd;
        if (begin == end || index.entries[begin].index >= best) continue;
        const std::size_t pos = occ.FirstPos(w);
        const std::size_t length = index.automaton.WordLength(w);
        for (std::uint32_t e = begin; e < end && index.entries[e].index < best; ++e) {
            if (PassesIgnoringCase(text, pos, length, index.entries[e].form)) {
                best = index.entries[e].index;
                break;
            }
        }
    }
    return best;
}

bool NameMatcher::FirstActiveMatch(std::string_view text, std::string& matchedWord) const {
    fileIndex_.automaton.Prepare(fileOcc_);
    fileIndex_.automaton.Scan(text, fileOcc_);
    const std::uint32_t best = FirstPassing(fileIndex_, fileOcc_, text, false, kNoEntry);
    if (best == kNoEntry) return false;
    matchedWord = active_[best].CoreWord;
    return true;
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
    fileIndex_.automaton.Prepare(fileOcc_);
    fileIndex_.automaton.Scan(file.name, fileOcc_);
    const std::uint8_t roles = RolesFound(fileIndex_, fileOcc_);
    if (roles & WordIndex::kExcluded) return false;
    if (roles & WordIndex::kNameExtension) {
        const std::uint32_t best = FirstPassing(fileIndex_, fileOcc_, file.name, false, kNoEntry);
        if (best != kNoEntry) {
            matchedWord = active_[best].CoreWord;
            return true;
        }
    }
    if (!(roles & WordIndex::kContentExtension)) return false;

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
    // The title goes through the address index too (its site fragments and own-site host
    // are not looked at there), so that both texts are walked in one loop.
    webIndex_.automaton.Prepare(webOcc_);
    webIndex_.automaton.Prepare(titleOcc_);
    webIndex_.automaton.ScanPair(url, webOcc_, title, titleOcc_);
    if (hasOwnSite_ && (RolesFound(webIndex_, webOcc_) & WordIndex::kOwnSite)) return false;
    siteHit = false;

    const std::uint32_t site = FirstPassing(webIndex_, webOcc_, url, true, kNoEntry);
    if (site != kNoEntry) {
        matchedWord = sites_[site];
        siteHit = true;
        return true;
    }

    // A pattern counts when it passes in the address or in the title, so the earliest such
    // pattern of either text wins.
    std::uint32_t best = FirstPassing(webIndex_, webOcc_, url, false, kNoEntry);
    if (best != 0) best = FirstPassing(webIndex_, titleOcc_, title, false, best);
    if (best == kNoEntry) return false;
    matchedWord = active_[best].CoreWord;
    return true;
}

bool NameMatcher::ContentMatches(const std::string& path, std::string& matchedWord) const {
    return ContentMatchesAt(AT_FDCWD, path.c_str(), matchedWord);
}

bool NameMatcher::ContentMatchesAt(int dirFd, const char* name, std::string& matchedWord) const {
    auto file = fs::ReadOnlyFile::OpenAt(dirFd, name);
    if (!file) return false;
    // Pieces follow each other without overlap and each is judged on its own; files that
    // get here are at most one piece long, so this is normally a single read.
    contentBuffer_.resize(kContentPieceSize);
    for (;;) {
        std::size_t got = 0;
        while (got < kContentPieceSize) {
            const long n = file->Read(contentBuffer_.data() + got, kContentPieceSize - got);
            if (n < 0) return false;
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
            if (got >= file->Size() && got < kContentPieceSize) break;  // the known end
        }
        if (got == 0) return false;
        if (FirstActiveMatch(std::string_view(contentBuffer_.data(), got), matchedWord))
            return true;
        if (got < kContentPieceSize) return false;
    }
}

}  // namespace zentrova
