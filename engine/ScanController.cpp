#include "ScanController.h"

#include <sys/statvfs.h>

#include <cmath>
#include <utility>

namespace zentrova {

ScanController::ScanController(ScanDisplay& display, ResultsList& list, ScanSources sources,
                               std::string ownSiteHost)
    : display_(display), list_(list), sources_(sources), ownSiteHost_(std::move(ownSiteHost)) {}

void ScanController::BusyWait() {
    display_.SetPathBold(true);
    display_.SetPathText("System initializing,please wait...");
    display_.SetProgressMin(0);
    display_.SetProgressMax(kBusyRange);
    display_.SetProgressValue(0);
    busyStep_ = 0;
    display_.SetBusyTimerEnabled(true);
    display_.PumpMessages();
}

void ScanController::Start(const CategorySwitches& switches) {
    if (running_) return;
    running_ = true;

    display_.SetPathBold(true);
    display_.ShowStartHints(false);
    display_.SetPathText("System initializing,please wait...");

    busyStep_ = 0;
    display_.SetProgressMin(0);
    display_.SetProgressMax(kBusyRange);
    display_.SetProgressValue(0);
    display_.SetBusyTimerEnabled(true);
    display_.PumpMessages();

    list_.ClearRows();
    display_.SetStartEnabled(false);
    display_.SetStopEnabled(true);
    stoppedByUser_ = false;
    display_.ResetCounterCaptions();
    diskFilesScanned_ = 0;
    webItemsScanned_ = 0;
    display_.SetFileBold(false);
    display_.SetFileText("");
    FitFirstColumn(false);

    if (!patterns_.BuildActivePatterns(switches)) {
        display_.SetBusyTimerEnabled(false);
        display_.SetPathText("");
        display_.SetStartEnabled(true);
        display_.SetStopEnabled(false);
        running_ = false;
        return;
    }
    matcher_ = NameMatcher(patterns_.ActivePatterns(), patterns_.SitePatterns(), ownSiteHost_);

    bool historyRan = false;
    if (!stopRequested_) {
        RunHistoryPhase();
        historyRan = true;
    }
    if (historyRan && !stopRequested_) RunCachePhase();
    RunDrivePhase();
    End();
}

void ScanController::RunHistoryPhase() {
    std::int64_t n = 0;
    if (sources_.history) {
        sources_.history->Refresh();
        n = sources_.history->Count();
    }
    display_.SetBusyTimerEnabled(false);
    display_.SetProgressMin(0);
    if (n > 0) {
        display_.SetProgressMax(static_cast<float>(n));
        sources_.history->ScanUrlHistory(*this);
    }
}

void ScanController::RunCachePhase() {
    BusyWait();
    const std::string pattern = "http";
    const std::int64_t m = sources_.cache ? sources_.cache->GetCacheURLList(0, pattern, *this) : 0;
    display_.SetBusyTimerEnabled(false);
    display_.SetProgressMin(0);
    if (m > 0) {
        display_.SetProgressMax(static_cast<float>(m));
        sources_.cache->GetCacheURLList(1, pattern, *this);
    }
}

void ScanController::RunDrivePhase() {
    if (display_.BusyTimerEnabled()) display_.SetBusyTimerEnabled(false);
    display_.PumpMessages();
    if (!sources_.driveList) return;
    const std::vector<DriveEntry> drives = sources_.driveList->ListDrives();
    for (const DriveEntry& drive : drives) {
        if (stopRequested_) break;
        if (!drive.fixed) continue;
        driveUsedBytes_ = sources_.driveList->UsedBytes(drive.name);
        driveBytesScanned_ = 0;
        display_.SetProgressMin(0);
        display_.SetProgressMax(kDriveScale);
        if (sources_.drives) sources_.drives->SearchFile(drive.name, *this);
        display_.SetProgressValue(kDriveScale);
    }
}

void ScanController::End() {
    stopRequested_ = false;
    display_.SetStartEnabled(true);
    display_.SetStopEnabled(false);
    display_.SetFileBold(true);
    display_.SetFileText(stoppedByUser_ ? "Scan stopped by user" : "Scan Completed");
    display_.SetPathText("");
    display_.SetProgressValue(display_.ProgressMax());
    if (display_.BusyTimerEnabled()) display_.SetBusyTimerEnabled(false);
    display_.ShowStartHints(false);
    running_ = false;
}

void ScanController::Stop() {
    stopRequested_ = true;
    display_.SetStopEnabled(false);
    stoppedByUser_ = true;
}

void ScanController::BusyTick() {
    busyStep_ = static_cast<std::int16_t>(busyStep_ + 1);
    if (display_.ProgressMax() < busyStep_) {
        busyStep_ = 0;
        display_.SetProgressValue(0);
    }
    display_.SetProgressValue(busyStep_);
}

void ScanController::AddFinding(const Finding& finding) {
    list_.AddRow(finding);
    const int rows = list_.RowCount();
    display_.ShowHitCount(rows);
    if (finding.SiteHit) list_.SetRowRed(rows - 1);
    if (rows > kRowThreshold) FitFirstColumn(true);
}

void ScanController::ShowDriveProgress() {
    if (driveUsedBytes_ == 0) return;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double value = std::nearbyint(driveBytesScanned_ / driveUsedBytes_ * kDriveScale);
    display_.SetProgressValue(static_cast<float>(value));
}

void ScanController::FitFirstColumn(bool extraMargin) {
    double width =
        list_.ListWidth() - list_.ColumnWidth(1) - list_.ColumnWidth(2) - kWidthMarginTwips;
    if (extraMargin) width -= kExtraMarginTwips;
    list_.SetColumnWidth(0, width);
}

double GetUsedBytes(const std::string& root) {
    struct statvfs st {};
    if (::statvfs(root.c_str(), &st) != 0) return 0;
    return static_cast<double>(st.f_blocks - st.f_bfree) * static_cast<double>(st.f_frsize);
}

}  // namespace zentrova
