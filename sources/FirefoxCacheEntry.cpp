#include "FirefoxCacheEntry.h"

#include <cstdint>

namespace zentrova {
namespace {

constexpr std::uint64_t kChunkSize = 262144;
constexpr std::uint64_t kTrailerSize = 8;  // a u32 we do not need, then the metadata offset
constexpr std::uint64_t kFixedHeaderSize = 32;

std::uint32_t Be32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

// "1;<offset>,<type>": the body proper ends at <offset>, alternative data follows it.
bool AltDataOffset(std::string_view value, std::uint64_t& offset) {
    const std::size_t semi = value.find(';');
    if (semi == std::string_view::npos) return false;
    std::uint64_t v = 0;
    std::size_t i = semi + 1, digits = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i, ++digits) {
        if (v > (~std::uint64_t{0} - 9) / 10) return false;
        v = v * 10 + static_cast<std::uint64_t>(value[i] - '0');
    }
    if (digits == 0) return false;
    offset = v;
    return true;
}

}  // namespace

std::string_view FirefoxKeyToUrl(std::string_view key) {
    if (const std::size_t tag = key.find(",:"); tag != std::string_view::npos)
        return key.substr(tag + 2);
    if (!key.empty() && key.front() == ':') return key.substr(1);
    return key;
}

bool ParseFirefoxCacheEntry(ByteSource& source, CacheEntry& entry) {
    const std::uint64_t size = source.Size();
    if (size < kTrailerSize + kFixedHeaderSize + 4) return false;
    const std::string_view last = source.Read(size - 4, 4);
    if (last.size() != 4) return false;
    const std::uint64_t off = Be32(last.data());
    if (off > size - kTrailerSize) return false;

    // All of the metadata in one read; positions below are relative to `off`.
    const std::uint64_t metaSize = size - kTrailerSize - off;
    const std::uint64_t chunks = (off + kChunkSize - 1) / kChunkSize;
    const std::uint64_t headerAt = 4 + 2 * chunks;
    if (headerAt + kFixedHeaderSize > metaSize) return false;
    const std::string_view meta = source.Read(off, static_cast<std::size_t>(metaSize));
    if (meta.size() != metaSize) return false;

    const std::uint64_t keySize = Be32(meta.data() + headerAt + 24);
    const std::uint64_t keyAt = headerAt + kFixedHeaderSize;
    if (keySize + 1 > metaSize - keyAt) return false;
    entry.url.assign(FirefoxKeyToUrl(meta.substr(keyAt, keySize)));
    entry.bodyOffset = 0;
    entry.bodyLength = off;

    std::string_view elements = meta.substr(keyAt + keySize + 1);
    while (!elements.empty()) {
        const std::size_t nameEnd = elements.find('\0');
        if (nameEnd == 0 || nameEnd == std::string_view::npos) break;
        const std::string_view name = elements.substr(0, nameEnd);
        const std::size_t valueEnd = elements.find('\0', nameEnd + 1);
        const std::string_view value = elements.substr(nameEnd + 1, valueEnd - nameEnd - 1);
        if (name == "response-head") {
            TakeResponseHeaders(value, entry);
        } else if (name == "alt-data") {
            std::uint64_t altOffset = 0;
            if (AltDataOffset(value, altOffset) && altOffset < entry.bodyLength)
                entry.bodyLength = altOffset;
        }
        if (valueEnd == std::string_view::npos) break;
        elements.remove_prefix(valueEnd + 1);
    }
    return true;
}

}  // namespace zentrova
