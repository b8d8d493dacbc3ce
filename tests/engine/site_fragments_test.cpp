#include <gtest/gtest.h>

#include <set>
#include <string>

#include "PatternTables.h"

namespace zentrova {
namespace {

// The embedded table must keep the form the matcher relies on: every entry a whole-word
// fragment (no star at either end) of plain host-name characters.
TEST(SiteFragmentsTest, TableHasItsForm) {
    const auto table = SiteFragmentTable();
    ASSERT_EQ(table.size(), 508u);
    std::set<std::string> distinct;
    for (auto f : table) {
        EXPECT_GE(f.size(), 4u) << f;
        EXPECT_LE(f.size(), 54u) << f;
        EXPECT_NE(f.front(), '*') << f;
        EXPECT_NE(f.back(), '*') << f;
        EXPECT_NE(f.front(), ' ') << f;
        EXPECT_NE(f.back(), ' ') << f;
        for (char c : f) {
            const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                 (c >= '0' && c <= '9') || c == '-' || c == ' ' || c == '.';
            EXPECT_TRUE(allowed) << "'" << c << "' in " << f;
        }
        distinct.emplace(f);
    }
    EXPECT_EQ(distinct.size(), 479u);
}

}  // namespace
}  // namespace zentrova
