// Placeholder cache phase until the cache reader lands; delete this file then.
// Weak, so that the real definitions win if both are linked in the meantime.
#include "BrowserPhases.h"

namespace zentrova {
namespace {

class PendingCachePhase : public CachePhase {
  public:
    std::int64_t GetCacheURLList(int, const std::string&, ScanController&) override { return 0; }
};

}  // namespace

__attribute__((weak)) std::unique_ptr<CachePhase> MakeBrowserCachePhase(const std::string&) {
    return std::make_unique<PendingCachePhase>();
}

}  // namespace zentrova
