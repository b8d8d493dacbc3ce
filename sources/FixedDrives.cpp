#include "FixedDrives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "ScanController.h"

namespace zentrova {
namespace {

constexpr std::array<std::string_view, 13> kDiskFileSystems = {
    "ext2", "ext3",     "ext4", "xfs",   "btrfs", "f2fs", "jfs",
    "zfs",  "bcachefs", "vfat", "exfat", "ntfs",  "ntfs3"};
// Devices that are never a built-in disk, whatever their removable flag says.
constexpr std::array<std::string_view, 4> kNotFixedDevicePrefixes = {"loop", "sr", "ram", "zram"};
constexpr int kMaxStackDepth = 8;  // dm over md over partitions: a few levels at most

bool IsDiskFileSystem(std::string_view type) {
    if (type == "fuseblk") return true;  // ntfs-3g and others on a block device
    return std::find(kDiskFileSystems.begin(), kDiskFileSystems.end(), type) !=
           kDiskFileSystems.end();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

std::string ReadFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string BaseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// True when `root` lies inside `outer` (both are folders of one file system).
bool RootWithin(std::string_view root, std::string_view outer) {
    if (outer == "/" || root == outer) return true;
    return root.size() > outer.size() && root.substr(0, outer.size()) == outer &&
           root[outer.size()] == '/';
}

}  // namespace

std::optional<std::string> BlockDeviceProbe::DeviceFolder(const MountEntry& mount) const {
    if (mount.major != 0) {
        const std::string byNumber = sysRoot_ + "/dev/block/" + std::to_string(mount.major) + ":" +
                                     std::to_string(mount.minor);
        if (auto real = RealPath(byNumber)) return real;
    }
    // btrfs and FUSE mounts carry an anonymous device number; their source names the device.
    if (mount.source.rfind("/dev/", 0) == 0) {
        const std::string byName = sysRoot_ + "/class/block/" + BaseName(mount.source);
        if (auto real = RealPath(byName)) return real;
        struct stat st {};
        if (::stat(mount.source.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
            const std::string byNumber = sysRoot_ + "/dev/block/" +
                                         std::to_string(major(st.st_rdev)) + ":" +
                                         std::to_string(minor(st.st_rdev));
            if (auto real = RealPath(byNumber)) return real;
        }
    }
    return std::nullopt;
}

bool BlockDeviceProbe::DiskIsFixed(const std::string& deviceFolder, int depth) const {
    std::string disk = deviceFolder;
    if (Exists(disk + "/partition")) disk = disk.substr(0, disk.rfind('/'));
    const std::string name = BaseName(disk);
    for (std::string_view prefix : kNotFixedDevicePrefixes)
        if (name.rfind(prefix, 0) == 0) return false;
    if (ReadFirstLine(disk + "/removable") == "1") return false;

    // A mapped or RAID device is as fixed as every device beneath it.
    if (depth >= kMaxStackDepth) return true;
    const std::string slaves = disk + "/slaves";
    if (auto* dir = ::opendir(slaves.c_str())) {
        bool fixed = true;
        while (auto* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            auto real = RealPath(slaves + "/" + entry->d_name);
            if (real && !DiskIsFixed(*real, depth + 1)) {
                fixed = false;
                break;
            }
        }
        ::closedir(dir);
        return fixed;
    }
    return true;
}

std::optional<bool> BlockDeviceProbe::IsFixedDisk(const MountEntry& mount) const {
    const auto folder = DeviceFolder(mount);
    if (!folder) return std::nullopt;
    return DiskIsFixed(*folder, 0);
}

std::vector<DriveEntry> SelectDrives(const std::vector<MountEntry>& mounts,
                                     const BlockDeviceProbe& probe) {
    // A file system mounted at several places, or a part of it bound elsewhere, is one drive:
    // the first mount that shows the widest part of it. Disjoint parts of one file system
    // (btrfs subvolumes on / and /home) stay separate drives.
    std::vector<const MountEntry*> kept;
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        const MountEntry& mount = mounts[i];
        bool covered = false;
        for (std::size_t j = 0; j < mounts.size() && !covered; ++j) {
            const MountEntry& other = mounts[j];
            if (j == i || other.major != mount.major || other.minor != mount.minor) continue;
            if (!RootWithin(mount.root, other.root)) continue;
            covered = other.root != mount.root || j < i;
        }
        if (!covered) kept.push_back(&mount);
    }

    std::vector<DriveEntry> drives;
    drives.reserve(kept.size());
    for (const MountEntry* mount : kept) {
        bool fixed = false;
        if (IsDiskFileSystem(mount->fsType)) {
            const auto disk = probe.IsFixedDisk(*mount);
            // Pool file systems name a dataset, not a device: they live on local disks.
            fixed = disk ? *disk : (mount->fsType == "zfs" || mount->fsType == "bcachefs");
        }
        drives.push_back(DriveEntry{mount->mountPoint, fixed});
    }
    std::sort(drives.begin(), drives.end(),
              [](const DriveEntry& a, const DriveEntry& b) { return a.name < b.name; });
    return drives;
}

std::vector<DriveEntry> FixedDrives::ListDrives() {
    std::ifstream in(mountInfoPath_);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return SelectDrives(ParseMountInfo(text.str()), probe_);
}

double FixedDrives::UsedBytes(const std::string& root) {
    return GetUsedBytes(root);
}

}  // namespace zentrova
