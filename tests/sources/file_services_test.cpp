#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FileServices.h"
#include "common/TempDir.h"

namespace zentrova::fs {
namespace {

TEST(FileServices, JoinPathNeverDoublesTheSeparator) {
    EXPECT_EQ(JoinPath("/", "etc"), "/etc");
    EXPECT_EQ(JoinPath("/home", "me"), "/home/me");
    EXPECT_EQ(JoinPath("/home/", "me"), "/home/me");
    EXPECT_EQ(JoinPath("", "x"), "/x");
}

TEST(FileServices, OnlyRegularFilesAreOpenedAndNothingBlocks) {
    ::alarm(30);  // opening the FIFO for reading would wait for a writer
    testing::TempDir tmp;
    const auto root = tmp.path();
    std::ofstream(root / "plain.txt") << "12345";
    ASSERT_EQ(::mkfifo((root / "fifo.txt").c_str(), 0644), 0);
    std::filesystem::create_symlink(root / "plain.txt", root / "link.txt");
    std::filesystem::create_symlink("/dev/zero", root / "zero.txt");
    std::filesystem::create_directory(root / "dir.txt");

    const int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    auto plain = ReadOnlyFile::OpenAt(dir, "plain.txt");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Size(), 5u);
    for (const char* name : {"fifo.txt", "link.txt", "zero.txt", "dir.txt", "missing.txt"})
        EXPECT_FALSE(ReadOnlyFile::OpenAt(dir, name)) << name;

    std::string text;
    EXPECT_TRUE(ReadWholeSmallFile(dir, "plain.txt", 5, text));
    EXPECT_EQ(text, "12345");
    EXPECT_FALSE(ReadWholeSmallFile(dir, "plain.txt", 4, text));  // larger than allowed
    EXPECT_FALSE(ReadWholeSmallFile(dir, "zero.txt", 100, text));
    ::close(dir);

    const FileInfo link = FindFileInfo(root.string(), "link.txt");
    EXPECT_TRUE(link.exists);
    EXPECT_FALSE(link.regular);  // the link itself, not what it points to
    EXPECT_FALSE(FindFileInfo(root.string(), "missing.txt").exists);
    ::alarm(0);
}

}  // namespace
}  // namespace zentrova::fs
