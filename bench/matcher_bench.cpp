// Times the fast matcher against the plain pattern-by-pattern reference on the same data in
// one run, and checks that both give identical results (exit status 1 if not).
//
//   matcher_bench (--tree DIR | --names FILE) [--count N] [--contents N] [--rounds R]
//
// (a) N file names (default 1,000,000) drawn with a fixed seed from the files under DIR (or
//     the lines of FILE), file mode, name stage only: every candidate carries a size above
//     the content limit, so no file is read.
// (b) 2,000 generated text contents of 1..20480 bytes, all four categories on.
// Each part prints the median over the rounds of reference time / fast time; a second
// figure compares against the same walk with the text lowered once per call instead of
// once per pattern.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BuildConfig.h"
#include "NameMatcher.h"
#include "Pattern.h"
#include "support/MatcherSupport.h"
#include "support/ReferenceMatcher.h"
#include "support/TextGenerator.h"

namespace {

using namespace zentrova;
using Clock = std::chrono::steady_clock;

struct Outcome {
    bool hit = false;
    std::string word;
    bool operator==(const Outcome&) const = default;
};

// The obvious improvement on the reference: lower-case each text once, then one `find` per
// pattern. A second peer, to show what the single pass adds beyond that.
class LoweredOncePeer {
  public:
    explicit LoweredOncePeer(const std::vector<std::string>& active) {
        for (const auto& stored : active) {
            if (stored.empty()) continue;
            patterns_.push_back(Pattern::Parse(stored));
            cores_.push_back(ToLowerAscii(patterns_.back().CoreWord));
        }
    }
    bool FirstActiveMatch(std::string_view text, std::string& word) const {
        const std::string lower = ToLowerAscii(text);
        for (std::size_t i = 0; i < cores_.size(); ++i) {
            const auto pos = lower.find(cores_[i]);
            if (pos != std::string::npos &&
                OccurrencePasses(lower, pos, cores_[i].size(), patterns_[i].form)) {
                word = patterns_[i].CoreWord;
                return true;
            }
        }
        return false;
    }
    bool MatchName(std::string_view name, std::string& word) const {
        static constexpr std::string_view kExcluded[] = {"readme",       "license", "cookies",
                                                         "whatsnew.txt", "release", "end-user"};
        static constexpr std::string_view kNameExt[] = {".htm", ".html", ".doc", ".txt",
                                                        ".jpg", ".gif",  ".png", ".shtml"};
        const std::string lower = ToLowerAscii(name);
        auto any = [&](const auto& list) {
            return std::any_of(std::begin(list), std::end(list),
                               [&](std::string_view w) { return lower.find(w) != lower.npos; });
        };
        if (any(kExcluded) || !any(kNameExt)) return false;
        return FirstActiveMatch(lower, word);
    }

  private:
    std::vector<Pattern> patterns_;
    std::vector<std::string> cores_;
};

double Seconds(const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the three in an order that rotates from round to round, so drift hits all alike.
// Returns false when any result differs from the reference.
template <typename Fn>
bool Compare(const char* title, std::size_t items, int rounds, Fn reference, Fn peer, Fn fast) {
    std::vector<Outcome> refOut(items), peerOut(items), fastOut(items);
    Fn* fns[3] = {&reference, &peer, &fast};
    std::vector<Outcome>* outs[3] = {&refOut, &peerOut, &fastOut};
    std::vector<double> times[3];
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 3; ++k) {
            const int j = (r + k) % 3;
            times[j].push_back(Seconds([&] { (*fns[j])(*outs[j]); }));
        }
    }
    std::size_t mismatches = 0;
    std::size_t hits = 0;
    for (std::size_t i = 0; i < items; ++i) {
        if (!(fastOut[i] == refOut[i]) || !(peerOut[i] == refOut[i])) ++mismatches;
        hits += refOut[i].hit;
    }
    std::vector<double> vsRef, vsPeer;
    for (int r = 0; r < rounds; ++r) {
        vsRef.push_back(times[0][r] / times[2][r]);
        vsPeer.push_back(times[1][r] / times[2][r]);
    }
    std::printf("%s: %zu items, %zu hits\n", title, items, hits);
    std::printf("  reference          median %9.4f s\n", Median(times[0]));
    std::printf("  lowered-once peer  median %9.4f s\n", Median(times[1]));
    std::printf("  fast               median %9.4f s\n", Median(times[2]));
    std::printf("  ratio reference / fast: %.1fx (rounds %.1f..%.1f)\n", Median(vsRef),
                *std::min_element(vsRef.begin(), vsRef.end()),
                *std::max_element(vsRef.begin(), vsRef.end()));
    std::printf("  ratio lowered-once / fast: %.1fx\n", Median(vsPeer));
    std::printf("  results identical: %s\n",
                mismatches == 0 ? "yes" : (std::to_string(mismatches) + " differ").c_str());
    return mismatches == 0;
}

std::vector<std::string> NamesUnder(const std::string& root) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator
             it(root, std::filesystem::directory_options::skip_permission_denied, ec),
         end;
         it != end; it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file(ec) && !it->is_symlink(ec))
            names.push_back(it->path().filename().string());
    }
    return names;
}

std::vector<std::string> LinesOf(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: matcher_bench (--tree DIR | --names FILE) [--count N] [--contents N] "
                 "[--rounds R]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string tree, namesFile;
    std::size_t count = 1'000'000, contentCount = 2'000;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (arg == "--tree")
            tree = value;
        else if (arg == "--names")
            namesFile = value;
        else if (arg == "--count")
            count = std::stoul(value);
        else if (arg == "--contents")
            contentCount = std::stoul(value);
        else if (arg == "--rounds")
            rounds = std::max(1, std::stoi(value));
        else
            return Usage();
    }
    if (tree.empty() == namesFile.empty()) return Usage();

    const auto pool = tree.empty() ? LinesOf(namesFile) : NamesUnder(tree);
    if (pool.empty()) {
        std::fprintf(stderr, "matcher_bench: no file names found\n");
        return 2;
    }
    std::mt19937 draw(2026);
    std::vector<std::string> names(count);
    for (auto& n : names)
        n = pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(draw)];

    const auto lists = testing::ListsFor({true, true, true, true});
    const NameMatcher fast(lists.active, lists.sites, build::kOwnSiteHost);
    const testing::ReferenceMatcher reference(lists.active, lists.sites, build::kOwnSiteHost);
    const LoweredOncePeer peer(lists.active);
    constexpr std::uint64_t kTooLargeToRead = kContentTestMaxBytes + 1;

    using Run = std::function<void(std::vector<Outcome>&)>;
    bool same = Compare<Run>(
        "(a) file names, all categories on, name stage only", names.size(), rounds,
        [&](std::vector<Outcome>& out) {
            for (std::size_t i = 0; i < names.size(); ++i)
                out[i].hit = reference.MatchFileName(names[i], kTooLargeToRead, out[i].word);
        },
        [&](std::vector<Outcome>& out) {
            for (std::size_t i = 0; i < names.size(); ++i)
                out[i].hit = peer.MatchName(names[i], out[i].word);
        },
        [&](std::vector<Outcome>& out) {
            FileCandidate file;
            file.folder = "/";
            file.size = kTooLargeToRead;
            for (std::size_t i = 0; i < names.size(); ++i) {
                file.name = names[i];
                out[i].hit = fast.MatchFile(file, out[i].word);
            }
        });

    testing::TextGenerator gen(4242);
    std::mt19937 sizes(7);
    std::vector<std::string> contents(contentCount);
    for (std::size_t i = 0; i < contentCount; ++i) {
        const std::size_t size = std::uniform_int_distribution<std::size_t>(1024, 20480)(sizes);
        contents[i] = gen.Content(size, static_cast<int>(i % 4));
    }
    same &= Compare<Run>(
        "(b) text contents of 1..20 KB, all categories on", contents.size(), rounds,
        [&](std::vector<Outcome>& out) {
            for (std::size_t i = 0; i < contents.size(); ++i)
                out[i].hit = reference.FirstActiveMatch(contents[i], out[i].word);
        },
        [&](std::vector<Outcome>& out) {
            for (std::size_t i = 0; i < contents.size(); ++i)
                out[i].hit = peer.FirstActiveMatch(contents[i], out[i].word);
        },
        [&](std::vector<Outcome>& out) {
            for (std::size_t i = 0; i < contents.size(); ++i)
                out[i].hit = fast.FirstActiveMatch(contents[i], out[i].word);
        });
    return same ? 0 : 1;
}
