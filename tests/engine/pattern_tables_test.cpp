#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PatternTables.h"
#include "support/MatcherSupport.h"

namespace zentrova {
namespace {

using testing::Switches;

std::vector<std::string> TableFragments() {
    const auto table = SiteFragmentTable();
    return {table.begin(), table.end()};
}

TEST(PatternTablesTest, CategoryTablesKeepTheirSizesAndIrregularEntries) {
    EXPECT_EQ(CategoryTable(Category::Adult).size(), 108u);
    EXPECT_EQ(CategoryTable(Category::Violence).size(), 9u);
    EXPECT_EQ(CategoryTable(Category::Gambling).size(), 19u);
    EXPECT_EQ(CategoryTable(Category::Drugs).size(), 61u);
    const auto drugs = CategoryTable(Category::Drugs);
    EXPECT_EQ(std::count(drugs.begin(), drugs.end(), "*dmt*"), 2);
    EXPECT_EQ(std::count(drugs.begin(), drugs.end(), "*psychoactive*"), 2);
    EXPECT_EQ(drugs[24], "*ecstasy*-");
}

TEST(PatternTablesTest, AllFourCategoriesInFixedOrder) {
    PatternSet set;
    set.LoadPatternTables();
    EXPECT_TRUE(set.ActivePatterns().empty());
    ASSERT_TRUE(set.BuildActivePatterns({true, true, true, true}));
    const auto& active = set.ActivePatterns();
    ASSERT_EQ(active.size(), 197u);
    EXPECT_EQ(active[0], "*adult*");
    EXPECT_EQ(active[107], "*xxx*");
    EXPECT_EQ(active[108], "*arson*");
    EXPECT_EQ(active[117], "*Baccarat*");
    EXPECT_EQ(active[136], "*absinthe*");
    EXPECT_EQ(active[196], "*xtc*");
    EXPECT_EQ(set.SitePatterns(), TableFragments());
    EXPECT_TRUE(set.SitePatternsSetAside().empty());
}

TEST(PatternTablesTest, SomeCategoriesOn) {
    PatternSet set;
    set.LoadPatternTables();
    ASSERT_TRUE(set.BuildActivePatterns(Switches({Category::Adult, Category::Drugs})));
    const auto& active = set.ActivePatterns();
    ASSERT_EQ(active.size(), 169u);
    EXPECT_EQ(active[107], "*xxx*");
    EXPECT_EQ(active[108], "*absinthe*");
    EXPECT_EQ(std::count(active.begin(), active.end(), "*dmt*"), 2);
    EXPECT_EQ(set.SitePatterns().size(), 508u);

    ASSERT_TRUE(set.BuildActivePatterns(Switches({Category::Violence})));
    const auto violence = CategoryTable(Category::Violence);
    EXPECT_EQ(set.ActivePatterns(), std::vector<std::string>(violence.begin(), violence.end()));
    EXPECT_TRUE(set.SitePatterns().empty());
}

TEST(PatternTablesTest, NoCategoryOnChangesNothing) {
    PatternSet set;
    set.LoadPatternTables();
    ASSERT_TRUE(set.BuildActivePatterns(Switches({Category::Gambling})));
    const auto active = set.ActivePatterns();
    EXPECT_FALSE(set.BuildActivePatterns({false, false, false, false}));
    EXPECT_EQ(set.ActivePatterns(), active);
    EXPECT_TRUE(set.SitePatterns().empty());
    EXPECT_EQ(set.SitePatternsSetAside(), TableFragments());
}

TEST(PatternTablesTest, FragmentsSurviveScansWithoutAdult) {
    PatternSet set;
    set.LoadPatternTables();
    const auto fragments = TableFragments();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(set.BuildActivePatterns(Switches({Category::Drugs})));
        EXPECT_TRUE(set.SitePatterns().empty());
        EXPECT_EQ(set.SitePatternsSetAside(), fragments);
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(set.BuildActivePatterns(Switches({Category::Adult})));
        EXPECT_EQ(set.SitePatterns(), fragments);
        EXPECT_TRUE(set.SitePatternsSetAside().empty());
    }
}

}  // namespace
}  // namespace zentrova
