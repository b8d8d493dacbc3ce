#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zentrova::testing {

// Deterministic texts that put the matcher's corners under stress: every core word and
// many site fragments, near misses (canal, class, spot), separators of every kind, NULs,
// bytes >= 128, random letter case, words at the very start and end of the text.
class TextGenerator {
  public:
    explicit TextGenerator(std::uint32_t seed);

    std::string FileName();
    std::string Url();
    std::string Title();
    // Mostly ordinary words with `keywords` questionable words sprinkled in.
    std::string Content(std::size_t size, int keywords);

  private:
    std::size_t Below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    const std::string& Pick(const std::vector<std::string>& from) {
        return from[Below(from.size())];
    }
    std::string Cased(std::string word);
    std::string Keyword();
    std::string Word(double keywordShare);
    std::string Separator();

    std::mt19937 rng_;
    std::vector<std::string> keywords_;
    std::vector<std::string> fragments_;
    std::vector<std::string> nearMisses_;
    std::vector<std::string> ordinary_;
};

}  // namespace zentrova::testing
