#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DiskWalker.h"
#include "ScanController.h"
#include "common/TempDir.h"
#include "support/RecordingDisplay.h"

namespace zentrova {
namespace {

namespace sfs = std::filesystem;
using testing::RecordingDisplay;
using testing::RecordingList;

constexpr CategorySwitches kAdultOnly = {true, false, false, false};

void WriteFile(const sfs::path& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(fd);
}

class OneDrive : public DriveSource {
  public:
    OneDrive(std::string root, double used) : root_(std::move(root)), used_(used) {}
    std::vector<DriveEntry> ListDrives() override { return {{root_, true}}; }
    double UsedBytes(const std::string&) override { return used_; }

  private:
    std::string root_;
    double used_;
};

// The walker, with what the display and the controller held the moment its drive ended.
class ObservedWalker : public DrivePhase {
  public:
    explicit ObservedWalker(SystemFolders folders) : walker(std::move(folders)) {}
    void SearchFile(const std::string& path, ScanController& scan) override {
        auto& display = static_cast<RecordingDisplay&>(scan.Display());
        const std::size_t valuesBefore = display.progressValues.size();
        walker.SearchFile(path, scan);
        endPathText = display.pathText;
        endFileText = display.fileText;
        endBytes = scan.DriveBytesScanned();
        endProgressValues.assign(display.progressValues.begin() + valuesBefore,
                                 display.progressValues.end());
    }
    DiskWalker walker;
    std::string endPathText = "unset", endFileText = "unset";
    double endBytes = -1;
    std::vector<float> endProgressValues;
};

struct Scan {
    Scan(const sfs::path& root, SystemFolders folders = {}, double used = 0)
        : drives(root.string(), used),
          walker(std::move(folders)),
          controller(display, list, ScanSources{nullptr, nullptr, &walker, &drives}, "") {
        controller.LoadPatternTables();
    }
    void Run(const CategorySwitches& switches = kAdultOnly) { controller.Start(switches); }
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const Finding& f : list.rows) targets.push_back(f.PreviewTarget);
        std::sort(targets.begin(), targets.end());
        return targets;
    }

    RecordingDisplay display;
    RecordingList list;
    OneDrive drives;
    ObservedWalker walker;
    ScanController controller;
};

TEST(DiskWalker, BadInputNeitherStopsNorHangsTheWalkAndChangesNothing) {
    ::alarm(60);  // a read of /dev/zero or a FIFO would hang here
    testing::TempDir tmp;
    const sfs::path root = tmp.path();
    WriteFile(root / "with space bikini.txt", "");
    WriteFile(root / "new\nline bikini.jpg", "");
    WriteFile(root / "\xff\xfe latin \xe9 bikini.png", "");
    WriteFile(root / "plain.txt", "nothing here");
    ASSERT_EQ(::mkfifo((root / "fifo.txt").c_str(), 0644), 0);
    {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = (root / "socket.txt").string();
        ASSERT_LT(path.size(), sizeof addr.sun_path);
        std::strcpy(addr.sun_path, path.c_str());
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(s);
    }
    sfs::create_symlink("/dev/zero", root / "zero.txt");
    sfs::create_symlink("nowhere", root / "broken.txt");
    sfs::create_symlink("loop.txt", root / "loop.txt");
    sfs::create_directory(root / "sub");
    sfs::create_directory_symlink("..", root / "sub" / "up");
    sfs::create_directory_symlink("/", root / "sub" / "slash");
    sfs::create_directory(root / "locked");
    WriteFile(root / "locked" / "bikini.txt", "");
    ASSERT_EQ(::chmod((root / "locked").c_str(), 0), 0);
    WriteFile(root / "secret.txt", "bikini");
    ASSERT_EQ(::chmod((root / "secret.txt").c_str(), 0), 0);

    // A chain of folders whose path is far longer than PATH_MAX.
    const std::string longName(200, 'd');
    std::string deepTarget = root.string();
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    const int levels = PATH_MAX / 200 + 5;
    for (int i = 0; i < levels; ++i) {
        ASSERT_EQ(::mkdirat(fd, longName.c_str(), 0755), 0);
        const int next = ::openat(fd, longName.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        deepTarget += "/" + longName;
    }
    const int deepFile = ::openat(fd, "deep.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(deepFile, "a bikini", 8), 8);
    ::close(deepFile);
    ::close(fd);
    deepTarget += "/deep.txt";
    ASSERT_GT(deepTarget.size(), static_cast<std::size_t>(PATH_MAX));

    const auto before = testing::SnapshotTree(root);
    const int fdsBefore = testing::OpenFdCount();
    Scan scan(root);
    scan.Run();
    ::alarm(0);

    EXPECT_EQ(scan.display.fileText, "Scan Completed");
    EXPECT_EQ(testing::SnapshotTree(root), before);
    EXPECT_EQ(testing::OpenFdCount(), fdsBefore);

    std::vector<std::string> expected = {
        root.string() + "/with space bikini.txt",
        root.string() + "/new\nline bikini.jpg",
        root.string() + "/\xff\xfe latin \xe9 bikini.png",
        deepTarget,
    };
    // Links, the FIFO and the socket are counted as files but never read or followed:
    // 4 named files, FIFO and socket, 3 links at the top, 2 in sub, secret.txt, deep.txt.
    std::int64_t files = 4 + 2 + 3 + 2 + 1 + 1;
    if (::geteuid() == 0) {
        // Permissions do not bind here; the walk must only get through.
        expected.push_back(root.string() + "/locked/bikini.txt");
        expected.push_back(root.string() + "/secret.txt");
        files += 1;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scan.Targets(), expected);
    EXPECT_EQ(scan.controller.DiskFilesScanned(), files);
}

TEST(DiskWalker, PassesOverDotSystemWindowsAndBrowserFolders) {
    testing::TempDir tmp;
    const sfs::path root = tmp.path() / "Drive";
    const std::vector<std::string> passed = {".cache",
                                             "usr",
                                             "My Windows Stuff",
                                             "WINNT4",
                                             "Old History Notes",
                                             "Cookies",
                                             "Temporary Internet Files",
                                             "Custom Apps"};
    const std::vector<std::string> walked = {"usrx", "Photos/Summer", "Win", "opt/usr"};
    for (const auto& dir : passed) {
        sfs::create_directories(root / dir / "inner");
        WriteFile(root / dir / "bikini.jpg", "");
        WriteFile(root / dir / "inner" / "bikini.jpg", "");
    }
    for (const auto& dir : walked) {
        sfs::create_directories(root / dir);
        WriteFile(root / dir / "bikini.jpg", "");
    }
    WriteFile(root / ".bikini.jpg", "");  // a dot file is examined
    WriteFile(root / "Bikini.GIF", "");

    SystemFolders folders;
    folders.trees = {(root / "usr").string(), "/usr"};
    folders.windowsWord = WindowsWord("C:\\Custom");
    EXPECT_EQ(folders.windowsWord, "custom");
    Scan scan(root, folders);
    scan.Run();

    std::vector<std::string> expected = {root.string() + "/.bikini.jpg",
                                         root.string() + "/Bikini.GIF"};
    for (const auto& dir : walked) expected.push_back(root.string() + "/" + dir + "/bikini.jpg");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scan.Targets(), expected);  // real letter case kept in every path
    EXPECT_EQ(scan.controller.DiskFilesScanned(), 2 + static_cast<std::int64_t>(walked.size()));
    for (const Finding& f : scan.list.rows) {
        EXPECT_EQ(f.Source, FindingSource::Drive);
        EXPECT_FALSE(f.SiteHit);
        EXPECT_EQ(f.MatchedWord, "bikini");
    }
}

TEST(DiskWalker, DriveInsideASystemTreeOrBrowserFolderIsNotWalked) {
    testing::TempDir tmp;
    for (const char* dir : {"sys/a", "History"}) {
        sfs::create_directories(tmp.path() / dir);
        WriteFile(tmp.path() / dir / "bikini.jpg", "");
    }
    SystemFolders folders;
    folders.trees = {(tmp.path() / "sys").string()};
    for (const char* drive : {"sys/a", "History"}) {
        Scan scan(tmp.path() / drive, folders);
        scan.Run();
        EXPECT_EQ(scan.controller.DiskFilesScanned(), 0) << drive;
    }
}

TEST(DiskWalker, LabelsFollowTheWalkAndClearWhenEachFolderEnds) {
    testing::TempDir tmp;
    const sfs::path root = tmp.path();
    sfs::create_directories(root / "A" / "B");
    WriteFile(root / "A" / "B" / "f.dat", "12345");
    Scan scan(root, {}, 0);
    scan.display.logLabels = true;
    scan.Run();
    const std::string a = root.string() + "/A";
    const std::vector<std::string> expected = {
        "path:System initializing,please wait...",
        "file:",                                    // START
        "path:System initializing,please wait...",  // the (empty) cache phase
        "path:" + a,
        "path:" + a + "/B",
        "file:f.dat",  // into A, into B, the file
        "file:",
        "path:",  // B ends
        "file:",
        "path:",  // A ends
        "file:",
        "path:",  // the drive ends
        "file:Scan Completed",
        "path:"};
    EXPECT_EQ(scan.display.labelLog, expected);
    EXPECT_FALSE(scan.display.pathBold);
    EXPECT_EQ(scan.walker.endBytes, 5);
}

TEST(DiskWalker, StopMidWalkUnwindsEveryLevelWithBothLabelsEmpty) {
    testing::TempDir tmp;
    const sfs::path root = tmp.path();
    for (const char* dir : {"a/b/c", "d/e", "f"}) {
        sfs::create_directories(root / dir);
        for (int i = 0; i < 4; ++i) WriteFile(root / dir / ("x" + std::to_string(i)), "");
    }
    Scan scan(root);
    const int fdsBefore = testing::OpenFdCount();
    int pumpsAfterStop = 0;
    scan.display.onPump = [&] {
        if (scan.controller.StopRequested()) ++pumpsAfterStop;
        if (scan.controller.DiskFilesScanned() == 6 && !scan.controller.StopRequested())
            scan.controller.Stop();
    };
    scan.Run();
    EXPECT_EQ(scan.controller.DiskFilesScanned(), 6);  // tested before every entry
    EXPECT_EQ(scan.walker.endPathText, "");
    EXPECT_EQ(scan.walker.endFileText, "");
    EXPECT_EQ(scan.display.fileText, "Scan stopped by user");
    EXPECT_EQ(testing::OpenFdCount(), fdsBefore);
    EXPECT_LE(pumpsAfterStop, 4);  // one yield per level unwound, nothing more
}

TEST(DiskWalker, ProgressRoundsHalvesToEvenAndCountsFullLengths) {
    testing::TempDir tmp;
    WriteFile(tmp.path() / "one", "a");
    WriteFile(tmp.path() / "four", "abcd");
    Scan scan(tmp.path(), {}, 1000000);  // 1 byte is 0.5 on the bar, 5 bytes 2.5
    scan.Run();
    ASSERT_EQ(scan.walker.endProgressValues.size(), 2u);
    EXPECT_EQ(scan.walker.endProgressValues.back(), 2.0f);
    EXPECT_TRUE(scan.walker.endProgressValues.front() == 0.0f ||
                scan.walker.endProgressValues.front() == 2.0f);

    testing::TempDir big;
    const int fd = ::open((big.path() / "huge.bin").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::ftruncate(fd, 3LL << 30), 0);  // sparse: no disk space used
    ::close(fd);
    Scan large(big.path(), {}, 0);  // no used bytes known: no progress values at all
    large.Run();
    EXPECT_EQ(large.walker.endBytes, static_cast<double>(3LL << 30));
    EXPECT_TRUE(large.walker.endProgressValues.empty());
    EXPECT_EQ(large.controller.DiskFilesScanned(), 1);
}

TEST(DiskWalker, FileThatVanishesAfterListingIsCountedButNotRead) {
    testing::TempDir tmp;
    const sfs::path dir = tmp.path() / "v";
    sfs::create_directory(dir);
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
    for (const auto& n : names) WriteFile(dir / n, "bikini");
    Scan scan(tmp.path());
    scan.display.onPump = [&] {
        if (scan.controller.DiskFilesScanned() != 1) return;
        for (const auto& n : names) ::unlink((dir / n).c_str());
    };
    scan.Run();
    EXPECT_EQ(scan.controller.DiskFilesScanned(), 5);
    EXPECT_EQ(scan.list.rows.size(), 1u);
    EXPECT_EQ(scan.walker.endBytes, 6);
}

TEST(DiskWalker, DoesNotEnterAnotherMountedFileSystem) {
    // /dev/shm is its own file system on most systems; walk /dev and look for a file there.
    struct stat devSt {
    }, shmSt{};
    if (::stat("/dev", &devSt) != 0 || ::stat("/dev/shm", &shmSt) != 0 ||
        devSt.st_dev == shmSt.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "/dev/shm is not a separate writable file system here";
    char name[] = "/dev/shm/zentrova-bikini-XXXXXX.jpg";
    const int fd = ::mkstemps(name, 4);
    ASSERT_GE(fd, 0);
    ::close(fd);
    Scan scan("/dev");
    scan.Run();
    ::unlink(name);
    EXPECT_TRUE(scan.Targets().empty());
    EXPECT_GT(scan.controller.DiskFilesScanned(), 0);
}

}  // namespace
}  // namespace zentrova
