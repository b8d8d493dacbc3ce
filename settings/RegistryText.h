#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova::settings {

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

// One stored value as the registry would hand it out: its type and its raw bytes (a REG_SZ
// holds its terminating zero byte, a REG_DWORD its 4 little-endian bytes).
struct RegValue {
    std::uint32_t type = kRegSz;
    std::string data;
};

// A store file in REGEDIT4 text form, kept line by line so that a write changes only the line
// of the value it sets: lines it does not understand are written back as they were.
class RegistryText {
  public:
    // Nothing when the text is not a REGEDIT4 store (wrong header, binary junk). Text that
    // holds only white space is an empty store.
    static std::optional<RegistryText> Parse(std::string_view text);

    // The value's last line under the key. Nothing when it is absent or its line is damaged.
    // Key and value names compare without regard to ASCII letter case; trailing backslashes of
    // the key path do not count. The value name "" is the key's default value ("@").
    std::optional<RegValue> Find(std::string_view keyPath, std::string_view valueName) const;

    // Replaces the value's last line under the key, or adds the line (and the key's section
    // when the key is missing).
    void Set(std::string_view keyPath, std::string_view valueName, const RegValue& value);

    std::string Serialize() const;

  private:
    struct Line {
        std::string raw;  // the logical line as stored, continuation lines joined by '\n'
    };
    std::vector<Line> lines_;
    std::string eol_ = "\n";
};

}  // namespace zentrova::settings
