#pragma once

#include <string>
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

}  // namespace zentrova::testing
