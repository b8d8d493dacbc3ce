#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova::testing {

// Removes `name` below the open folder `dirFd` with everything in it, whatever its depth or
// permissions.
void RemoveTreeAt(int dirFd, const char* name);

// Every entry below `root` as "relative path|mode|size|mtime", sorted; works beyond
// PATH_MAX. Used to show that a walk changed nothing.
std::vector<std::string> SnapshotTree(const std::filesystem::path& root);

// Descriptors this process holds open (counted in /proc/self/fd).
int OpenFdCount();

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }
    // Creates (or replaces) the file `name` below the folder with `content`.
    void Write(std::string_view name, std::string_view content) const;

  private:
    std::filesystem::path path_;
};

}  // namespace zentrova::testing
