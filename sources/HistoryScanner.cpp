#include "HistoryScanner.h"

#include <exception>

namespace zentrova {

std::string_view CutAtFirstAt(std::string_view url) {
    const auto at = url.find('@');
    return at == std::string_view::npos ? url : url.substr(at + 1);
}

namespace {

void ScanEntry(const URLHistoryItem* item, ScanController& scan) {
    if (!item) return;
    const std::string_view url = item->URL();
    const std::string_view cut = CutAtFirstAt(url);
    const std::string_view title = item->Title();

    std::string matchedWord;
    bool siteHit = false;
    if (!scan.Matcher().MatchCandidate(cut, "", title, matchedWord, siteHit)) return;

    Finding finding;
    finding.Text = cut;
    finding.TypeText = ItemTypeText(url);
    finding.MatchedWord = std::move(matchedWord);
    finding.PreviewTarget = cut;
    finding.SiteHit = siteHit;
    finding.Source = FindingSource::History;
    scan.AddFinding(finding);
}

}  // namespace

void ScanUrlHistory(const CURLHistory& history, ScanController& scan) {
    ScanDisplay& display = scan.Display();
    display.SetPathBold(false);
    display.SetPathText("Scanning Internet History...");

    // Wide counters: a history of more than 32,766 entries is walked whole.
    const std::int64_t count = history.Count();
    std::int64_t progress = 0;
    for (std::int64_t index = 1; index <= count; ++index) {
        if (scan.StopRequested()) break;
        display.PumpMessages();
        ++progress;
        ++scan.WebItemsScanned();
        try {
            ScanEntry(history.Item(index), scan);
        } catch (const std::exception&) {
            // A failing entry is skipped; the walk goes on with the next.
        }
        display.PumpMessages();
        display.SetProgressValue(static_cast<float>(progress));
        display.ShowScannedCount(scan.WebItemsScanned());
    }
}

}  // namespace zentrova
