#include "RecordingDisplay.h"

namespace zentrova::testing {

void RecordingDisplay::SetPathText(std::string_view text) {
    pathText = text;
    if (logLabels) labelLog.push_back("path:" + pathText);
}

void RecordingDisplay::SetFileText(std::string_view text) {
    fileText = text;
    if (logLabels) labelLog.push_back("file:" + fileText);
}

void RecordingDisplay::ShowScannedCount(std::int64_t count) {
    scannedCount = count;
}

void RecordingDisplay::SetProgressValue(float value) {
    if (value < progressMin || value > progressMax) return;
    progressValue = value;
    progressValues.push_back(value);
}

void RecordingDisplay::PumpMessages() {
    ++pumps;
    if (onPump) onPump();
}

}  // namespace zentrova::testing
