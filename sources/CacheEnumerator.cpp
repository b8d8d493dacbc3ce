#include "CacheEnumerator.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "FileServices.h"
#include "FirefoxCacheEntry.h"
#include "SimpleCacheEntry.h"

namespace zentrova {
namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
    return true;
}

bool IsEntryFileName(std::string_view name, bool firefoxLayout) {
    if (name.empty() || name.front() == '.') return false;
    if (firefoxLayout) return true;
    // Chromium keeps an entry's headers and body in "<hash>_0"; the index files are not entries.
    return name.size() > 2 && name.substr(name.size() - 2) == "_0";
}

// Names of the entry files in an open folder, sorted so that both passes agree on the order.
std::vector<std::string> ListEntryFiles(int dirFd, bool firefoxLayout) {
    std::vector<std::string> names;
    const int listFd = ::dup(dirFd);
    if (listFd < 0) return names;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
        if (IsEntryFileName(e->d_name, firefoxLayout)) names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

int OpenDir(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

bool PatternSelects(std::string_view pattern, const CacheEntry& entry) {
    if (entry.type & COOKIE_CACHE_ENTRY) return true;
    return StartsWithNoCase(entry.url, pattern);
}

// --- FileByteSource ----------------------------------------------------------------------

FileByteSource::FileByteSource()
    : tail_(std::make_unique<char[]>(kTailWindow)), head_(std::make_unique<char[]>(kHeadWindow)) {}

FileByteSource::~FileByteSource() {
    Close();
}

bool FileByteSource::Open(int dirFd, const char* name) {
    Close();
    file_ = fs::ReadOnlyFile::OpenAt(dirFd, name);
    if (!file_) return false;
    size_ = file_->Size();
    return true;
}

void FileByteSource::Close() {
    file_.reset();
    size_ = 0;
    tailLoaded_ = headLoaded_ = false;
    tailAt_ = 0;
    tailLength_ = headLength_ = 0;
}

std::size_t FileByteSource::ReadAt(std::uint64_t offset, char* into, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n =
            ::pread(file_->Fd(), into + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // an error, or the file shrank: what was read is what there is
        got += static_cast<std::size_t>(n);
    }
    return got;
}

std::string_view FileByteSource::Read(std::uint64_t offset, std::size_t count) {
    if (!file_ || offset >= size_) return {};
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    if (!tailLoaded_) {
        tailLoaded_ = true;
        tailAt_ = size_ > kTailWindow ? size_ - kTailWindow : 0;
        tailLength_ = ReadAt(tailAt_, tail_.get(), static_cast<std::size_t>(size_ - tailAt_));
    }
    if (offset >= tailAt_ && offset - tailAt_ <= tailLength_) {
        const auto from = static_cast<std::size_t>(offset - tailAt_);
        if (count <= tailLength_ - from) return {tail_.get() + from, count};
        if (tailAt_ + tailLength_ < size_) {
            // The file is shorter than it said when opened: serve what was read.
            return {tail_.get() + from, tailLength_ - from};
        }
    }
    if (offset + count <= kHeadWindow) {
        if (!headLoaded_) {
            headLoaded_ = true;
            headLength_ =
                ReadAt(0, head_.get(),
                       static_cast<std::size_t>(std::min<std::uint64_t>(kHeadWindow, size_)));
        }
        const auto from = static_cast<std::size_t>(offset);
        if (from >= headLength_) return {};
        return {head_.get() + from, std::min(count, headLength_ - from)};
    }
    if (scratch_.size() < count) scratch_.resize(count);
    return {scratch_.data(), ReadAt(offset, scratch_.data(), count)};
}

// --- CacheEnumerator ---------------------------------------------------------------------

CacheEnumerator::CacheEnumerator(ProfileLister profiles, std::string userName)
    : lister_(std::move(profiles)), userName_(std::move(userName)) {}

CacheEnumerator::~CacheEnumerator() {
    CloseDir();
}

void CacheEnumerator::CloseDir() {
    file_.Close();
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = -1;
    names_.clear();
    nameIndex_ = 0;
}

void CacheEnumerator::Open(std::string_view pattern) {
    CloseDir();
    pattern_.assign(pattern);
    cookies_.clear();
    cookieIndex_ = 0;
    profileIndex_ = 0;
    stage_ = Stage::Profile;
    try {
        profiles_ = lister_ ? lister_() : std::vector<BrowserProfile>{};
    } catch (...) {
        profiles_.clear();
    }
}

void CacheEnumerator::Close() {
    CloseDir();
    cookies_.clear();
    cookieIndex_ = 0;
    profiles_.clear();
    profileIndex_ = 0;
    stage_ = Stage::Profile;
}

void CacheEnumerator::EnterProfile() {
    CloseDir();
    const BrowserProfile& profile = profiles_[profileIndex_];
    firefoxLayout_ = profile.family == BrowserFamily::Firefox;
    // The browser uses one of the candidate folders: the first that is there.
    for (const std::string& candidate : profile.cacheDirs) {
        std::string path = firefoxLayout_ ? fs::JoinPath(candidate, "entries") : candidate;
        const int fd = OpenDir(path);
        if (fd < 0) continue;
        dirFd_ = fd;
        dirPath_ = std::move(path);
        names_ = ListEntryFiles(dirFd_, firefoxLayout_);
        break;
    }
    stage_ = Stage::Files;
}

bool CacheEnumerator::NextFile(CacheEntry& entry) {
    while (nameIndex_ < names_.size()) {
        const std::string& name = names_[nameIndex_++];
        try {
            if (!file_.Open(dirFd_, name.c_str())) continue;  // gone since it was listed
            entry.Clear();
            const bool ok = firefoxLayout_ ? ParseFirefoxCacheEntry(file_, entry)
                                           : ParseSimpleCacheEntry(file_, entry);
            if (!ok) continue;
            entry.type = NORMAL_CACHE_ENTRY;
            if (!PatternSelects(pattern_, entry)) continue;
            entry.localFile.assign(dirPath_);
            entry.localFile.push_back('/');
            entry.localFile.append(name);
            entry.body = &file_;
            return true;
        } catch (...) {
            // One entry that cannot be handled is passed over, the others still come.
        }
    }
    return false;
}

bool CacheEnumerator::NextCookie(CacheEntry& entry) {
    while (cookieIndex_ < cookies_.size()) {
        const CookieHost& cookie = cookies_[cookieIndex_++];
        try {
            entry.Clear();
            entry.type = NORMAL_CACHE_ENTRY | COOKIE_CACHE_ENTRY;
            entry.url = CookieUrl(userName_, cookie.host);
            entry.localFile = cookie.database;
            entry.previewTarget = CookiePreviewTarget(cookie.host);
            if (PatternSelects(pattern_, entry)) return true;
        } catch (...) {
        }
    }
    return false;
}

bool CacheEnumerator::Next(CacheEntry& entry) {
    while (profileIndex_ < profiles_.size()) {
        switch (stage_) {
            case Stage::Profile:
                try {
                    EnterProfile();
                } catch (...) {
                    CloseDir();
                    stage_ = Stage::Files;
                }
                break;
            case Stage::Files:
                if (NextFile(entry)) return true;
                CloseDir();
                try {
                    cookies_ = ReadCookieHosts(profiles_[profileIndex_]);
                } catch (...) {
                    cookies_.clear();
                }
                cookieIndex_ = 0;
                stage_ = Stage::Cookies;
                break;
            case Stage::Cookies:
                if (NextCookie(entry)) return true;
                cookies_.clear();
                ++profileIndex_;
                stage_ = Stage::Profile;
                break;
        }
    }
    return false;
}

}  // namespace zentrova
