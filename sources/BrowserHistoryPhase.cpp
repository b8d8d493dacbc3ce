#include "BrowserPhases.h"
#include "HistoryScanner.h"
#include "UrlHistory.h"

namespace zentrova {

namespace {

// The history phase over the URL histories of every browser profile under one home.
class BrowserHistoryPhase : public HistoryPhase {
  public:
    explicit BrowserHistoryPhase(std::string home) : history_(std::move(home)) {}
    void Refresh() override { history_.Refresh(); }
    std::int64_t Count() const override { return history_.Count(); }
    void ScanUrlHistory(ScanController& scan) override { zentrova::ScanUrlHistory(history_, scan); }

  private:
    CURLHistory history_;
};

}  // namespace

std::unique_ptr<HistoryPhase> MakeBrowserHistoryPhase(const std::string& home) {
    return std::make_unique<BrowserHistoryPhase>(home);
}

}  // namespace zentrova
