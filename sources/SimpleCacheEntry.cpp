#include "SimpleCacheEntry.h"

#include <endian.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zentrova {
namespace {

constexpr std::uint64_t kInitialMagic = 0xFCFB6D1BA7725C30ull;
constexpr std::uint64_t kFinalMagic = 0xF4FA6F45970D41D8ull;
constexpr std::uint64_t kHeaderSize = 24;
constexpr std::uint64_t kEofSize = 24;
constexpr std::uint32_t kFlagKeySha256 = 2;
constexpr std::uint64_t kKeySha256Size = 32;

std::uint32_t Le32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return le32toh(v);
}

std::uint64_t Le64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return le64toh(v);
}

}  // namespace

std::string_view SimpleCacheKeyToUrl(std::string_view key) {
    for (;;) {
        std::size_t digits = 0;
        while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') ++digits;
        if (digits == 0 || digits >= key.size() || key[digits] != '/') break;
        key.remove_prefix(digits + 1);
    }
    if (key.substr(0, 4) == "_dk_") {
        const std::size_t space = key.rfind(' ');
        return space == std::string_view::npos ? key.substr(4) : key.substr(space + 1);
    }
    return key;
}

bool ParseSimpleCacheEntry(ByteSource& source, CacheEntry& entry) {
    const std::uint64_t size = source.Size();
    if (size < kHeaderSize + 2 * kEofSize) return false;

    const std::uint64_t e0 = size - kEofSize;
    std::string_view eof0 = source.Read(e0, kEofSize);
    if (eof0.size() != kEofSize || Le64(eof0.data()) != kFinalMagic) return false;
    const std::uint32_t flags0 = Le32(eof0.data() + 8);
    const auto s0size = static_cast<std::int32_t>(Le32(eof0.data() + 16));
    const std::uint64_t sha = (flags0 & kFlagKeySha256) ? kKeySha256Size : 0;
    if (s0size < 0 || sha + static_cast<std::uint64_t>(s0size) + kEofSize + kHeaderSize > e0)
        return false;
    const std::uint64_t s0start = e0 - sha - static_cast<std::uint64_t>(s0size);
    const std::uint64_t e1 = s0start - kEofSize;  // stream 1's own size field is not kept

    const std::string_view eof1 = source.Read(e1, kEofSize);
    if (eof1.size() != kEofSize || Le64(eof1.data()) != kFinalMagic) return false;

    const std::string_view header = source.Read(0, kHeaderSize);
    if (header.size() != kHeaderSize || Le64(header.data()) != kInitialMagic) return false;
    const std::uint64_t keyLength = Le32(header.data() + 12);
    if (kHeaderSize + keyLength > e1) return false;

    const std::string_view key = source.Read(kHeaderSize, static_cast<std::size_t>(keyLength));
    if (key.size() != keyLength) return false;
    entry.url.assign(SimpleCacheKeyToUrl(key));
    entry.bodyOffset = kHeaderSize + keyLength;
    entry.bodyLength = e1 - entry.bodyOffset;

    // The response info holds the raw header block, its length in the u32 before "HTTP/".
    const std::string_view stream0 = source.Read(s0start, static_cast<std::size_t>(s0size));
    const std::size_t http = stream0.find("HTTP/");
    if (http != std::string_view::npos) {
        std::size_t length = stream0.size() - http;
        if (http >= 4) length = std::min<std::size_t>(length, Le32(stream0.data() + http - 4));
        TakeResponseHeaders(stream0.substr(http, length), entry);
    }
    return true;
}

}  // namespace zentrova
