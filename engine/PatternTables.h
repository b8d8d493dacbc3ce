#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Category.h"

namespace zentrova {

// The built-in keyword tables, exactly as stored (letter case and duplicates are data).
std::span<const std::string_view> CategoryTable(Category category);

// The adult site host-name fragments, in table order (embedded from data/site-fragments.txt).
std::span<const std::string_view> SiteFragmentTable();

// The tables and the two lists that a scan walks. ActivePatterns and SitePatterns are
// rebuilt only at START, so the matcher never sees them change during a scan.
class PatternSet {
  public:
    // Fills SitePatterns with every fragment; ActivePatterns and the set-aside list are empty.
    void LoadPatternTables();

    // Returns false (and changes nothing) when no category is on.
    bool BuildActivePatterns(const CategorySwitches& switches);

    const std::vector<std::string>& ActivePatterns() const { return activePatterns_; }
    const std::vector<std::string>& SitePatterns() const { return sitePatterns_; }
    const std::vector<std::string>& SitePatternsSetAside() const { return sitePatternsSetAside_; }

  private:
    std::vector<std::string> activePatterns_;
    std::vector<std::string> sitePatterns_;
    std::vector<std::string> sitePatternsSetAside_;
};

}  // namespace zentrova
