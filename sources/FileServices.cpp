#include "FileServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zentrova::fs {

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

FileInfo FindFileInfo(std::string_view folder, std::string_view name) {
    const std::string path = JoinPath(folder, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return FileInfo{true, S_ISREG(st.st_mode), static_cast<std::uint64_t>(st.st_size)};
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
    other.fd_ = -1;
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

std::optional<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path) {
    return OpenAt(AT_FDCWD, path.c_str());
}

std::optional<ReadOnlyFile> ReadOnlyFile::OpenAt(int dirFd, const char* name) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the fstat below then refuses it.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return ReadOnlyFile(fd, static_cast<std::uint64_t>(st.st_size));
}

long ReadOnlyFile::Read(void* buffer, std::size_t count) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, count);
        if (n < 0 && errno == EINTR) continue;
        return static_cast<long>(n);
    }
}

bool ReadWholeSmallFile(int dirFd, const char* name, std::size_t maxBytes, std::string& out) {
    auto file = ReadOnlyFile::OpenAt(dirFd, name);
    if (!file || file->Size() > maxBytes) return false;
    out.resize(static_cast<std::size_t>(file->Size()));
    std::size_t got = 0;
    while (got < out.size()) {
        const long n = file->Read(out.data() + got, out.size() - got);
        if (n < 0) return false;
        if (n == 0) break;  // shrank while we read: judge what is there
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

}  // namespace zentrova::fs
