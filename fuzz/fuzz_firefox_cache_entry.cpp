// Any bytes as a Firefox cache2 entry file: the parser must answer, and a body range it gives
// must lie inside the bytes.
#include <cstdint>
#include <cstdlib>

#include "FirefoxCacheEntry.h"
#include "PageTitle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zentrova::MemoryByteSource source(bytes);
    zentrova::CacheEntry entry;
    if (!zentrova::ParseFirefoxCacheEntry(source, entry)) return 0;
    if (entry.bodyOffset > size || entry.bodyLength > size - entry.bodyOffset) std::abort();
    entry.body = &source;
    if (zentrova::IsPage(entry.url, entry.contentType)) (void)zentrova::GetPageTitle(entry);
    return 0;
}
