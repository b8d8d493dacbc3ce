#include "BodyDecoder.h"

#include <brotli/decode.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace zentrova {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

BodyCoding CodingOf(std::string_view contentEncoding) {
    BodyCoding coding = BodyCoding::Identity;
    while (!contentEncoding.empty()) {
        const std::size_t comma = contentEncoding.find(',');
        const std::string_view token = Trim(contentEncoding.substr(0, comma));
        contentEncoding = comma == std::string_view::npos ? std::string_view{}
                                                          : contentEncoding.substr(comma + 1);
        if (token.empty() || EqualsNoCase(token, "identity")) continue;
        BodyCoding next = BodyCoding::Unknown;
        if (EqualsNoCase(token, "gzip") || EqualsNoCase(token, "x-gzip"))
            next = BodyCoding::Gzip;
        else if (EqualsNoCase(token, "deflate"))
            next = BodyCoding::Deflate;
        else if (EqualsNoCase(token, "br"))
            next = BodyCoding::Brotli;
        if (coding != BodyCoding::Identity) return BodyCoding::Unknown;
        coding = next;
    }
    return coding;
}

struct BodyDecoder::State {
    BodyCoding coding;
    bool finished = false;
    // zlib
    bool zlibReady = false;
    z_stream z{};
    std::string pending;  // the first byte of a deflate body, until the second tells its form
    // Brotli
    BrotliDecoderState* br = nullptr;
    std::string out = std::string(kDecodedPiece, '\0');

    explicit State(BodyCoding c) : coding(c) {
        if (coding == BodyCoding::Brotli) {
            br = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
            if (!br) finished = true;
        } else if (coding == BodyCoding::Gzip) {
            zlibReady = inflateInit2(&z, 16 + MAX_WBITS) == Z_OK;
            if (!zlibReady) finished = true;
        } else if (coding == BodyCoding::Unknown) {
            finished = true;
        }
    }
    ~State() {
        if (zlibReady) inflateEnd(&z);
        if (br) BrotliDecoderDestroyInstance(br);
    }

    // "deflate" is meant to be zlib-wrapped, but servers often send the raw form.
    bool StartDeflate(unsigned char b0, unsigned char b1) {
        const bool wrapped = (b0 & 0x0f) == 8 && (b0 >> 4) <= 7 && ((b0 << 8) | b1) % 31 == 0;
        zlibReady = inflateInit2(&z, wrapped ? MAX_WBITS : -MAX_WBITS) == Z_OK;
        return zlibReady;
    }

    bool FeedZlib(std::string_view in, DecodedSink& sink) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        for (;;) {
            const uInt inBefore = z.avail_in;
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            const int rc = inflate(&z, Z_NO_FLUSH);
            const std::size_t produced = out.size() - z.avail_out;
            if (produced > 0 && !sink.Take(std::string_view(out.data(), produced))) return false;
            if (rc == Z_STREAM_END) {
                // A gzip body may hold several members one after the other.
                if (coding == BodyCoding::Gzip && z.avail_in >= 2 && z.next_in[0] == 0x1f &&
                    z.next_in[1] == 0x8b && inflateReset(&z) == Z_OK)
                    continue;
                return false;
            }
            if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
            // Room left in the output means all the input it could take is taken.
            if (z.avail_out != 0) return true;
            if (produced == 0 && z.avail_in == inBefore) return true;
        }
    }

    bool FeedBrotli(std::string_view in, DecodedSink& sink) {
        auto* next_in = reinterpret_cast<const std::uint8_t*>(in.data());
        std::size_t avail_in = in.size();
        for (;;) {
            auto* next_out = reinterpret_cast<std::uint8_t*>(out.data());
            std::size_t avail_out = out.size();
            const BrotliDecoderResult rc = BrotliDecoderDecompressStream(
                br, &avail_in, &next_in, &avail_out, &next_out, nullptr);
            const std::size_t produced = out.size() - avail_out;
            if (produced > 0 && !sink.Take(std::string_view(out.data(), produced))) return false;
            if (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
            return rc == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
        }
    }
};

BodyDecoder::BodyDecoder(BodyCoding coding) : state_(std::make_unique<State>(coding)) {}
BodyDecoder::~BodyDecoder() = default;

bool BodyDecoder::Feed(std::string_view stored, DecodedSink& sink) {
    State& s = *state_;
    if (s.finished) return false;
    if (stored.empty()) return true;
    bool more = true;
    switch (s.coding) {
        case BodyCoding::Identity:
            while (more && !stored.empty()) {
                const std::size_t n = std::min(stored.size(), kDecodedPiece);
                more = sink.Take(stored.substr(0, n));
                stored.remove_prefix(n);
            }
            break;
        case BodyCoding::Gzip:
            more = s.FeedZlib(stored, sink);
            break;
        case BodyCoding::Deflate:
            if (!s.zlibReady) {
                const std::size_t take = std::min(stored.size(), 2 - s.pending.size());
                s.pending.append(stored.substr(0, take));
                stored.remove_prefix(take);
                if (s.pending.size() < 2) return true;
                if (!s.StartDeflate(static_cast<unsigned char>(s.pending[0]),
                                    static_cast<unsigned char>(s.pending[1]))) {
                    more = false;
                    break;
                }
                more = s.FeedZlib(s.pending, sink);
                if (!more) break;
            }
            more = s.FeedZlib(stored, sink);
            break;
        case BodyCoding::Brotli:
            more = s.FeedBrotli(stored, sink);
            break;
        case BodyCoding::Unknown:
            more = false;
            break;
    }
    if (!more) s.finished = true;
    return more;
}

}  // namespace zentrova
