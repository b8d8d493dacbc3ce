#include "TerminalDisplay.h"

#include <time.h>

#include <cinttypes>
#include <cmath>

namespace zentrova::cli {
namespace {

constexpr std::int64_t kTickNs = 100'000'000;  // ten redraws a second at most

std::int64_t NowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

TerminalDisplay::TerminalDisplay(FindingWriter& writer, std::FILE* progressStream,
                                 bool showProgress, bool flushEachFinding,
                                 const volatile std::sig_atomic_t* interrupted)
    : writer_(writer),
      progressStream_(progressStream),
      showProgress_(showProgress),
      flushEachFinding_(flushEachFinding),
      interrupted_(interrupted) {}

void TerminalDisplay::SetPhase(std::string phase) {
    phase_ = std::move(phase);
    nextTickNs_ = 0;  // show a new phase at the next yield
}

void TerminalDisplay::SetFileText(std::string_view text) {
    // Only the end texts are shown; file names pass by far too fast to read.
    if (text == "Scan Completed" || text == "Scan stopped by user") endText_ = text;
}

void TerminalDisplay::SetProgressValue(float value) {
    if (value < min_ || value > max_) return;
    value_ = value;
}

void TerminalDisplay::AddRow(const Finding& finding) {
    ++rows_;
    writer_.Write(finding);
    if (flushEachFinding_) writer_.Flush();
}

void TerminalDisplay::PumpMessages() {
    // Like the STOP button, the interrupt acts only once STOP is enabled: pressed during
    // START's first yield it would be forgotten by START's own reset of StoppedByUser. An
    // early interrupt waits for the next yield instead.
    if (interrupted_ && *interrupted_ && !stopSent_ && controller_ && stopEnabled_) {
        stopSent_ = true;
        controller_->Stop();
    }
    const std::int64_t now = NowNs();
    if (now < nextTickNs_) return;
    nextTickNs_ = now + kTickNs;
    if (writer_.HasPending()) writer_.Flush();
    if (showProgress_) Redraw();
}

void TerminalDisplay::Redraw() {
    line_ = "\r";
    line_ += phase_.empty() ? "starting" : phase_;
    char figures[96];
    const double percent = max_ > min_ ? (value_ - min_) / (max_ - min_) * 100.0 : 0.0;
    std::snprintf(figures, sizeof figures, "  files %" PRId64 "  hits %" PRId64 "  %3.0f%%",
                  scanned_, hits_, busy_ ? 0.0 : std::floor(percent));
    line_ += figures;
    line_ += "\033[K";
    std::fwrite(line_.data(), 1, line_.size(), progressStream_);
    std::fflush(progressStream_);
}

void TerminalDisplay::Finish() {
    writer_.Flush();
    if (!showProgress_) return;
    char figures[96];
    std::snprintf(figures, sizeof figures, ": %" PRId64 " files, %d hits", scanned_, rows_);
    line_ = "\r";
    line_ += endText_.empty() ? std::string("Scan ended") : endText_;
    line_ += figures;
    line_ += "\033[K\n";
    std::fwrite(line_.data(), 1, line_.size(), progressStream_);
    std::fflush(progressStream_);
}

}  // namespace zentrova::cli
