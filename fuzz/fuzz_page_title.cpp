// The page-title reader on any stored body. The first byte picks the coding and the size of
// the pieces in which the body is fed. Checks: decoding in pieces agrees with decoding at
// once, and the title is the one a plain search of the whole decoded text finds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BodyDecoder.h"
#include "PageTitle.h"

namespace {

class Collect final : public zentrova::DecodedSink {
  public:
    bool Take(std::string_view decoded) override {
        out.append(decoded);
        return out.size() < (1u << 22);
    }
    std::string out;
};

std::string Decode(zentrova::BodyCoding coding, std::string_view body, std::size_t piece) {
    zentrova::BodyDecoder decoder(coding);
    Collect sink;
    for (std::size_t at = 0; at < body.size(); at += piece)
        if (!decoder.Feed(body.substr(at, piece), sink)) break;
    return sink.out;
}

std::string ReferenceTitle(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const std::size_t open = text.find("<title>");
    const std::size_t close = text.find("</title>");
    if (open == std::string::npos || close == std::string::npos || close < open + 7) return {};
    return text.substr(open + 7, close - open - 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const zentrova::BodyCoding kCodings[] = {
        zentrova::BodyCoding::Identity, zentrova::BodyCoding::Gzip, zentrova::BodyCoding::Deflate,
        zentrova::BodyCoding::Brotli};
    static const char* kNames[] = {"", "gzip", "deflate", "br"};
    const unsigned pick = data[0] % 4;
    const std::size_t piece = 1 + (data[0] >> 2);
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

    // A broken Brotli stream may let more out before the fault when fed in small pieces, so
    // the shorter output must be the start of the longer one.
    const std::string whole = Decode(kCodings[pick], body, body.size() + 1);
    const std::string pieces = Decode(kCodings[pick], body, piece);
    if (whole.size() < (1u << 22) && pieces.size() < (1u << 22)) {
        const std::string& shorter = whole.size() < pieces.size() ? whole : pieces;
        const std::string& longer = whole.size() < pieces.size() ? pieces : whole;
        if (longer.compare(0, shorter.size(), shorter) != 0) std::abort();
    }

    zentrova::MemoryByteSource source(body);
    const std::string title = zentrova::GetPageTitle(source, 0, body.size(), kNames[pick]);
    if (whole.size() < zentrova::kTitleMaxBytes && title != ReferenceTitle(whole)) std::abort();
    (void)zentrova::TidyTitle(title);
    return 0;
}
