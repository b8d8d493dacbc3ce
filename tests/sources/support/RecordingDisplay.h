#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Finding.h"
#include "ScanDisplay.h"

namespace zentrova::testing {

// A display that keeps the newest value of every control and, when asked, a log of the
// label calls. `onPump` runs inside every PumpMessages (to press STOP, change the disk...).
class RecordingDisplay : public ScanDisplay {
  public:
    void SetPathText(std::string_view text) override;
    void SetPathBold(bool bold) override { pathBold = bold; }
    void SetFileText(std::string_view text) override;
    void SetFileBold(bool bold) override { fileBold = bold; }
    void ShowScannedCount(std::int64_t count) override;
    void ShowHitCount(std::int64_t count) override { hitCount = count; }
    void ResetCounterCaptions() override { scannedCount = hitCount = 0; }
    void SetProgressMin(float value) override { progressMin = value; }
    void SetProgressMax(float value) override { progressMax = value; }
    void SetProgressValue(float value) override;
    float ProgressMax() const override { return progressMax; }
    void PumpMessages() override;
    void SetBusyTimerEnabled(bool enabled) override { busyTimer = enabled; }
    bool BusyTimerEnabled() const override { return busyTimer; }
    void SetStartEnabled(bool enabled) override { startEnabled = enabled; }
    void SetStopEnabled(bool enabled) override { stopEnabled = enabled; }
    void ShowStartHints(bool) override {}

    std::string pathText, fileText;
    bool pathBold = false, fileBold = false;
    std::int64_t scannedCount = 0, hitCount = 0;
    float progressMin = 0, progressMax = 100, progressValue = 0;
    std::vector<float> progressValues;  // every value applied
    bool busyTimer = false, startEnabled = true, stopEnabled = false;
    std::int64_t pumps = 0;
    bool logLabels = false;
    std::vector<std::string> labelLog;  // "path:<text>", "file:<text>" when logLabels
    std::function<void()> onPump;
};

class RecordingList : public ResultsList {
  public:
    void ClearRows() override { rows.clear(); }
    void AddRow(const Finding& finding) override { rows.push_back(finding); }
    void SetRowRed(int row) override { redRows.push_back(row); }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    double ListWidth() const override { return 9000; }
    double ColumnWidth(int column) const override { return column == 0 ? 4000 : 1500; }
    void SetColumnWidth(int, double) override {}

    std::vector<Finding> rows;
    std::vector<int> redRows;
};

}  // namespace zentrova::testing
