#include <gtest/gtest.h>

#include "Options.h"

namespace zentrova::cli {
namespace {

ParseResult Parse(std::vector<std::string> args) {
    return ParseOptions(args, "/home/me");
}

TEST(Options, DefaultsAreThoseOfTheWindow) {
    const auto r = Parse({});
    ASSERT_TRUE(r.options);
    EXPECT_EQ(r.options->categories, (CategorySwitches{true, false, false, false}));
    EXPECT_TRUE(r.options->history && r.options->cache && r.options->driveScan);
    EXPECT_TRUE(r.options->drives.empty());
    EXPECT_EQ(r.options->home, "/home/me");
    EXPECT_EQ(r.options->format, OutputFormat::Text);
    EXPECT_EQ(r.options->progress, ProgressMode::Auto);
}

TEST(Options, ValuesRepeatsAndAliases) {
    const auto r =
        Parse({"--category", "violence", "--category=adult", "--drive", "/a", "--drive=/b c",
               "--home", "/h", "--format=csv", "--no-history", "--no-cache", "--progress"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->categories, (CategorySwitches{true, true, false, false}));
    EXPECT_EQ(r.options->drives, (std::vector<std::string>{"/a", "/b c"}));
    EXPECT_EQ(r.options->home, "/h");
    EXPECT_EQ(r.options->format, OutputFormat::Csv);
    EXPECT_FALSE(r.options->history);
    EXPECT_FALSE(r.options->cache);
    EXPECT_EQ(r.options->progress, ProgressMode::On);

    const auto last = Parse({"--progress", "--no-progress", "--format", "json", "--no-drives",
                             "--category", "gambling", "--category", "drugs"});
    ASSERT_TRUE(last.options);
    EXPECT_EQ(last.options->progress, ProgressMode::Off);
    EXPECT_EQ(last.options->format, OutputFormat::Json);
    EXPECT_FALSE(last.options->driveScan);
    EXPECT_EQ(last.options->categories, (CategorySwitches{false, false, true, true}));
}

TEST(Options, BadUsageGivesAOneLineError) {
    const std::vector<std::vector<std::string>> bad = {{"--category", "cats"},
                                                       {"--category"},
                                                       {"--format", "xml"},
                                                       {"--drive"},
                                                       {"--drive="},
                                                       {"--bogus"},
                                                       {"-x"},
                                                       {"stray"},
                                                       {"--no-cache=1"},
                                                       {"--drive", "/a", "--no-drives"}};
    for (const auto& args : bad) {
        const auto r = Parse(args);
        EXPECT_FALSE(r.options) << args[0];
        EXPECT_FALSE(r.error.empty()) << args[0];
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

TEST(Options, HelpAndVersionAreFlags) {
    EXPECT_TRUE(Parse({"--help"}).options->help);
    EXPECT_TRUE(Parse({"-h"}).options->help);
    EXPECT_TRUE(Parse({"--version"}).options->version);
    EXPECT_NE(UsageText().find("\\u00XX"), std::string::npos);
}

}  // namespace
}  // namespace zentrova::cli
