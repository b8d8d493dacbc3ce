// Placeholder phases until the browser history and cache readers land; delete this file then.
// Weak, so that the real definitions win if both are linked in the meantime.
#include "BrowserPhases.h"

namespace zentrova {
namespace {

class PendingHistoryPhase : public HistoryPhase {
  public:
    void Refresh() override {}
    std::int64_t Count() const override { return 0; }
    void ScanUrlHistory(ScanController&) override {}
};

class PendingCachePhase : public CachePhase {
  public:
    std::int64_t GetCacheURLList(int, const std::string&, ScanController&) override { return 0; }
};

}  // namespace

__attribute__((weak)) std::unique_ptr<HistoryPhase> MakeBrowserHistoryPhase(const std::string&) {
    return std::make_unique<PendingHistoryPhase>();
}

__attribute__((weak)) std::unique_ptr<CachePhase> MakeBrowserCachePhase(const std::string&) {
    return std::make_unique<PendingCachePhase>();
}

}  // namespace zentrova
