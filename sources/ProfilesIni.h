#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zentrova {

// One [ProfileN] section of a Firefox-family profiles.ini.
struct IniProfile {
    std::string name;         // Name=
    std::string path;         // Path= as written
    bool isRelative = false;  // IsRelative=1, or a Path that is not absolute
};

// The profile sections of a profiles.ini text, in file order. Sections whose name does not
// start with "Profile" ([General], [Install…], [BackgroundTasksProfiles]) are skipped, and
// so is a profile section without a Path.
std::vector<IniProfile> ParseProfilesIni(std::string_view text);

}  // namespace zentrova
