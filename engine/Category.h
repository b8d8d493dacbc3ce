#pragma once

#include <array>
#include <cstddef>

namespace zentrova {

// The value is the index of the category's check box and of its switch.
enum class Category { Adult = 0, Violence = 1, Gambling = 2, Drugs = 3 };

inline constexpr std::size_t kCategoryCount = 4;

// Which categories the user switched on; indexed by Category. Never stored.
using CategorySwitches = std::array<bool, kCategoryCount>;

}  // namespace zentrova
