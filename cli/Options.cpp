#include "Options.h"

namespace zentrova::cli {
namespace {

std::optional<Category> ParseCategory(std::string_view name) {
    if (name == "porn" || name == "adult") return Category::Adult;
    if (name == "violence") return Category::Violence;
    if (name == "gambling") return Category::Gambling;
    if (name == "drugs") return Category::Drugs;
    return std::nullopt;
}

}  // namespace

ParseResult ParseOptions(std::span<const std::string> args, std::string_view home) {
    Options options;
    options.home = home;
    bool categoryGiven = false;
    const auto fail = [](std::string message) { return ParseResult{std::nullopt, message}; };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            const std::size_t eq = arg.find('=');
            if (eq != std::string_view::npos) {
                inlineValue = std::string(arg.substr(eq + 1));
                arg = arg.substr(0, eq);
            }
        }
        const bool takesValue =
            arg == "--category" || arg == "--drive" || arg == "--home" || arg == "--format";
        if (inlineValue && !takesValue)
            return fail("option " + std::string(arg) + " takes no value");
        std::string value;
        if (takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return fail("option " + std::string(arg) + " needs a value");
            }
        }

        if (arg == "--category") {
            const auto category = ParseCategory(value);
            if (!category)
                return fail("unknown category '" + value +
                            "' (porn, adult, violence, gambling, drugs)");
            if (!categoryGiven) options.categories = {false, false, false, false};
            categoryGiven = true;
            options.categories[static_cast<std::size_t>(*category)] = true;
        } else if (arg == "--drive") {
            if (value.empty()) return fail("--drive needs a folder");
            options.drives.push_back(value);
        } else if (arg == "--home") {
            if (value.empty()) return fail("--home needs a folder");
            options.home = value;
        } else if (arg == "--format") {
            if (value == "text") {
                options.format = OutputFormat::Text;
            } else if (value == "csv") {
                options.format = OutputFormat::Csv;
            } else if (value == "json") {
                options.format = OutputFormat::Json;
            } else {
                return fail("unknown format '" + value + "' (text, csv, json)");
            }
        } else if (arg == "--no-history") {
            options.history = false;
        } else if (arg == "--no-cache") {
            options.cache = false;
        } else if (arg == "--no-drives") {
            options.driveScan = false;
        } else if (arg == "--progress") {
            options.progress = ProgressMode::On;
        } else if (arg == "--no-progress") {
            options.progress = ProgressMode::Off;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else {
            return fail("unknown option '" + std::string(arg) + "'");
        }
    }
    if (!options.driveScan && !options.drives.empty())
        return fail("--drive and --no-drives cannot be used together");
    return ParseResult{options, {}};
}

std::string UsageText() {
    return R"(Usage: zentrova-scan [OPTION]...
Searches this computer's browser history, browser caches and fixed drives for
names, addresses, page titles and small text files that match the chosen
keyword categories or adult-site names. Reads only; changes nothing.

  --category NAME   porn (also: adult), violence, gambling or drugs; may be
                    repeated. Default: porn alone.
  --drive PATH      scan this folder as a drive; may be repeated. Default:
                    every fixed drive (local disk file systems).
  --home DIR        home folder whose browser data is read (default: $HOME)
  --no-history      skip the browser histories
  --no-cache        skip the browser caches and cookies
  --no-drives       skip the drives
  --format FORMAT   text (default), csv or json; one finding per line on
                    standard output, in the order found:
                      text  tab-separated: text, type, matched word, preview
                            target, "red" for an adult-site hit or "-";
                            tab, newline, carriage return and backslash in a
                            field are written as \t \n \r \\
                      csv   RFC 4180 with the header row
                            text,type,matched_word,preview_target,site_hit,source
                      json  one object per line with the keys text, type,
                            matched_word, preview_target, site_hit, source
                    Names are byte strings: text and csv write them as they
                    are; in json every byte that is not part of valid UTF-8
                    is written as \u00XX, the character of the same value in
                    Latin-1 (so a byte 0xE9 becomes \u00e9).
  --progress        show progress on standard error (default: only when
                    standard error is a terminal)
  --no-progress     never show progress
  --help            show this help and exit
  --version         show the version and exit

Exit status: 0 when something was found, 1 when nothing was found, 2 on bad
usage or when the scan could not run, 130 when interrupted (Ctrl-C); what was
found before the interruption is still written.
)";
}

}  // namespace zentrova::cli
