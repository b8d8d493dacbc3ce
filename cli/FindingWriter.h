#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "Finding.h"
#include "Options.h"

namespace zentrova::cli {

// Appends one finding, as one record of `format`, to `out`.
void AppendFinding(const Finding& finding, OutputFormat format, std::string& out);

// The header line of `format` ("" for text and json).
std::string_view FormatHeader(OutputFormat format);

// Field encodings, exposed for tests.
void AppendTextField(std::string_view field, std::string& out);
void AppendCsvField(std::string_view field, std::string& out);
void AppendJsonString(std::string_view text, std::string& out);

// Writes findings to a stream through its own buffer: nothing is written until Flush or
// until the buffer is large.
class FindingWriter {
  public:
    FindingWriter(std::FILE* stream, OutputFormat format);
    void Write(const Finding& finding);
    bool Flush();  // false once a write has failed
    bool HasPending() const { return !buffer_.empty(); }

  private:
    std::FILE* stream_;
    OutputFormat format_;
    std::string buffer_;
    bool failed_ = false;
};

}  // namespace zentrova::cli
