// zentrova: the window. Environment overrides, for tests and benchmarks only:
//   ZENTROVA_DRIVES=dir1:dir2    walk these folders instead of the fixed drives
//   ZENTROVA_HOME=dir            read the browser data under dir instead of $HOME
//   ZENTROVA_SETTINGS_DIR=dir    keep the settings stores under dir (see settings/)
//   ZENTROVA_BENCH_AUTOSCAN=1    press START once the window is up, print the time, quit
//   ZENTROVA_BENCH_STOP_MS=n     with AUTOSCAN: press STOP n ms into the scan, print how long
//                                the scan took to end after that
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BrowserPhases.h"
#include "DiskWalker.h"
#include "FixedDrives.h"
#include "FolderDrives.h"
#include "SettingsStore.h"
#include "frmBrowser.h"
#include "frmMain.h"

namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && value[0] ? std::string(value) : fallback;
}

// The browser engine's sandbox cannot run as root; it must be told before it starts.
void PrepareBrowserEngine(bool root) {
    if (!root) return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-sandbox")) {
        flags += flags.isEmpty() ? "--no-sandbox" : " --no-sandbox";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
}

void RunBenchmarkScan(zentrova::ui::frmMain& window) {
    auto* start = window.findChild<QPushButton*>(QStringLiteral("cmdStart"));
    auto* stop = window.findChild<QPushButton*>(QStringLiteral("cmdStop"));
    const int stopAfterMs = std::atoi(EnvOr("ZENTROVA_BENCH_STOP_MS", "0").c_str());
    QElapsedTimer clock;
    qint64 stopDueNs = -1;
    qint64 stopPressedNs = -1;
    if (stopAfterMs > 0) {
        stopDueNs = static_cast<qint64>(stopAfterMs) * 1000000;
        QTimer::singleShot(stopAfterMs, Qt::PreciseTimer, &window, [&] {
            stopPressedNs = clock.nsecsElapsed();
            stop->click();
        });
    }
    clock.start();
    start->click();  // returns when the scan has ended
    const qint64 endNs = clock.nsecsElapsed();
    std::printf("zentrova: scan %.3f s, %lld files, %d findings\n", endNs / 1e9,
                static_cast<long long>(window.Controller().DiskFilesScanned()),
                window.Results().RowCount());
    if (stopPressedNs >= 0) {
        std::printf(
            "zentrova: STOP due at %.1f ms, pressed %.1f ms late, scan ended %.1f ms "
            "after it was due\n",
            stopDueNs / 1e6, (stopPressedNs - stopDueNs) / 1e6, (endNs - stopDueNs) / 1e6);
    }
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QApplication::quit);
}

}  // namespace

int main(int argc, char** argv) {
    const bool root = ::geteuid() == 0;
    PrepareBrowserEngine(root);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zentrova"));
    QApplication::setDesktopFileName(QStringLiteral("zentrova"));

    // Start-up steps 1 and 6: the system folders (in the walker) and the history store.
    zentrova::DiskWalker walker;
    const std::string home = EnvOr("ZENTROVA_HOME", QDir::homePath().toStdString());
    std::unique_ptr<zentrova::HistoryPhase> history = zentrova::MakeBrowserHistoryPhase(home);
    std::unique_ptr<zentrova::CachePhase> cache = zentrova::MakeBrowserCachePhase(home);
    std::unique_ptr<zentrova::DriveSource> drives;
    if (const std::string list = EnvOr("ZENTROVA_DRIVES", ""); !list.empty()) {
        drives = std::make_unique<zentrova::FolderDrives>(zentrova::SplitFolderList(list));
    } else {
        drives = std::make_unique<zentrova::FixedDrives>();
    }
    zentrova::settings::SettingsStore settings;

    zentrova::ui::MainWindowServices services;
    services.sources = {history.get(), cache.get(), &walker, drives.get()};
    services.settings = &settings;
    services.preview = zentrova::ui::WebPreviewOpener(root);
    services.openUrl = zentrova::ui::DesktopUrlOpener();
    services.executableDir = QCoreApplication::applicationDirPath();

    zentrova::ui::frmMain window(std::move(services));
    window.Load();
    window.show();

    if (EnvOr("ZENTROVA_BENCH_AUTOSCAN", "") == "1") {
        QTimer::singleShot(0, &window, [&window] { RunBenchmarkScan(window); });
    }
    return app.exec();
}
