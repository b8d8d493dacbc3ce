#include "FolderDrives.h"

#include "ScanController.h"

namespace zentrova {

std::vector<DriveEntry> FolderDrives::ListDrives() {
    std::vector<DriveEntry> drives;
    for (const std::string& folder : folders_) drives.push_back(DriveEntry{folder, true});
    return drives;
}

double FolderDrives::UsedBytes(const std::string& root) {
    return GetUsedBytes(root);
}

std::vector<std::string> SplitFolderList(const std::string& list) {
    std::vector<std::string> folders;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t colon = list.find(':', start);
        const std::size_t end = colon == std::string::npos ? list.size() : colon;
        if (end > start) folders.push_back(list.substr(start, end - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return folders;
}

}  // namespace zentrova
