#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentrova {

// Where each word of a FirstOccurrenceIndex was first seen in one text. Kept by the caller
// and reused from call to call: Reset() clears only what the last scan touched.
class Occurrences {
  public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::size_t FirstPos(std::uint32_t word) const { return firstPos_[word]; }
    // Word ids seen by the last scan, each once, in no particular order.
    const std::vector<std::uint32_t>& Found() const { return found_; }

    void Reset() {
        for (auto w : found_) firstPos_[w] = kNone;
        found_.clear();
    }

  private:
    friend class FirstOccurrenceIndex;
    std::vector<std::size_t> firstPos_;
    std::vector<std::uint32_t> found_;
    // What the second half of a long text gave, before it is merged into the above.
    std::vector<std::size_t> tailPos_;
    std::vector<std::uint32_t> tailFound_;
};

// An Aho–Corasick automaton over bytes, flattened into a dense transition table. One pass
// over a text gives the byte offset of the first occurrence (the lowest start, which for a
// word of fixed length is also the earliest end) of every word, which is exactly what a
// plain `find` per word would return.
class FirstOccurrenceIndex {
  public:
    FirstOccurrenceIndex() = default;
    // Words are matched ignoring the case of "A".."Z" (in the words and in the texts),
    // every other byte as it is. Word i gets id i; callers pass words that are distinct
    // once lower-cased. An empty word occurs at offset 0 of every text.
    explicit FirstOccurrenceIndex(const std::vector<std::string>& words);

    std::size_t WordCount() const { return wordLength_.size(); }
    std::size_t WordLength(std::uint32_t word) const { return wordLength_[word]; }

    // Prepares `occ` for this index (sizes it on first use, else clears the last scan).
    void Prepare(Occurrences& occ) const;
    // Records into `occ` (prepared, not yet used for this text) the first occurrences.
    void Scan(std::string_view text, Occurrences& occ) const;
    // The same for two texts at once (an address and its title): the two walks overlap.
    void ScanPair(std::string_view first, Occurrences& firstOcc, std::string_view second,
                  Occurrences& secondOcc) const;

  private:
    struct Chain;
    static Chain WholeText(std::string_view text, Occurrences& occ);
    void Record(std::uint32_t row, std::size_t end, std::vector<std::size_t>& firstPos,
                std::vector<std::uint32_t>& found) const;
    void RecordEmptyWords(Occurrences& occ) const;
    template <typename Row>
    void WalkTwo(const Row* next, const Chain& a, const Chain& b) const;
    template <typename Row>
    void ScanRows(const Row* next, std::string_view text, Occurrences& occ) const;

    std::uint32_t classCount_ = 1;
    std::uint32_t firstOutputRow_ = 0;  // states at or past this row have words ending there
    std::uint8_t classOf_[256] = {};
    std::uint32_t maxWordLength_ = 0;
    // state * classCount_ + class -> next state's row; the narrow table is used when every
    // row fits in 16 bits, which halves what the scan keeps in the cache.
    std::vector<std::uint32_t> next_;
    std::vector<std::uint16_t> next16_;
    std::vector<std::uint32_t> outputBegin_;  // per output state: range into outputWords_
    std::vector<std::uint32_t> outputWords_;
    std::vector<std::uint32_t> wordLength_;
    std::vector<std::uint32_t> emptyWords_;
};

}  // namespace zentrova
