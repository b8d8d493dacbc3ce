#include "TempDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zentrova::testing {
namespace {

template <typename Fn>
void ForEachEntry(int dirFd, Fn fn) {
    const int fd = ::dup(dirFd);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) fn(name);
}

void Snapshot(int dirFd, const std::string& prefix, std::vector<std::string>& out) {
    ForEachEntry(dirFd, [&](const std::string& name) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
        const std::string rel = prefix + "/" + name;
        out.push_back(rel + "|" + std::to_string(st.st_mode) + "|" + std::to_string(st.st_size) +
                      "|" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec));
        if (!S_ISDIR(st.st_mode)) return;
        const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub < 0) return;
        Snapshot(sub, rel, out);
        ::close(sub);
    });
}

}  // namespace

void RemoveTreeAt(int dirFd, const char* name) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        ::fchmodat(dirFd, name, 0700, 0);
        const int sub = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub >= 0) {
            ForEachEntry(sub, [&](const std::string& child) { RemoveTreeAt(sub, child.c_str()); });
            ::close(sub);
        }
        ::unlinkat(dirFd, name, AT_REMOVEDIR);
    } else {
        ::unlinkat(dirFd, name, 0);
    }
}

std::vector<std::string> SnapshotTree(const std::filesystem::path& root) {
    std::vector<std::string> out;
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return out;
    Snapshot(fd, "", out);
    ::close(fd);
    std::sort(out.begin(), out.end());
    return out;
}

int OpenFdCount() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir)) ++count;
        ::closedir(dir);
    }
    return count;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zentrova-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

void TempDir::Write(std::string_view name, std::string_view content) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write test file " + (path_ / name).string());
}

TempDir::~TempDir() {
    if (!path_.empty()) RemoveTreeAt(AT_FDCWD, path_.c_str());
}

}  // namespace zentrova::testing
