#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "CacheEntry.h"

namespace zentrova {

inline constexpr std::size_t kTitleBlockSize = 20480;
// Bounds on one body, so that a decompression bomb or a gigabyte "page" cannot stall the scan.
inline constexpr std::uint64_t kTitleMaxDecodedBytes = 64ull << 20;
inline constexpr std::size_t kTitleMaxBytes = 1u << 20;

// A page: the stored response says text/html, or the path of the address ends in .htm/.html.
bool IsPage(std::string_view url, std::string_view contentType);

// Finds the first "<title>" and the first "</title>" in a text fed in blocks, each block
// lower-cased, tags found across block boundaries; says when it needs no more.
class TitleFinder {
  public:
    // False once the answer is settled: both tags seen, or "</title>" seen first.
    bool Feed(std::string_view block);
    // The lower-cased text between the tags; empty when either is missing or out of order.
    std::string Title() const;

  private:
    std::uint64_t pos_ = 0;  // bytes fed so far
    std::int64_t openEnd_ = -1;
    std::int64_t closeStart_ = -1;
    std::string carry_;  // the last bytes of the previous block, lower-cased
    std::string buf_;
    std::string capture_;
};

// The lower-cased title of a stored page body [offset, offset + length) of `source`, undoing
// the content coding as it reads; reading stops once both tags are found. Empty when there
// is none, when the body cannot be read, or when its coding is unknown.
std::string GetPageTitle(ByteSource& source, std::uint64_t offset, std::uint64_t length,
                         std::string_view contentEncoding);
std::string GetPageTitle(const CacheEntry& entry);

// The title as a reader sees it: &amp;-style and ASCII numeric references decoded, runs of
// white space made one space, trimmed.
std::string TidyTitle(std::string_view title);

}  // namespace zentrova
