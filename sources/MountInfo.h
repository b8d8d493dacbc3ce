#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zentrova {

// One line of /proc/<pid>/mountinfo.
struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;        // the folder of the file system that is mounted here
    std::string mountPoint;  // unescaped ("\040" is a space)
    std::string fsType;      // with its subtype, as listed ("ext4", "fuse.sshfs")
    std::string source;      // unescaped ("/dev/sda1", "server:/export")
};

// Lines that do not have the expected fields are left out.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The kernel writes space, tab, newline and backslash in mount fields as three octal digits.
std::string UnescapeMountField(std::string_view field);

}  // namespace zentrova
