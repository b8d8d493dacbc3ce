// Runs the built zentrova-scan on trees made here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/TempDir.h"

extern char** environ;

namespace zentrova {
namespace {

namespace sfs = std::filesystem;

struct Child {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

Child Spawn(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> argv;
    std::string program = ZENTROVA_SCAN_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    Child child;
    if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    child.out = out[0];
    child.err = err[0];
    return child;
}

std::string ReadAll(int fd) {
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

struct Result {
    int status = -1;
    std::string out, err;
};

Result Finish(Child child) {
    Result r;
    r.out = ReadAll(child.out);  // stderr stays small, so reading it second cannot deadlock
    r.err = ReadAll(child.err);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    return r;
}

Result RunScan(std::vector<std::string> args) {
    return Finish(Spawn(args));
}

void Touch(const sfs::path& p, const std::string& content = "") {
    std::ofstream(p) << content;
}

std::vector<std::string> DriveOnly(const sfs::path& tree) {
    return {"--no-history", "--no-cache", "--drive", tree.string()};
}

TEST(ScanProgram, ExitStatusTellsFoundNothingAndBadUsage) {
    testing::TempDir tmp;
    sfs::create_directories(tmp.path() / "hit");
    sfs::create_directories(tmp.path() / "none");
    Touch(tmp.path() / "hit" / "bikini.jpg");
    Touch(tmp.path() / "none" / "holiday.jpg");

    Result hit = RunScan(DriveOnly(tmp.path() / "hit"));
    EXPECT_EQ(hit.status, 0) << hit.err;
    EXPECT_EQ(hit.out,
              "bikini.jpg\tPicture\tbikini\t" + (tmp.path() / "hit/bikini.jpg").string() + "\t-\n");
    Result none = RunScan(DriveOnly(tmp.path() / "none"));
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");

    // The category chosen decides what a hit is.
    Touch(tmp.path() / "none" / "casino.txt");
    EXPECT_EQ(RunScan(DriveOnly(tmp.path() / "none")).status, 1);
    auto gambling = DriveOnly(tmp.path() / "none");
    gambling.insert(gambling.end(), {"--category", "gambling"});
    EXPECT_EQ(RunScan(gambling).status, 0);

    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--format", "xml"},
          {"--bogus"},
          {"--drive", (tmp.path() / "missing").string()},
          {"--drive", (tmp.path() / "hit" / "bikini.jpg").string()}}) {
        Result r = RunScan(bad);
        EXPECT_EQ(r.status, 2) << bad[0];
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
    }
    Result help = RunScan({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--category"), std::string::npos);
    Result version = RunScan({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zentrova-scan ", 0), 0u);
}

TEST(ScanProgram, CsvAndJsonKeepOddNamesWhole) {
    testing::TempDir tmp;
    const std::string odd = "a,\"b\"\n\xe9 bikini.jpg";
    Touch(tmp.path() / odd);

    auto csvArgs = DriveOnly(tmp.path());
    csvArgs.insert(csvArgs.end(), {"--format", "csv"});
    Result csv = RunScan(csvArgs);
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out,
              "text,type,matched_word,preview_target,site_hit,source\r\n"
              "\"a,\"\"b\"\"\n\xe9 bikini.jpg\",Picture,bikini,\"" +
                  std::string(tmp.path().string()) +
                  "/a,\"\"b\"\"\n\xe9 bikini.jpg\",false,drive\r\n");

    auto jsonArgs = DriveOnly(tmp.path());
    jsonArgs.insert(jsonArgs.end(), {"--format=json"});
    Result json = RunScan(jsonArgs);
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out,
              "{\"text\":\"a,\\\"b\\\"\\n\\u00e9 bikini.jpg\",\"type\":\"Picture\","
              "\"matched_word\":\"bikini\",\"preview_target\":\"" +
                  tmp.path().string() +
                  "/a,\\\"b\\\"\\n\\u00e9 bikini.jpg\",\"site_hit\":false,"
                  "\"source\":\"drive\"}\n");
}

TEST(ScanProgram, ProgressGoesToStderrOnlyWhenAsked) {
    testing::TempDir tmp;
    Touch(tmp.path() / "bikini.jpg");
    auto args = DriveOnly(tmp.path());
    args.push_back("--progress");
    Result r = RunScan(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("Scan Completed: 1 files, 1 hits"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    EXPECT_EQ(RunScan(DriveOnly(tmp.path())).err, "");
}

TEST(ScanProgram, InterruptStopsTheScanAndKeepsWhatWasFound) {
    testing::TempDir tmp;
    const int files = 4000;
    for (int d = 0; d < 4; ++d) {
        const sfs::path dir = tmp.path() / ("folder " + std::to_string(d));
        sfs::create_directories(dir);
        for (int i = 0; i < files / 4; ++i)
            Touch(dir / ("a rather long file name so that the output fills the pipe bikini " +
                         std::to_string(i) + ".jpg"));
    }
    auto args = DriveOnly(tmp.path());
    args.insert(args.end(), {"--format", "json"});
    Child child = Spawn(args);
    ASSERT_GT(child.pid, 0);
    // The findings fill the pipe that nobody reads yet, so the scan waits in its output.
    pollfd pfd{child.out, POLLIN, 0};
    ASSERT_EQ(::poll(&pfd, 1, 10000), 1);
    ::usleep(200000);
    ASSERT_EQ(::kill(child.pid, SIGINT), 0);
    Result r = Finish(child);
    EXPECT_EQ(r.status, 130) << r.err;
    std::size_t lines = 0;
    for (char c : r.out) lines += c == '\n';
    EXPECT_GT(lines, 0u);
    EXPECT_LT(lines, static_cast<std::size_t>(files));
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "}\n");  // whole records only
}

}  // namespace
}  // namespace zentrova
