#include "MatcherSupport.h"

#include "PatternTables.h"

namespace zentrova::testing {

PatternLists ListsFor(const CategorySwitches& switches) {
    PatternSet set;
    set.LoadPatternTables();
    if (!set.BuildActivePatterns(switches)) return {};
    return {set.ActivePatterns(), set.SitePatterns()};
}

CategorySwitches Switches(std::initializer_list<Category> on) {
    CategorySwitches s{};
    for (auto c : on) s[static_cast<std::size_t>(c)] = true;
    return s;
}

}  // namespace zentrova::testing
