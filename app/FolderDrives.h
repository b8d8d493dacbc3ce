#pragma once

#include <string>
#include <vector>

#include "ScanSources.h"

namespace zentrova {

// Given folders standing in for the fixed drives (ZENTROVA_DRIVES, for tests and benchmarks).
class FolderDrives : public DriveSource {
  public:
    explicit FolderDrives(std::vector<std::string> folders) : folders_(std::move(folders)) {}
    std::vector<DriveEntry> ListDrives() override;
    double UsedBytes(const std::string& root) override;

  private:
    std::vector<std::string> folders_;
};

// "a:b::c" gives a, b, c: empty parts are dropped.
std::vector<std::string> SplitFolderList(const std::string& list);

}  // namespace zentrova
