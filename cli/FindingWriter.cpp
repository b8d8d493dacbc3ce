#include "FindingWriter.h"

namespace zentrova::cli {
namespace {

constexpr std::size_t kFlushAt = 64 * 1024;
constexpr char kHex[] = "0123456789abcdef";

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    std::size_t n = 0;
    if (c < 0x80) return 1;
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((b(i) & 0xc0) != 0x80) return 0;
    // Overlong forms, UTF-16 surrogates and values above U+10FFFF are not valid.
    if (c == 0xe0 && b(1) < 0xa0) return 0;
    if (c == 0xed && b(1) > 0x9f) return 0;
    if (c == 0xf0 && b(1) < 0x90) return 0;
    if (c == 0xf4 && b(1) > 0x8f) return 0;
    return n;
}

void AppendUnicodeEscape(unsigned value, std::string& out) {
    out += "\\u00";
    out.push_back(kHex[(value >> 4) & 0xf]);
    out.push_back(kHex[value & 0xf]);
}

}  // namespace

void AppendTextField(std::string_view field, std::string& out) {
    for (char c : field) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out.push_back(c);
        }
    }
}

void AppendCsvField(std::string_view field, std::string& out) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void AppendJsonString(std::string_view text, std::string& out) {
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = Utf8SequenceLength(text.substr(i));
            if (n == 0) {
                AppendUnicodeEscape(c, out);  // the byte's Latin-1 character
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20 || c == 0x7f)
                    AppendUnicodeEscape(c, out);
                else
                    out.push_back(static_cast<char>(c));
        }
        ++i;
    }
    out.push_back('"');
}

std::string_view FormatHeader(OutputFormat format) {
    if (format == OutputFormat::Csv)
        return "text,type,matched_word,preview_target,site_hit,source\r\n";
    return {};
}

void AppendFinding(const Finding& f, OutputFormat format, std::string& out) {
    const std::string_view texts[] = {f.Text, f.TypeText, f.MatchedWord, f.PreviewTarget};
    switch (format) {
        case OutputFormat::Text:
            for (std::string_view field : texts) {
                AppendTextField(field, out);
                out.push_back('\t');
            }
            out += f.SiteHit ? "red\n" : "-\n";
            break;
        case OutputFormat::Csv:
            for (std::string_view field : texts) {
                AppendCsvField(field, out);
                out.push_back(',');
            }
            out += f.SiteHit ? "true," : "false,";
            out += SourceName(f.Source);
            out += "\r\n";
            break;
        case OutputFormat::Json:
            out += "{\"text\":";
            AppendJsonString(f.Text, out);
            out += ",\"type\":";
            AppendJsonString(f.TypeText, out);
            out += ",\"matched_word\":";
            AppendJsonString(f.MatchedWord, out);
            out += ",\"preview_target\":";
            AppendJsonString(f.PreviewTarget, out);
            out += f.SiteHit ? ",\"site_hit\":true" : ",\"site_hit\":false";
            out += ",\"source\":\"";
            out += SourceName(f.Source);
            out += "\"}\n";
            break;
    }
}

FindingWriter::FindingWriter(std::FILE* stream, OutputFormat format)
    : stream_(stream), format_(format) {
    buffer_.reserve(kFlushAt * 2);
    buffer_.append(FormatHeader(format));
}

void FindingWriter::Write(const Finding& finding) {
    AppendFinding(finding, format_, buffer_);
    if (buffer_.size() >= kFlushAt) Flush();
}

bool FindingWriter::Flush() {
    if (!buffer_.empty() && !failed_) {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size() ||
            std::fflush(stream_) != 0)
            failed_ = true;
    }
    buffer_.clear();
    return !failed_;
}

}  // namespace zentrova::cli
