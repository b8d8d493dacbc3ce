#include <gtest/gtest.h>

#include "MountInfo.h"

namespace zentrova {
namespace {

TEST(MountInfo, ReadsFieldsAroundAnyNumberOfOptionalFields) {
    const char* text =
        "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "30 28 8:17 / /media/me/USB\\040STICK rw shared:9 master:2 - vfat /dev/sdb1 rw\n"
        "31 28 0:40 / /mnt/nas rw shared:10 - nfs4 nas:/export\\040x rw,vers=4.2\n"
        "32 28 254:0 /home/me/a\\134b /srv/tab\\011here rw - ext4 /dev/vda rw";  // no final \n
    const auto mounts = ParseMountInfo(text);
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[0].major, 254u);
    EXPECT_EQ(mounts[0].minor, 0u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].fsType, "ext4");
    EXPECT_EQ(mounts[1].mountPoint, "/media/me/USB STICK");
    EXPECT_EQ(mounts[1].fsType, "vfat");
    EXPECT_EQ(mounts[1].source, "/dev/sdb1");
    EXPECT_EQ(mounts[1].minor, 17u);
    EXPECT_EQ(mounts[2].source, "nas:/export x");
    EXPECT_EQ(mounts[3].root, "/home/me/a\\b");
    EXPECT_EQ(mounts[3].mountPoint, "/srv/tab\there");
}

TEST(MountInfo, SkipsLinesWithoutTheExpectedFields) {
    const char* text =
        "\n"
        "garbage\n"
        "1 2 x:y / / rw - ext4 /dev/a rw\n"  // bad device number
        "1 2 8:1 / /no-separator rw shared:1 ext4 /dev/a rw\n"
        "1 2 8:1 / /short rw - ext4\n"  // no source
        "1 2 8:2 / /ok rw - ext4 /dev/sda2 rw\n";
    const auto mounts = ParseMountInfo(text);
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0].mountPoint, "/ok");
}

TEST(MountInfo, UnescapesOnlyThreeOctalDigits) {
    EXPECT_EQ(UnescapeMountField("a\\040b"), "a b");
    EXPECT_EQ(UnescapeMountField("\\012"), "\n");
    EXPECT_EQ(UnescapeMountField("a\\04"), "a\\04");      // cut short: kept as written
    EXPECT_EQ(UnescapeMountField("a\\089b"), "a\\089b");  // not octal
    EXPECT_EQ(UnescapeMountField("\\303\\251"), "\xc3\xa9");
}

}  // namespace
}  // namespace zentrova
