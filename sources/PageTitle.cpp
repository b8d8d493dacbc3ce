#include "PageTitle.h"

#include <algorithm>
#include <array>

#include "BodyDecoder.h"

namespace zentrova {
namespace {

constexpr std::string_view kOpen = "<title>";
constexpr std::string_view kClose = "</title>";

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    text.remove_prefix(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (LowerAscii(text[i]) != suffix[i]) return false;
    return true;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

class TitleSink final : public DecodedSink {
  public:
    bool Take(std::string_view decoded) override {
        total_ += decoded.size();
        return finder_.Feed(decoded) && total_ < kTitleMaxDecodedBytes;
    }
    std::string Title() const { return finder_.Title(); }

  private:
    TitleFinder finder_;
    std::uint64_t total_ = 0;
};

}  // namespace

bool IsPage(std::string_view url, std::string_view contentType) {
    const std::string_view media = contentType.substr(0, contentType.find(';'));
    std::size_t b = 0, e = media.size();
    while (b < e && IsSpace(media[b])) ++b;
    while (e > b && IsSpace(media[e - 1])) --e;
    if (e - b == 9 && EndsWithNoCase(media.substr(b, 9), "text/html")) return true;

    std::string_view path = url.substr(0, url.find_first_of("?#"));
    if (const std::size_t scheme = path.find("://"); scheme != std::string_view::npos) {
        const std::size_t slash = path.find('/', scheme + 3);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash);
    }
    return EndsWithNoCase(path, ".htm") || EndsWithNoCase(path, ".html");
}

bool TitleFinder::Feed(std::string_view block) {
    if (closeStart_ >= 0) return false;
    buf_.assign(carry_);
    const std::size_t carried = buf_.size();
    buf_.resize(carried + block.size());
    std::transform(block.begin(), block.end(), buf_.begin() + carried, LowerAscii);
    const std::int64_t bufStart = static_cast<std::int64_t>(pos_ - carried);

    if (openEnd_ < 0) {
        // A tag wholly inside the carry was already looked for with the previous block.
        if (const std::size_t at = buf_.find(kOpen); at != std::string::npos)
            openEnd_ = bufStart + static_cast<std::int64_t>(at + kOpen.size());
    }
    if (const std::size_t at = buf_.find(kClose); at != std::string::npos)
        closeStart_ = bufStart + static_cast<std::int64_t>(at);

    if (openEnd_ >= 0) {
        const std::int64_t blockStart = static_cast<std::int64_t>(pos_);
        const std::int64_t blockEnd = blockStart + static_cast<std::int64_t>(block.size());
        const std::int64_t from = std::max(openEnd_, blockStart);
        std::int64_t to = blockEnd;
        if (closeStart_ >= 0) to = std::min(to, closeStart_);
        if (to > from && capture_.size() < kTitleMaxBytes) {
            const std::size_t n =
                std::min(static_cast<std::size_t>(to - from), kTitleMaxBytes - capture_.size());
            capture_.append(buf_, static_cast<std::size_t>(from - bufStart), n);
        }
        // The close tag may have begun inside the carry, after text already captured.
        if (closeStart_ >= openEnd_) {
            const auto want = static_cast<std::size_t>(closeStart_ - openEnd_);
            if (capture_.size() > want) capture_.resize(want);
        }
    }

    pos_ += block.size();
    const std::size_t keep = std::min(buf_.size(), kClose.size() - 1);
    carry_.assign(buf_, buf_.size() - keep, keep);
    return closeStart_ < 0;
}

std::string TitleFinder::Title() const {
    if (openEnd_ < 0 || closeStart_ < 0 || closeStart_ < openEnd_) return {};
    return capture_;
}

std::string GetPageTitle(ByteSource& source, std::uint64_t offset, std::uint64_t length,
                         std::string_view contentEncoding) {
    const BodyCoding coding = CodingOf(contentEncoding);
    if (coding == BodyCoding::Unknown) return {};
    BodyDecoder decoder(coding);
    TitleSink sink;
    const std::uint64_t end = offset + std::min(length, ~std::uint64_t{0} - offset);
    for (std::uint64_t at = offset; at < end;) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kTitleBlockSize, end - at));
        const std::string_view block = source.Read(at, want);
        if (block.empty()) break;  // truncated: judge what was read
        if (!decoder.Feed(block, sink)) break;
        at += block.size();
    }
    return sink.Title();
}

std::string GetPageTitle(const CacheEntry& entry) {
    if (!entry.body) return {};
    return GetPageTitle(*entry.body, entry.bodyOffset, entry.bodyLength, entry.contentEncoding);
}

namespace {

// The few references that matter for words: the markup escapes and ASCII code points.
std::size_t DecodeReference(std::string_view text, std::size_t at, std::string& out) {
    const std::size_t semi = text.find(';', at + 1);
    if (semi == std::string_view::npos || semi - at > 10) return 0;
    const std::string_view name = text.substr(at + 1, semi - at - 1);
    static constexpr std::array<std::pair<std::string_view, char>, 6> kNamed = {
        {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}}};
    for (const auto& [n, c] : kNamed) {
        if (name == n) {
            out.push_back(c);
            return semi - at + 1;
        }
    }
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return 0;
        unsigned value = 0;
        for (char c : digits) {
            unsigned d;
            if (c >= '0' && c <= '9')
                d = static_cast<unsigned>(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                d = static_cast<unsigned>(c - 'a' + 10);
            else
                return 0;
            value = value * (hex ? 16 : 10) + d;
            if (value > 0x7f) return 0;  // only ASCII: anything else stays as written
        }
        if (value < 0x20 && !IsSpace(static_cast<char>(value))) return 0;
        out.push_back(LowerAscii(static_cast<char>(value)));
        return semi - at + 1;
    }
    return 0;
}

}  // namespace

std::string TidyTitle(std::string_view title) {
    std::string decoded;
    decoded.reserve(title.size());
    for (std::size_t i = 0; i < title.size();) {
        if (title[i] == '&') {
            if (const std::size_t used = DecodeReference(title, i, decoded)) {
                i += used;
                continue;
            }
        }
        decoded.push_back(title[i++]);
    }
    std::string out;
    out.reserve(decoded.size());
    for (char c : decoded) {
        if (IsSpace(c)) {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace zentrova
