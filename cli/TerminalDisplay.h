#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "FindingWriter.h"
#include "ScanController.h"
#include "ScanDisplay.h"

namespace zentrova::cli {

// The window of the headless scanner: findings go to the writer as they come, progress is
// redrawn in place on stderr at most ten times a second, and an interrupt (the flag that a
// SIGINT handler sets) presses STOP. The display operations only record the newest values,
// so the walk pays next to nothing for them.
class TerminalDisplay : public ScanDisplay, public ResultsList {
  public:
    TerminalDisplay(FindingWriter& writer, std::FILE* progressStream, bool showProgress,
                    bool flushEachFinding, const volatile std::sig_atomic_t* interrupted);

    void Attach(ScanController& controller) { controller_ = &controller; }
    void SetPhase(std::string phase);
    void Finish();  // final progress line and the output's last flush
    bool Interrupted() const { return stopSent_; }

    // ScanDisplay
    void SetPathText(std::string_view) override {}
    void SetPathBold(bool) override {}
    void SetFileText(std::string_view text) override;
    void SetFileBold(bool) override {}
    void ShowScannedCount(std::int64_t count) override { scanned_ = count; }
    void ShowHitCount(std::int64_t count) override { hits_ = count; }
    void ResetCounterCaptions() override { scanned_ = hits_ = 0; }
    void SetProgressMin(float value) override { min_ = value; }
    void SetProgressMax(float value) override { max_ = value; }
    void SetProgressValue(float value) override;
    float ProgressMax() const override { return max_; }
    void PumpMessages() override;
    void SetBusyTimerEnabled(bool enabled) override { busy_ = enabled; }
    bool BusyTimerEnabled() const override { return busy_; }
    void SetStartEnabled(bool) override {}
    void SetStopEnabled(bool enabled) override { stopEnabled_ = enabled; }
    void ShowStartHints(bool) override {}

    // ResultsList
    void ClearRows() override { rows_ = 0; }
    void AddRow(const Finding& finding) override;
    void SetRowRed(int) override {}
    int RowCount() const override { return rows_; }
    double ListWidth() const override { return 0; }
    double ColumnWidth(int) const override { return 0; }
    void SetColumnWidth(int, double) override {}

  private:
    void Redraw();

    FindingWriter& writer_;
    std::FILE* progressStream_;
    bool showProgress_;
    bool flushEachFinding_;
    const volatile std::sig_atomic_t* interrupted_;
    ScanController* controller_ = nullptr;

    std::string phase_;
    std::string endText_;
    std::int64_t scanned_ = 0;
    std::int64_t hits_ = 0;
    int rows_ = 0;
    float min_ = 0, max_ = 100, value_ = 0;
    bool busy_ = false;
    bool stopEnabled_ = false;
    bool stopSent_ = false;
    std::int64_t nextTickNs_ = 0;
    std::string line_;
};

}  // namespace zentrova::cli
