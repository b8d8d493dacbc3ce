#include "MatcherSupport.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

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

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zentrova-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(std::string_view name, std::string_view content) const {
    std::ofstream out(std::filesystem::path(path_) / name, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write test file");
}

}  // namespace zentrova::testing
