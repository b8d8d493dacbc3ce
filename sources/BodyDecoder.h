#pragma once

#include <memory>
#include <string_view>

namespace zentrova {

// Receives decoded bytes; answers false when it needs no more.
class DecodedSink {
  public:
    virtual ~DecodedSink() = default;
    virtual bool Take(std::string_view decoded) = 0;
};

enum class BodyCoding { Identity, Gzip, Deflate, Brotli, Unknown };

// The coding named by a stored Content-Encoding value. Several codings, or one we cannot
// undo (zstd, compress), give Unknown.
BodyCoding CodingOf(std::string_view contentEncoding);

// Undoes one content coding incrementally: the stored body is fed in pieces as it is read,
// and the decoded text comes out in pieces of at most kDecodedPiece bytes.
class BodyDecoder {
  public:
    static constexpr std::size_t kDecodedPiece = 20480;

    explicit BodyDecoder(BodyCoding coding);
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    // False once no more output will come: the sink has had enough, the coded stream ended,
    // or it is broken (what was decoded before the fault has been delivered).
    bool Feed(std::string_view stored, DecodedSink& sink);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zentrova
