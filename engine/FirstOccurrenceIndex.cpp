#include "FirstOccurrenceIndex.h"

#include <algorithm>
#include <deque>

#include "Pattern.h"

namespace zentrova {

FirstOccurrenceIndex::FirstOccurrenceIndex(const std::vector<std::string>& words) {
    // Bytes that occur in no word all behave alike, so they share class 0; this keeps the
    // table narrow enough for the states near the root to stay in the first-level cache.
    // A capital letter takes the class of its small letter: texts are scanned as they are,
    // without a lower-casing pass first.
    for (const auto& w : words)
        for (char c : w) {
            const auto lower = static_cast<unsigned char>(LowerAscii(c));
            if (classOf_[lower] == 0) classOf_[lower] = static_cast<std::uint8_t>(classCount_++);
        }
    for (unsigned char c = 'A'; c <= 'Z'; ++c) classOf_[c] = classOf_[c - 'A' + 'a'];
    const std::uint32_t classes = classCount_;

    // The trie: -1 marks a missing edge.
    std::vector<std::int32_t> edges(classes, -1);
    std::vector<std::vector<std::uint32_t>> ownWords(1);
    wordLength_.reserve(words.size());
    for (std::uint32_t id = 0; id < words.size(); ++id) {
        const std::string& w = words[id];
        wordLength_.push_back(static_cast<std::uint32_t>(w.size()));
        if (w.empty()) {
            emptyWords_.push_back(id);
            continue;
        }
        std::uint32_t state = 0;
        for (unsigned char c : w) {
            const std::size_t slot = std::size_t{state} * classes + classOf_[c];
            if (edges[slot] < 0) {
                edges[slot] = static_cast<std::int32_t>(ownWords.size());
                ownWords.emplace_back();
                edges.resize(edges.size() + classes, -1);
            }
            state = static_cast<std::uint32_t>(edges[std::size_t{state} * classes + classOf_[c]]);
        }
        ownWords[state].push_back(id);
    }
    const std::size_t stateCount = ownWords.size();

    // Breadth-first: fill the missing edges from the failure state and collect, per state,
    // every word that ends there (its own, then those of its failure chain).
    std::vector<std::uint32_t> fail(stateCount, 0);
    std::vector<std::vector<std::uint32_t>> outputs(stateCount);
    std::vector<std::uint32_t> order;
    order.reserve(stateCount);
    std::deque<std::uint32_t> queue;
    for (std::uint32_t c = 0; c < classes; ++c) {
        std::int32_t& e = edges[c];
        if (e < 0) {
            e = 0;
        } else {
            fail[static_cast<std::size_t>(e)] = 0;
            queue.push_back(static_cast<std::uint32_t>(e));
        }
    }
    order.push_back(0);
    while (!queue.empty()) {
        const std::uint32_t s = queue.front();
        queue.pop_front();
        order.push_back(s);
        outputs[s] = ownWords[s];
        const auto& inherited = outputs[fail[s]];
        outputs[s].insert(outputs[s].end(), inherited.begin(), inherited.end());
        for (std::uint32_t c = 0; c < classes; ++c) {
            std::int32_t& e = edges[std::size_t{s} * classes + c];
            const std::int32_t viaFail = edges[std::size_t{fail[s]} * classes + c];
            if (e < 0) {
                e = viaFail;
            } else {
                fail[static_cast<std::size_t>(e)] = static_cast<std::uint32_t>(viaFail);
                queue.push_back(static_cast<std::uint32_t>(e));
            }
        }
    }

    // Number the states so that those with words come last: the scan then needs a single
    // comparison per byte to know whether anything ended there.
    std::vector<std::uint32_t> newId(stateCount);
    std::uint32_t nextId = 0;
    for (auto s : order)
        if (outputs[s].empty()) newId[s] = nextId++;
    const std::uint32_t firstOutputState = nextId;
    for (auto s : order)
        if (!outputs[s].empty()) newId[s] = nextId++;
    firstOutputRow_ = firstOutputState * classes;

    next_.assign(stateCount * classes, 0);
    std::vector<std::uint32_t> byNewId(stateCount);
    for (std::uint32_t s = 0; s < stateCount; ++s) byNewId[newId[s]] = s;
    for (std::uint32_t n = 0; n < stateCount; ++n) {
        const std::uint32_t s = byNewId[n];
        for (std::uint32_t c = 0; c < classes; ++c) {
            const auto target = static_cast<std::uint32_t>(edges[std::size_t{s} * classes + c]);
            next_[std::size_t{n} * classes + c] = newId[target] * classes;
        }
    }
    for (std::uint32_t n = firstOutputState; n < stateCount; ++n) {
        outputBegin_.push_back(static_cast<std::uint32_t>(outputWords_.size()));
        const auto& out = outputs[byNewId[n]];
        outputWords_.insert(outputWords_.end(), out.begin(), out.end());
    }
    outputBegin_.push_back(static_cast<std::uint32_t>(outputWords_.size()));
    for (auto length : wordLength_) maxWordLength_ = std::max(maxWordLength_, length);
    if (next_.size() <= 0x10000) {
        next16_.assign(next_.begin(), next_.end());
        next_.clear();
    }
}

void FirstOccurrenceIndex::Prepare(Occurrences& occ) const {
    if (occ.firstPos_.size() != wordLength_.size()) {
        occ.firstPos_.assign(wordLength_.size(), Occurrences::kNone);
        occ.tailPos_.assign(wordLength_.size(), Occurrences::kNone);
        occ.found_.clear();
        occ.found_.reserve(wordLength_.size());
        occ.tailFound_.clear();
        occ.tailFound_.reserve(wordLength_.size());
    } else {
        occ.Reset();
    }
}

void FirstOccurrenceIndex::Record(std::uint32_t row, std::size_t end,
                                  std::vector<std::size_t>& firstPos,
                                  std::vector<std::uint32_t>& found) const {
    const std::uint32_t out = row / classCount_ - firstOutputRow_ / classCount_;
    for (std::uint32_t i = outputBegin_[out]; i < outputBegin_[out + 1]; ++i) {
        const std::uint32_t w = outputWords_[i];
        if (firstPos[w] == Occurrences::kNone) {
            firstPos[w] = end + 1 - wordLength_[w];
            found.push_back(w);
        }
    }
}

// One text walked by one chain of table look-ups: its bytes, the offset of its first byte
// in the text it belongs to, and where its first occurrences go.
struct FirstOccurrenceIndex::Chain {
    const unsigned char* bytes;
    std::size_t size;
    std::size_t offset;
    std::vector<std::size_t>* firstPos;
    std::vector<std::uint32_t>* found;
};

FirstOccurrenceIndex::Chain FirstOccurrenceIndex::WholeText(std::string_view text,
                                                            Occurrences& occ) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0, &occ.firstPos_,
            &occ.found_};
}

// Two independent chains side by side keep the processor busy while each waits for its
// load; whichever is longer finishes alone.
template <typename Row>
void FirstOccurrenceIndex::WalkTwo(const Row* next, const Chain& a, const Chain& b) const {
    const std::uint8_t* classOf = classOf_;
    const std::uint32_t firstOutputRow = firstOutputRow_;
    std::uint32_t rowA = 0, rowB = 0;
    std::size_t i = 0;
    for (const std::size_t both = std::min(a.size, b.size); i < both; ++i) {
        rowA = next[rowA + classOf[a.bytes[i]]];
        rowB = next[rowB + classOf[b.bytes[i]]];
        if (rowA >= firstOutputRow) [[unlikely]]
            Record(rowA, a.offset + i, *a.firstPos, *a.found);
        if (rowB >= firstOutputRow) [[unlikely]]
            Record(rowB, b.offset + i, *b.firstPos, *b.found);
    }
    for (std::size_t j = i; j < a.size; ++j) {
        rowA = next[rowA + classOf[a.bytes[j]]];
        if (rowA >= firstOutputRow) [[unlikely]]
            Record(rowA, a.offset + j, *a.firstPos, *a.found);
    }
    for (std::size_t j = i; j < b.size; ++j) {
        rowB = next[rowB + classOf[b.bytes[j]]];
        if (rowB >= firstOutputRow) [[unlikely]]
            Record(rowB, b.offset + j, *b.firstPos, *b.found);
    }
}

template <typename Row>
void FirstOccurrenceIndex::ScanRows(const Row* next, std::string_view text,
                                    Occurrences& occ) const {
    const std::size_t n = text.size();
    // A long text is walked as two halves side by side. The second half starts early
    // enough to see every word that ends in it; a word's first occurrence is the first
    // half's when that has one.
    constexpr std::size_t kSplitFrom = 512;
    if (n < kSplitFrom || n / 4 < maxWordLength_) {
        WalkTwo(next, WholeText(text, occ), Chain{nullptr, 0, 0, nullptr, nullptr});
        return;
    }
    const std::size_t mid = n / 2;
    const std::size_t tailStart = mid - (maxWordLength_ - 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    WalkTwo(next, Chain{bytes, mid, 0, &occ.firstPos_, &occ.found_},
            Chain{bytes + tailStart, n - tailStart, tailStart, &occ.tailPos_, &occ.tailFound_});
    for (auto w : occ.tailFound_) {
        if (occ.firstPos_[w] == Occurrences::kNone) {
            occ.firstPos_[w] = occ.tailPos_[w];
            occ.found_.push_back(w);
        }
        occ.tailPos_[w] = Occurrences::kNone;
    }
    occ.tailFound_.clear();
}

void FirstOccurrenceIndex::RecordEmptyWords(Occurrences& occ) const {
    for (auto w : emptyWords_) {
        if (occ.firstPos_[w] == Occurrences::kNone) {
            occ.firstPos_[w] = 0;
            occ.found_.push_back(w);
        }
    }
}

void FirstOccurrenceIndex::Scan(std::string_view text, Occurrences& occ) const {
    RecordEmptyWords(occ);
    if (maxWordLength_ == 0) return;
    if (!next16_.empty())
        ScanRows(next16_.data(), text, occ);
    else
        ScanRows(next_.data(), text, occ);
}

void FirstOccurrenceIndex::ScanPair(std::string_view first, Occurrences& firstOcc,
                                    std::string_view second, Occurrences& secondOcc) const {
    constexpr std::size_t kShort = 512;  // longer texts gain more from their own two halves
    if (first.size() >= kShort || second.size() >= kShort || maxWordLength_ == 0) {
        Scan(first, firstOcc);
        Scan(second, secondOcc);
        return;
    }
    RecordEmptyWords(firstOcc);
    RecordEmptyWords(secondOcc);
    if (!next16_.empty())
        WalkTwo(next16_.data(), WholeText(first, firstOcc), WholeText(second, secondOcc));
    else
        WalkTwo(next_.data(), WholeText(first, firstOcc), WholeText(second, secondOcc));
}

}  // namespace zentrova
