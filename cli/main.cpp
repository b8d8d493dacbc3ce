// zentrova-scan: the scan of the window, without the window.
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "BrowserPhases.h"
#include "BuildConfig.h"
#include "DiskWalker.h"
#include "FindingWriter.h"
#include "FixedDrives.h"
#include "LabelledPhases.h"
#include "Options.h"
#include "ScanController.h"
#include "TerminalDisplay.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) {
    g_interrupted = 1;
}

constexpr int kFound = 0;
constexpr int kNothingFound = 1;
constexpr int kCannotRun = 2;
constexpr int kInterrupted = 130;

std::string DefaultHome() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// Every open folder level of a deep walk holds a descriptor: allow what the system allows.
void RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int Run(const zentrova::cli::Options& options) {
    using namespace zentrova;
    using namespace zentrova::cli;

    for (const std::string& drive : options.drives) {
        struct stat st {};
        const char* problem = nullptr;
        if (::stat(drive.c_str(), &st) != 0)
            problem = std::strerror(errno);
        else if (!S_ISDIR(st.st_mode))
            problem = "not a folder";
        if (problem) {
            std::fprintf(stderr, "zentrova-scan: cannot scan '%s': %s\n", drive.c_str(), problem);
            return kCannotRun;
        }
    }
    RaiseOpenFileLimit();

    const bool progress = options.progress == ProgressMode::On ||
                          (options.progress == ProgressMode::Auto && ::isatty(STDERR_FILENO));
    FindingWriter writer(stdout, options.format);
    TerminalDisplay display(writer, stderr, progress, ::isatty(STDOUT_FILENO) != 0, &g_interrupted);

    std::unique_ptr<HistoryPhase> history;
    std::unique_ptr<CachePhase> cache;
    if (options.history) history = MakeBrowserHistoryPhase(options.home);
    if (options.cache) cache = MakeBrowserCachePhase(options.home);
    std::unique_ptr<LabelledHistory> labelledHistory;
    std::unique_ptr<LabelledCache> labelledCache;
    if (history) labelledHistory = std::make_unique<LabelledHistory>(*history, display);
    if (cache) labelledCache = std::make_unique<LabelledCache>(*cache, display);

    DiskWalker walker;
    LabelledDrive labelledWalker(walker, display);
    FixedDrives fixedDrives;
    GivenDrives givenDrives(options.drives);
    DriveSource* driveList = nullptr;
    if (options.driveScan)
        driveList = options.drives.empty() ? static_cast<DriveSource*>(&fixedDrives)
                                           : static_cast<DriveSource*>(&givenDrives);

    ScanSources sources{labelledHistory.get(), labelledCache.get(), &labelledWalker, driveList};
    ScanController controller(display, display, sources, build::kOwnSiteHost);
    display.Attach(controller);
    controller.LoadPatternTables();

    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    // A second Ctrl-C ends the program at once; an output write in progress goes on.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    controller.Start(options.categories);
    display.Finish();
    if (!writer.Flush()) {
        std::fprintf(stderr, "zentrova-scan: cannot write the findings: %s\n",
                     std::strerror(errno));
        return kCannotRun;
    }
    if (display.Interrupted() || g_interrupted) return kInterrupted;
    return display.RowCount() > 0 ? kFound : kNothingFound;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zentrova::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = ParseOptions(args, DefaultHome());
    if (!parsed.options) {
        std::fprintf(stderr, "zentrova-scan: %s (see --help)\n", parsed.error.c_str());
        return kCannotRun;
    }
    if (parsed.options->help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (parsed.options->version) {
        std::printf("zentrova-scan %s\n", zentrova::build::kVersion);
        return 0;
    }
    try {
        return Run(*parsed.options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zentrova-scan: %s\n", e.what());
        return kCannotRun;
    }
}
