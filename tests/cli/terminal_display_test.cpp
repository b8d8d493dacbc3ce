#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FindingWriter.h"
#include "ScanController.h"
#include "TerminalDisplay.h"

namespace zentrova::cli {
namespace {

// A history of `count` entries without hits, walked as the history scanner walks.
class CountingHistory : public HistoryPhase {
  public:
    explicit CountingHistory(int count) : count_(count) {}
    void Refresh() override {}
    std::int64_t Count() const override { return count_; }
    void ScanUrlHistory(ScanController& scan) override {
        for (int i = 0; i < count_; ++i) {
            if (scan.StopRequested()) break;
            scan.Display().PumpMessages();
            ++handled;
            scan.Display().PumpMessages();
        }
    }
    int handled = 0;

  private:
    int count_;
};

// What the terminal shows at the end of a scan that START began with Ctrl-C already pressed
// (the interrupt came during START's first yield, before STOP was enabled).
struct EarlyInterrupt {
    explicit EarlyInterrupt(bool withHistory) {
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* progress = ::open_memstream(&text, &size);
        FindingWriter writer(stdout, OutputFormat::Text);
        const volatile std::sig_atomic_t interrupted = 1;
        TerminalDisplay display(writer, progress, true, false, &interrupted);
        ScanController controller(
            display, display,
            ScanSources{withHistory ? &history : nullptr, nullptr, nullptr, nullptr}, "");
        display.Attach(controller);
        controller.LoadPatternTables();
        controller.Start({true, false, false, false});
        display.Finish();
        std::fclose(progress);
        shown.assign(text, size);
        std::free(text);
        sent = display.Interrupted();
    }
    CountingHistory history{3};
    std::string shown;
    bool sent = false;
};

TEST(TerminalDisplay, InterruptBeforeStopIsEnabledStillEndsAsStopped) {
    for (const bool withHistory : {true, false}) {
        EarlyInterrupt run(withHistory);
        EXPECT_TRUE(run.sent) << withHistory;
        EXPECT_NE(run.shown.find("Scan stopped by user"), std::string::npos)
            << withHistory << ": " << run.shown;
        // STOP lands at the history's first yield: the entry in hand is finished, no more.
        if (withHistory) {
            EXPECT_EQ(run.history.handled, 1);
        }
    }
}

}  // namespace
}  // namespace zentrova::cli
