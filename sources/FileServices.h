#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentrova::fs {

// "/" + "etc" is "/etc": joining never doubles the separator.
std::string JoinPath(std::string_view folder, std::string_view name);

// What the matcher needs of a directory entry. The entry itself is looked at (a symbolic
// link is never followed); a failed lookup is a missing file.
struct FileInfo {
    bool exists = false;
    bool regular = false;    // a plain file, not a folder, link, FIFO, socket or device
    std::uint64_t size = 0;  // real 64-bit length
};
FileInfo FindFileInfo(std::string_view folder, std::string_view name);

// A read-only file descriptor that is closed when it goes out of scope. Open() accepts only
// regular files: it never follows a symbolic link and never blocks on a FIFO or device.
class ReadOnlyFile {
  public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // `dirFd` may be AT_FDCWD (then `path` is relative to the working folder or absolute).
    static std::optional<ReadOnlyFile> Open(const std::string& path);
    static std::optional<ReadOnlyFile> OpenAt(int dirFd, const char* name);

    // Reads up to `count` bytes; returns the number read, 0 at the end, -1 on error.
    long Read(void* buffer, std::size_t count);
    std::uint64_t Size() const { return size_; }
    int Fd() const { return fd_; }

  private:
    explicit ReadOnlyFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Reads the whole of a regular file of at most `maxBytes` into `out`. False when the file
// cannot be opened, is not regular, is larger than `maxBytes`, or a read fails.
bool ReadWholeSmallFile(int dirFd, const char* name, std::size_t maxBytes, std::string& out);

}  // namespace zentrova::fs
