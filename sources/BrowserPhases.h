#pragma once

#include <memory>
#include <string>

#include "ScanSources.h"

namespace zentrova {

// The history and cache phases over every browser profile under `home`.
std::unique_ptr<HistoryPhase> MakeBrowserHistoryPhase(const std::string& home);
std::unique_ptr<CachePhase> MakeBrowserCachePhase(const std::string& home);

}  // namespace zentrova
