#include "ProfilesIni.h"

namespace zentrova {

namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::vector<IniProfile> ParseProfilesIni(std::string_view text) {
    std::vector<IniProfile> profiles;
    bool inProfile = false;
    IniProfile current;

    const auto finish = [&] {
        if (inProfile && !current.path.empty()) {
            // A path that is not absolute can only be meant relative to the root.
            if (current.path.front() != '/') current.isRelative = true;
            profiles.push_back(std::move(current));
        }
        current = IniProfile{};
    };

    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            finish();
            const auto close = line.find(']');
            const std::string_view section =
                line.substr(1, close == line.npos ? line.npos : close - 1);
            inProfile = StartsWith(section, "Profile");
            continue;
        }
        if (!inProfile) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        if (key == "Name") {
            current.name = value;
        } else if (key == "Path") {
            current.path = value;
        } else if (key == "IsRelative") {
            current.isRelative = value == "1";
        }
    }
    finish();
    return profiles;
}

}  // namespace zentrova
