#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace zentrova::settings {

// What ReadSetting answers for a value that cannot be read; callers compare against it.
inline constexpr std::string_view kNotFound = "Not Found";

// LocalMachine is the machine store, with the user's store standing in where the machine
// store cannot be written. CurrentUser is the user's store alone.
enum class RootKey { LocalMachine, CurrentUser };

// Where the two store files are. An empty path means that store is not used.
struct StoreLocations {
    std::string machine;
    std::string user;
};

// /var/lib/zentrova/system.reg and $XDG_CONFIG_HOME/zentrova/system.reg (~/.config by default).
// ZENTROVA_SETTINGS_DIR=<dir> moves both, to <dir>/machine/system.reg and <dir>/user/system.reg.
StoreLocations DefaultStoreLocations();

using SettingValue = std::variant<std::int64_t, std::string>;

// A registry-like store of values in REGEDIT4 text files. Each call opens, reads or rewrites
// and closes its file; nothing is cached. Writes replace the file atomically (temporary file,
// fsync, rename) while holding an flock on "<file>.lock", so concurrent writers never lose
// each other's values and a reader never sees half a file.
class SettingsStore {
  public:
    explicit SettingsStore(StoreLocations where = DefaultStoreLocations());

    // The value as text: a REG_DWORD in decimal with at least three digits ("001"), a
    // REG_BINARY as upper-case hex pairs, anything else as its bytes less the last (the
    // terminating zero). kNotFound when the key, the value or the store cannot be read, when
    // the value's line is damaged, or when the value is longer than 2048 bytes.
    std::string ReadSetting(RootKey root, std::string_view keyPath,
                            std::string_view valueName) const;

    // valueType 4 stores a REG_DWORD (a number from -2^31 to 2^32-1, or text spelling one);
    // any other type stores the value as REG_SZ text. Creates the key when it is missing.
    // Returns whether the value reached a store; a damaged store file is left as it is.
    bool WriteSetting(RootKey root, std::string_view keyPath, std::string_view valueName,
                      std::uint32_t valueType, const SettingValue& value);

    const StoreLocations& Locations() const { return where_; }

  private:
    StoreLocations where_;
};

}  // namespace zentrova::settings
