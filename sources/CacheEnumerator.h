#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BrowserProfiles.h"
#include "CacheEntry.h"
#include "CookieHosts.h"
#include "FileServices.h"

namespace zentrova {

// One enumeration of cache entries at a time, one entry at a time.
class CacheEntrySource {
  public:
    virtual ~CacheEntrySource() = default;
    // Starts a fresh enumeration of the entries that `pattern` selects.
    virtual void Open(std::string_view pattern) = 0;
    // The next entry; false at the end. The entry, and the bytes it points at, stay valid
    // until the next call.
    virtual bool Next(CacheEntry& entry) = 0;
    // Ends the enumeration early: whatever it holds open is let go.
    virtual void Close() {}
};

// The search pattern works as a prefix of the address, compared without regard to case
// (URL schemes are case-insensitive): "http" selects http and https. Cookie entries are
// always selected; an empty pattern selects everything.
bool PatternSelects(std::string_view pattern, const CacheEntry& entry);

// The bytes of one entry file. It reads the file's tail (the whole of a small file) at the
// first request and its head when asked for it, and serves later requests from those when it
// can, so parsing an entry and reading a small page costs one or two reads.
class FileByteSource final : public ByteSource {
  public:
    static constexpr std::size_t kTailWindow = 32768;
    static constexpr std::size_t kHeadWindow = 4096;

    FileByteSource();
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    bool Open(int dirFd, const char* name);  // false unless a regular file could be opened
    void Close();

    std::uint64_t Size() const override { return size_; }
    std::string_view Read(std::uint64_t offset, std::size_t count) override;

  private:
    std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t count);

    std::optional<fs::ReadOnlyFile> file_;
    std::uint64_t size_ = 0;
    std::unique_ptr<char[]> tail_;
    std::uint64_t tailAt_ = 0;
    std::size_t tailLength_ = 0;
    bool tailLoaded_ = false;
    std::unique_ptr<char[]> head_;
    std::size_t headLength_ = 0;
    bool headLoaded_ = false;
    std::vector<char> scratch_;
};

// Every cache entry of every browser profile, in a fixed order: profile by profile (in the
// order the lister gives), each profile's cache entry files sorted by name, then its cookie
// hosts sorted. A file that is not a complete entry, or that is gone, is passed over.
class CacheEnumerator final : public CacheEntrySource {
  public:
    using ProfileLister = std::function<std::vector<BrowserProfile>()>;

    // `userName` goes into the cookie entries' addresses.
    CacheEnumerator(ProfileLister profiles, std::string userName);
    ~CacheEnumerator() override;

    void Open(std::string_view pattern) override;
    bool Next(CacheEntry& entry) override;
    void Close() override;

  private:
    enum class Stage { Profile, Files, Cookies };

    void EnterProfile();
    void CloseDir();
    bool NextFile(CacheEntry& entry);
    bool NextCookie(CacheEntry& entry);

    ProfileLister lister_;
    std::string userName_;
    std::string pattern_;

    std::vector<BrowserProfile> profiles_;
    std::size_t profileIndex_ = 0;
    Stage stage_ = Stage::Profile;

    int dirFd_ = -1;
    std::string dirPath_;
    bool firefoxLayout_ = false;
    std::vector<std::string> names_;
    std::size_t nameIndex_ = 0;
    FileByteSource file_;

    std::vector<CookieHost> cookies_;
    std::size_t cookieIndex_ = 0;
};

}  // namespace zentrova
