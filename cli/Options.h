#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Category.h"

namespace zentrova::cli {

enum class OutputFormat { Text, Csv, Json };
enum class ProgressMode { Auto, On, Off };  // Auto: when stderr is a terminal

// What one run of zentrova-scan was asked to do. Built once from the command line.
struct Options {
    CategorySwitches categories{true, false, false, false};
    std::vector<std::string> drives;  // empty: every fixed drive
    bool history = true;
    bool cache = true;
    bool driveScan = true;
    std::string home;
    OutputFormat format = OutputFormat::Text;
    ProgressMode progress = ProgressMode::Auto;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // one line, when options is empty
};

// `args` excludes the program name. `home` is the default for --home ($HOME).
ParseResult ParseOptions(std::span<const std::string> args, std::string_view home);

std::string UsageText();

}  // namespace zentrova::cli
