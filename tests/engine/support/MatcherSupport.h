#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Category.h"

namespace zentrova::testing {

// The two lists a START would build for these switches (all empty when none is on).
struct PatternLists {
    std::vector<std::string> active;
    std::vector<std::string> sites;
};
PatternLists ListsFor(const CategorySwitches& switches);

CategorySwitches Switches(std::initializer_list<Category> on);

// A private folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    void Write(std::string_view name, std::string_view content) const;

  private:
    std::string path_;
};

}  // namespace zentrova::testing
