#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Finding.h"
#include "ScanSources.h"

namespace zentrova {

// What the walk passes over as the operating system's own: whole trees given by absolute
// path, and folders whose lower-cased path holds the Windows word.
struct SystemFolders {
    std::vector<std::string> trees;
    std::string windowsWord;  // lower case; empty when the system has no Windows folder
};

// The operating system's own trees of this system. Linux has no Windows folder, so the
// Windows word is empty; the literal "windows" and "winnt" tests apply regardless.
SystemFolders FindWindowsFolder();

// The part of a lower-cased Windows folder path after its first separator: "c:\windows"
// gives "windows"; a path without a separator gives "".
std::string WindowsWord(std::string_view windowsFolder);

// The drive phase: walks one drive depth first in listing order, hands every file to the
// matcher and reports hits, counters, labels and byte progress to the controller. It never
// follows a symbolic link, never leaves the file system it starts on, opens no file itself
// and changes nothing.
class DiskWalker : public DrivePhase {
  public:
    explicit DiskWalker(SystemFolders folders = FindWindowsFolder());
    ~DiskWalker() override;
    DiskWalker(const DiskWalker&) = delete;
    DiskWalker& operator=(const DiskWalker&) = delete;

    void SearchFile(const std::string& path, ScanController& scan) override;

  private:
    struct Level;
    class Walk;

    char* ListingBuffer(std::size_t depth, std::size_t& size);

    SystemFolders folders_;
    std::vector<std::unique_ptr<char[]>> buffers_;  // one listing buffer per depth, reused
};

}  // namespace zentrova
