#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FixedDrives.h"
#include "common/TempDir.h"

namespace zentrova {
namespace {

namespace sfs = std::filesystem;

// A sysfs tree of a laptop: an NVMe disk with five partitions, a USB stick, two loop
// devices, and an encrypted volume opened on a second USB disk.
class FakeSys {
  public:
    explicit FakeSys(const sfs::path& root) : root_(root) {
        Disk("devices/pci0/nvme0/block/nvme0n1", "0");
        for (int p = 1; p <= 5; ++p)
            Partition("devices/pci0/nvme0/block/nvme0n1", "nvme0n1p" + std::to_string(p),
                      "259:" + std::to_string(p));
        Disk("devices/usb1/block/sda", "1");
        Partition("devices/usb1/block/sda", "sda1", "8:1");
        Disk("devices/virtual/block/loop0", "0");
        Link("dev/block/7:0", "devices/virtual/block/loop0");
        Disk("devices/virtual/block/loop1", "0");
        Link("dev/block/7:1", "devices/virtual/block/loop1");
        Disk("devices/usb2/block/sdb", "1");
        Disk("devices/virtual/block/dm-0", "0");
        Link("dev/block/253:0", "devices/virtual/block/dm-0");
        Link("devices/virtual/block/dm-0/slaves/sdb", "devices/usb2/block/sdb");
    }

  private:
    void Disk(const std::string& dir, const char* removable) {
        sfs::create_directories(root_ / dir);
        std::ofstream(root_ / dir / "removable") << removable << "\n";
    }
    void Partition(const std::string& disk, const std::string& name, const std::string& dev) {
        const std::string dir = disk + "/" + name;
        sfs::create_directories(root_ / dir);
        std::ofstream(root_ / dir / "partition") << "1\n";
        Link("dev/block/" + dev, dir);
        Link("class/block/" + name, dir);
    }
    void Link(const std::string& at, const std::string& target) {
        const sfs::path link = root_ / at;
        sfs::create_directories(link.parent_path());
        sfs::create_symlink(sfs::relative(root_ / target, link.parent_path()), link);
    }
    sfs::path root_;
};

TEST(FixedDrives, LaptopKeepsOneEntryPerFileSystemAndMarksTheLocalDisks) {
    testing::TempDir tmp;
    FakeSys sys(tmp.path() / "sys");
    const char* mountinfo =
        "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
        "23 22 259:1 / /boot/efi rw shared:2 - vfat /dev/nvme0n1p1 rw,fmask=0077\n"
        "24 22 259:3 / /home rw shared:3 - ext4 /dev/nvme0n1p3 rw\n"
        "25 22 0:22 / /proc rw - proc proc rw\n"
        "26 22 0:25 / /run rw - tmpfs tmpfs rw\n"
        "27 22 0:26 / /tmp rw - tmpfs tmpfs rw\n"
        "30 22 8:1 / /media/me/USB\\040STICK rw - vfat /dev/sda1 rw\n"
        "31 22 0:40 / /mnt/nas rw - nfs4 nas:/export rw\n"
        "32 22 259:3 /me/shared /srv/shared rw - ext4 /dev/nvme0n1p3 rw\n"
        "33 22 259:4 / /mnt/My\\040Data rw - ext4 /dev/nvme0n1p4 rw\n"
        "34 22 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
        "36 22 7:1 / /mnt/image rw - ext4 /dev/loop1 rw\n"
        "37 22 259:2 / /mnt/again rw - ext4 /dev/nvme0n1p2 rw\n"
        "38 22 0:45 /@data /data rw - btrfs /dev/nvme0n1p5 rw\n"
        "39 22 0:45 /@data/sub /data-sub rw - btrfs /dev/nvme0n1p5 rw\n"
        "40 22 0:45 /@old /old rw - btrfs /dev/nvme0n1p5 rw\n"
        "41 22 253:0 / /media/crypt rw - ext4 /dev/mapper/crypt rw\n"
        "42 22 0:50 / /mnt/ssh rw - fuse.sshfs me@host:/ rw\n";
    const std::string path = (tmp.path() / "mountinfo").string();
    std::ofstream(path) << mountinfo;

    FixedDrives drives(path, (tmp.path() / "sys").string());
    std::vector<std::string> fixed, all;
    for (const DriveEntry& d : drives.ListDrives()) {
        all.push_back(d.name);
        if (d.fixed) fixed.push_back(d.name);
    }
    EXPECT_EQ(fixed, (std::vector<std::string>{"/", "/boot/efi", "/data", "/home", "/mnt/My Data",
                                               "/old"}));
    // Ordered by mount point; the bind mount, the second mount of / and the bound part of
    // /data are not drives of their own.
    EXPECT_EQ(all, (std::vector<std::string>{"/", "/boot/efi", "/data", "/home", "/media/crypt",
                                             "/media/me/USB STICK", "/mnt/My Data", "/mnt/image",
                                             "/mnt/nas", "/mnt/ssh", "/old", "/proc", "/run",
                                             "/snap/core/1", "/tmp"}));
}

TEST(FixedDrives, WiderMountLaterInTheListStillWins) {
    testing::TempDir tmp;
    FakeSys sys(tmp.path() / "sys");
    const std::vector<MountEntry> mounts = {
        {259, 3, "/me/shared", "/srv/shared", "ext4", "/dev/nvme0n1p3"},
        {259, 3, "/", "/home", "ext4", "/dev/nvme0n1p3"},
    };
    const auto drives = SelectDrives(mounts, BlockDeviceProbe((tmp.path() / "sys").string()));
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].name, "/home");
    EXPECT_TRUE(drives[0].fixed);
}

TEST(FixedDrives, MissingMountTableGivesNoDrives) {
    FixedDrives drives("/nonexistent/mountinfo", "/nonexistent");
    EXPECT_TRUE(drives.ListDrives().empty());
    EXPECT_EQ(drives.UsedBytes("/nonexistent/x"), 0.0);
}

}  // namespace
}  // namespace zentrova
