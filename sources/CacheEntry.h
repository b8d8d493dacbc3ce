#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace zentrova {

// Type bits of a cache entry, with the values the scan has always tested.
inline constexpr std::uint32_t NORMAL_CACHE_ENTRY = 0x1;
inline constexpr std::uint32_t COOKIE_CACHE_ENTRY = 0x100000;
inline constexpr std::uint32_t URLHISTORY_CACHE_ENTRY = 0x200000;

// Random access to the bytes of one stored entry. A file-backed source reads lazily and keeps
// what it read, so the parsers can ask for small pieces without paying a system call each.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // The bytes [offset, offset + count), clipped at the end of the source. The view stays valid
    // until the next call. Empty when nothing can be read there.
    virtual std::string_view Read(std::uint64_t offset, std::size_t count) = 0;
};

class MemoryByteSource final : public ByteSource {
  public:
    explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::string_view Read(std::uint64_t offset, std::size_t count) override {
        if (offset >= bytes_.size()) return {};
        return bytes_.substr(static_cast<std::size_t>(offset), count);
    }

  private:
    std::string_view bytes_;
};

// One entry as the cache phase sees it: what the scan needs (address, file, type bits) and
// what the title reader needs (stored response type and coding, where the body lies).
struct CacheEntry {
    std::string url;
    std::string localFile;  // the entry's own file; the cookie database for a cookie entry
    std::uint32_t type = NORMAL_CACHE_ENTRY;
    std::string previewTarget;  // set for cookie entries (there is no per-site cookie file)
    std::string contentType;    // as stored, e.g. "text/html; charset=utf-8"
    std::string contentEncoding;
    std::uint64_t bodyOffset = 0;
    std::uint64_t bodyLength = 0;
    ByteSource* body = nullptr;  // the entry's bytes; valid until the next entry is fetched

    void Clear() {
        url.clear();
        localFile.clear();
        type = NORMAL_CACHE_ENTRY;
        previewTarget.clear();
        contentType.clear();
        contentEncoding.clear();
        bodyOffset = bodyLength = 0;
        body = nullptr;
    }
};

// Takes Content-Type and Content-Encoding from stored response headers: lines separated by
// NUL (Chromium) or CRLF (Firefox), the status line first.
inline void TakeResponseHeaders(std::string_view headers, CacheEntry& entry) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    auto isName = [&](std::string_view line, std::string_view name) {
        if (line.size() <= name.size() || line[name.size()] != ':') return false;
        for (std::size_t i = 0; i < name.size(); ++i)
            if (lower(line[i]) != name[i]) return false;
        return true;
    };
    auto value = [](std::string_view line, std::size_t from) {
        line.remove_prefix(from);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        return line;
    };
    while (!headers.empty()) {
        const std::size_t end = headers.find_first_of(std::string_view("\0\n", 2));
        const std::string_view line = headers.substr(0, end);
        headers = end == std::string_view::npos ? std::string_view{} : headers.substr(end + 1);
        if (entry.contentType.empty() && isName(line, "content-type"))
            entry.contentType.assign(value(line, 13));
        else if (entry.contentEncoding.empty() && isName(line, "content-encoding"))
            entry.contentEncoding.assign(value(line, 17));
    }
}

}  // namespace zentrova
