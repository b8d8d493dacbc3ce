#include "CacheScanner.h"

#include "PageTitle.h"

namespace zentrova {
namespace {

// Each step of handling an entry stands on its own: a step that throws is skipped and the
// handling goes on with the next one.
template <typename Step>
void Guarded(Step&& step) {
    try {
        step();
    } catch (...) {
    }
}

template <typename Step>
bool GuardedBool(Step&& step) {
    try {
        return step();
    } catch (...) {
        return false;
    }
}

}  // namespace

CacheScanner::CacheScanner(std::unique_ptr<CacheEntrySource> source) : source_(std::move(source)) {}

std::int64_t CacheScanner::GetCacheURLList(int nFlag, const std::string& pattern,
                                           ScanController& scan) {
    const bool scanPass = nFlag == 1;
    std::int64_t counter = 0;
    ScanDisplay& display = scan.Display();

    bool more = source_ && GuardedBool([&] {
                    source_->Open(pattern);
                    return source_->Next(entry_);
                });
    if (more) {
        Guarded([&] { display.SetPathBold(false); });
        Guarded([&] { display.SetPathText(kCacheScanningText); });
    }
    while (more) {
        if (scan.StopRequested()) break;
        if (entry_.type & NORMAL_CACHE_ENTRY) {
            Guarded([&] { display.PumpMessages(); });
            if (!(entry_.type & URLHISTORY_CACHE_ENTRY)) {
                if (scanPass)
                    Examine(counter, scan);
                else
                    ++counter;
            }
        }
        more = GuardedBool([&] { return source_->Next(entry_); });
    }
    // A pass that STOP ended must not keep a cache folder and entry file open through the
    // drive phase.
    if (source_) Guarded([&] { source_->Close(); });

    if (!scanPass) return counter;
    Guarded([&] { display.SetProgressValue(static_cast<float>(counter)); });
    return 0;
}

void CacheScanner::Examine(std::int64_t& counter, ScanController& scan) {
    ScanDisplay& display = scan.Display();
    ++counter;
    ++scan.WebItemsScanned();

    title_.clear();
    Guarded([&] {
        if (IsPage(entry_.url, entry_.contentType)) title_ = TidyTitle(GetPageTitle(entry_));
    });

    bool siteHit = false;
    const bool hit = GuardedBool([&] {
        return scan.Matcher().MatchCandidate(entry_.url, "", title_, matchedWord_, siteHit);
    });
    if (hit) {
        Guarded([&] {
            Finding finding;
            finding.Text = entry_.url;
            Guarded([&] { finding.TypeText = ItemTypeText(entry_.url); });
            finding.MatchedWord = matchedWord_;
            finding.PreviewTarget =
                (entry_.type & COOKIE_CACHE_ENTRY) ? entry_.previewTarget : entry_.url;
            finding.SiteHit = siteHit;
            finding.Source = FindingSource::Cache;
            scan.AddFinding(finding);
        });
    }

    Guarded([&] { display.PumpMessages(); });
    Guarded([&] { display.SetProgressValue(static_cast<float>(counter)); });
    Guarded([&] { display.ShowScannedCount(scan.WebItemsScanned()); });
    Guarded([&] { display.SetFileText(entry_.url); });
}

}  // namespace zentrova
