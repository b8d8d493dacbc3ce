#pragma once

#include <cstdint>
#include <string>

#include "Category.h"
#include "Finding.h"
#include "NameMatcher.h"
#include "PatternTables.h"
#include "ScanDisplay.h"
#include "ScanSources.h"

namespace zentrova {

// The stores a scan walks. A null phase is an empty store; a null drive source means no
// drives. None is owned.
struct ScanSources {
    HistoryPhase* history = nullptr;
    CachePhase* cache = nullptr;
    DrivePhase* drives = nullptr;
    DriveSource* driveList = nullptr;
};

inline constexpr float kBusyRange = 200.0f;
inline constexpr float kDriveScale = 500000.0f;
inline constexpr int kBusyTickMs = 5;
inline constexpr double kWidthMarginTwips = 10.0;
inline constexpr double kExtraMarginTwips = 280.0;
inline constexpr int kRowThreshold = 8;

// Runs one scan from START to its end text, all on the calling thread: the phases call
// Display().PumpMessages() after every item, and STOP (or a timer tick) re-enters here.
class ScanController {
  public:
    ScanController(ScanDisplay& display, ResultsList& list, ScanSources sources,
                   std::string ownSiteHost);

    PatternSet& Patterns() { return patterns_; }
    void LoadPatternTables() { patterns_.LoadPatternTables(); }

    void Start(const CategorySwitches& switches);  // click of START; ignored while running
    void Stop();                                   // click of STOP
    void BusyTick();                               // tick of Timer2
    bool Running() const { return running_; }

    // For the phases.
    bool StopRequested() const { return stopRequested_; }
    ScanDisplay& Display() { return display_; }
    const NameMatcher& Matcher() const { return matcher_; }
    void AddFinding(const Finding& finding);
    std::int64_t& WebItemsScanned() { return webItemsScanned_; }
    std::int64_t& DiskFilesScanned() { return diskFilesScanned_; }
    double DriveUsedBytes() const { return driveUsedBytes_; }
    double& DriveBytesScanned() { return driveBytesScanned_; }
    // bytes / used × 500000, halves to even; nothing when the drive's used bytes are 0.
    void ShowDriveProgress();

    // First column = list width − columns 2 and 3 − 10 twips (− 280 more with extraMargin).
    void FitFirstColumn(bool extraMargin);

  private:
    void BusyWait();
    void RunHistoryPhase();
    void RunCachePhase();
    void RunDrivePhase();
    void End();

    ScanDisplay& display_;
    ResultsList& list_;
    ScanSources sources_;
    std::string ownSiteHost_;
    PatternSet patterns_;
    NameMatcher matcher_;

    bool running_ = false;
    bool stopRequested_ = false;
    bool stoppedByUser_ = false;
    std::int16_t busyStep_ = 0;
    std::int64_t webItemsScanned_ = 0;
    std::int64_t diskFilesScanned_ = 0;
    double driveUsedBytes_ = 0;
    double driveBytesScanned_ = 0;
};

// Used bytes (total − free) of the file system that holds `root`; 0 when that is unknown.
double GetUsedBytes(const std::string& root);

}  // namespace zentrova
