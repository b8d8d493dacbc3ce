#include "SettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <thread>

#include "RegistryText.h"

namespace zentrova::settings {
namespace {

constexpr std::size_t kMaxValueBytes = 2048;
constexpr off_t kMaxStoreBytes = 4 * 1024 * 1024;  // far beyond any store this program writes
constexpr auto kLockPatience = std::chrono::seconds(2);

class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

enum class FileState { Missing, Read, Unreadable };

FileState ReadStoreFile(const std::string& path, std::string& out) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxStoreBytes) {
        return FileState::Unreadable;
    }
    out.clear();
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FileState::Unreadable;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > static_cast<std::size_t>(kMaxStoreBytes)) return FileState::Unreadable;
    }
    return FileState::Read;
}

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool MakeDirs(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (dir == "/" || dir == ".") return false;
    if (!MakeDirs(ParentOf(dir))) return false;
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Holds an exclusive flock on "<store>.lock" for the read-modify-write of one store.
std::optional<Fd> LockStore(const std::string& path) {
    const std::string lockPath = path + ".lock";
    Fd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() < 0) return std::nullopt;
    const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() > giveUp) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::optional<Fd>(std::in_place, fd.release());
}

bool ReplaceFile(const std::string& path, const std::string& content, mode_t mode) {
    const std::string dir = ParentOf(path);
    std::string temp = path + ".tmp.XXXXXX";
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) return false;
    const bool written =
        WriteAll(fd.get(), content) && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
    if (!written || ::close(fd.release()) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself must survive a crash as well.
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0) ::fsync(dirFd.get());
    return true;
}

bool WriteToStore(const std::string& path, std::string_view keyPath, std::string_view valueName,
                  const RegValue& value) {
    if (path.empty() || !MakeDirs(ParentOf(path))) return false;
    const std::optional<Fd> lock = LockStore(path);
    if (!lock) return false;

    std::string text;
    const FileState state = ReadStoreFile(path, text);
    if (state == FileState::Unreadable) return false;
    std::optional<RegistryText> store =
        state == FileState::Missing ? RegistryText::Parse("") : RegistryText::Parse(text);
    if (!store) return false;  // not ours to repair: leave a damaged store as it is

    mode_t mode = 0644;
    struct stat st {};
    if (state == FileState::Read && ::stat(path.c_str(), &st) == 0) mode = st.st_mode & 0777;

    store->Set(keyPath, valueName, value);
    return ReplaceFile(path, store->Serialize(), mode);
}

std::optional<std::string> FormatValue(const RegValue& value) {
    if (value.data.size() > kMaxValueBytes) return std::nullopt;
    if (value.type == kRegDword) {
        if (value.data.size() != 4) return std::nullopt;
        std::uint32_t n = 0;
        for (int b = 3; b >= 0; --b) n = n * 256 + static_cast<unsigned char>(value.data[b]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%03u", n);
        return std::string(buf);
    }
    if (value.type == kRegBinary) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : value.data) {
            out.push_back(kDigits[c >> 4]);
            out.push_back(kDigits[c & 15]);
        }
        return out;
    }
    if (value.data.empty()) return std::string();
    return value.data.substr(0, value.data.size() - 1);
}

std::optional<std::string> ReadFromStore(const std::string& path, std::string_view keyPath,
                                         std::string_view valueName) {
    if (path.empty()) return std::nullopt;
    std::string text;
    if (ReadStoreFile(path, text) != FileState::Read) return std::nullopt;
    const std::optional<RegistryText> store = RegistryText::Parse(text);
    if (!store) return std::nullopt;
    const std::optional<RegValue> value = store->Find(keyPath, valueName);
    if (!value) return std::nullopt;
    return FormatValue(*value);
}

std::optional<std::int64_t> ParseWhole(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return n;
}

bool Writable(std::string_view s, bool isKey) {
    if (s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
    return !isKey || s.find_first_of("[]") == std::string_view::npos;
}

std::string UserConfigHome() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        const struct passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !home[0]) return "";
    return std::string(home) + "/.config";
}

}  // namespace

StoreLocations DefaultStoreLocations() {
    if (const char* dir = std::getenv("ZENTROVA_SETTINGS_DIR"); dir && dir[0]) {
        const std::string base(dir);
        return {base + "/machine/system.reg", base + "/user/system.reg"};
    }
    const std::string config = UserConfigHome();
    return {"/var/lib/zentrova/system.reg", config.empty() ? "" : config + "/zentrova/system.reg"};
}

SettingsStore::SettingsStore(StoreLocations where) : where_(std::move(where)) {}

std::string SettingsStore::ReadSetting(RootKey root, std::string_view keyPath,
                                       std::string_view valueName) const {
    if (root == RootKey::LocalMachine) {
        if (auto text = ReadFromStore(where_.machine, keyPath, valueName)) return *text;
    }
    if (auto text = ReadFromStore(where_.user, keyPath, valueName)) return *text;
    return std::string(kNotFound);
}

bool SettingsStore::WriteSetting(RootKey root, std::string_view keyPath, std::string_view valueName,
                                 std::uint32_t valueType, const SettingValue& value) {
    if (!Writable(keyPath, true) || !Writable(valueName, false)) return false;
    RegValue stored;
    if (valueType == kRegDword) {
        const std::optional<std::int64_t> n = std::holds_alternative<std::int64_t>(value)
                                                  ? std::get<std::int64_t>(value)
                                                  : ParseWhole(std::get<std::string>(value));
        if (!n || *n < std::numeric_limits<std::int32_t>::min() ||
            *n > std::numeric_limits<std::uint32_t>::max()) {
            return false;
        }
        const auto bits = static_cast<std::uint32_t>(*n);
        stored.type = kRegDword;
        for (int b = 0; b < 4; ++b)
            stored.data.push_back(static_cast<char>((bits >> (8 * b)) & 0xff));
    } else {
        // Text is always stored whole, with its terminator, whatever type number was passed.
        stored.type = kRegSz;
        stored.data = std::holds_alternative<std::string>(value)
                          ? std::get<std::string>(value)
                          : std::to_string(std::get<std::int64_t>(value));
        stored.data.push_back('\0');
    }
    if (root == RootKey::LocalMachine && WriteToStore(where_.machine, keyPath, valueName, stored)) {
        return true;
    }
    return WriteToStore(where_.user, keyPath, valueName, stored);
}

}  // namespace zentrova::settings
