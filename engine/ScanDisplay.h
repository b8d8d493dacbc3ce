#pragma once

#include <cstdint>
#include <string_view>

#include "Finding.h"

namespace zentrova {

// What a scan needs of the window. The GUI, the headless scanner and the tests each supply
// their own. Texts are raw bytes (file names need not be valid UTF-8).
class ScanDisplay {
  public:
    virtual ~ScanDisplay() = default;

    virtual void SetPathText(std::string_view text) = 0;
    virtual void SetPathBold(bool bold) = 0;
    virtual void SetFileText(std::string_view text) = 0;
    virtual void SetFileBold(bool bold) = 0;
    // Shown as the number preceded by one space for the sign (" 12").
    virtual void ShowScannedCount(std::int64_t count) = 0;
    virtual void ShowHitCount(std::int64_t count) = 0;
    // START shows "0" (no leading space) on both counters.
    virtual void ResetCounterCaptions() = 0;

    virtual void SetProgressMin(float value) = 0;
    virtual void SetProgressMax(float value) = 0;
    // A value outside min..max is not applied: the bar keeps its previous value.
    virtual void SetProgressValue(float value) = 0;
    virtual float ProgressMax() const = 0;

    // Handles pending window messages; may re-enter the controller (STOP, timer ticks).
    virtual void PumpMessages() = 0;

    virtual void SetBusyTimerEnabled(bool enabled) = 0;  // Timer2, 5 ms ticks
    virtual bool BusyTimerEnabled() const = 0;
    virtual void SetStartEnabled(bool enabled) = 0;
    virtual void SetStopEnabled(bool enabled) = 0;
    virtual void ShowStartHints(bool on) = 0;
};

// The row operations of the results list. Widths are in twips.
class ResultsList {
  public:
    virtual ~ResultsList() = default;

    virtual void ClearRows() = 0;
    virtual void AddRow(const Finding& finding) = 0;  // appended at the end
    virtual void SetRowRed(int row) = 0;              // 0-based row index
    virtual int RowCount() const = 0;
    virtual double ListWidth() const = 0;
    virtual double ColumnWidth(int column) const = 0;  // 0-based
    virtual void SetColumnWidth(int column, double twips) = 0;
};

}  // namespace zentrova
