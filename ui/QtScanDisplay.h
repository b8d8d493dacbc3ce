#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "ScanDisplay.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zentrova::ui {

class ResultsModel;

// The window's side of a scan. Display operations only record the newest values; the
// widgets are brought up to date when the window gets to handle its events: in
// PumpMessages, at most every kPumpInterval and at once after a phase boundary, or from the
// event loop when no scan is pumping. A million files is therefore a few thousand repaints.
class QtScanDisplay : public QObject, public ScanDisplay {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kPumpInterval{10};

    struct Controls {
        QLabel* path = nullptr;     // labScaningPath
        QLabel* file = nullptr;     // labScanningFileName
        QLabel* scanned = nullptr;  // labTotalScan
        QLabel* hits = nullptr;     // labFilesAmount
        QProgressBar* bar = nullptr;
        QPushButton* start = nullptr;
        QPushButton* stop = nullptr;
        QTimer* timer2 = nullptr;
        ResultsModel* rows = nullptr;              // pending rows enter the view on refresh
        std::function<void(bool)> showStartHints;  // the window's ShowStartHints
    };

    explicit QtScanDisplay(Controls controls, QObject* parent = nullptr);

    void SetPathText(std::string_view text) override;
    void SetPathBold(bool bold) override;
    void SetFileText(std::string_view text) override;
    void SetFileBold(bool bold) override;
    void ShowScannedCount(std::int64_t count) override;
    void ShowHitCount(std::int64_t count) override;
    void ResetCounterCaptions() override;
    void SetProgressMin(float value) override;
    void SetProgressMax(float value) override;
    void SetProgressValue(float value) override;
    float ProgressMax() const override { return max_; }
    void PumpMessages() override;
    void SetBusyTimerEnabled(bool enabled) override;
    bool BusyTimerEnabled() const override;
    void SetStartEnabled(bool enabled) override;
    void SetStopEnabled(bool enabled) override;
    void ShowStartHints(bool on) override;

    // Brings every widget up to date with the recorded values now.
    void Refresh();

    float ProgressMin() const { return min_; }
    float ProgressValue() const { return value_; }
    std::uint64_t EventPasses() const { return eventPasses_; }

  private:
    void Changed();

    Controls c_;
    std::string pathText_, fileText_;
    bool pathBold_ = false, fileBold_ = false;
    std::string scannedCaption_, hitsCaption_;
    std::int64_t scannedCount_ = 0, hitsCount_ = 0;
    bool scannedIsCount_ = false, hitsIsCount_ = false;
    // A fresh bar: 0..100 at 0, drawn empty until the first scan sets its range.
    float min_ = 0, max_ = 100, value_ = 0;
    bool barTouched_ = false;

    bool dirty_ = false;
    bool refreshPosted_ = false;
    bool pumpNow_ = true;  // a phase boundary: the next PumpMessages handles events at once
    std::chrono::steady_clock::time_point lastPump_{};
    std::uint64_t eventPasses_ = 0;
};

}  // namespace zentrova::ui
