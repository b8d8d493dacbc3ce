#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CacheEntry.h"
#include "CacheEnumerator.h"
#include "ScanController.h"
#include "ScanSources.h"

namespace zentrova {

inline constexpr const char* kCacheScanningText = "Scanning Internet Temporary Files...";

// The cache phase: a count pass and a scan pass over the entries of `source`. Every address
// (and the title of every cached page) goes to the matcher; hits become findings.
class CacheScanner final : public CachePhase {
  public:
    explicit CacheScanner(std::unique_ptr<CacheEntrySource> source);

    std::int64_t GetCacheURLList(int nFlag, const std::string& pattern,
                                 ScanController& scan) override;

  private:
    void Examine(std::int64_t& counter, ScanController& scan);

    std::unique_ptr<CacheEntrySource> source_;
    CacheEntry entry_;
    std::string title_;
    std::string matchedWord_;
};

}  // namespace zentrova
