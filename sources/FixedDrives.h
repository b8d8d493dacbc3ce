#pragma once

#include <optional>
#include <string>
#include <vector>

#include "MountInfo.h"
#include "ScanSources.h"

namespace zentrova {

// Answers whether a block device is a built-in disk, from sysfs under `sysRoot` ("/sys" on a
// running system; a prepared folder in tests).
class BlockDeviceProbe {
  public:
    explicit BlockDeviceProbe(std::string sysRoot = "/sys") : sysRoot_(std::move(sysRoot)) {}

    // nullopt when no block device is known for the mount (a pool dataset, a pseudo device).
    std::optional<bool> IsFixedDisk(const MountEntry& mount) const;

  private:
    std::optional<std::string> DeviceFolder(const MountEntry& mount) const;
    bool DiskIsFixed(const std::string& deviceFolder, int depth) const;

    std::string sysRoot_;
};

// The mounts that hold local disk file systems, one per file system, ordered by mount point.
// Every mounted file system is listed; `fixed` marks those a scan walks.
std::vector<DriveEntry> SelectDrives(const std::vector<MountEntry>& mounts,
                                     const BlockDeviceProbe& probe);

// The drives of the running system.
class FixedDrives : public DriveSource {
  public:
    explicit FixedDrives(std::string mountInfoPath = "/proc/self/mountinfo",
                         std::string sysRoot = "/sys")
        : mountInfoPath_(std::move(mountInfoPath)), probe_(std::move(sysRoot)) {}

    std::vector<DriveEntry> ListDrives() override;
    double UsedBytes(const std::string& root) override;

  private:
    std::string mountInfoPath_;
    BlockDeviceProbe probe_;
};

}  // namespace zentrova
