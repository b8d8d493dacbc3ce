#include "RegistryText.h"

#include <cstdio>

namespace zentrova::settings {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

std::string_view NormalizeKey(std::string_view key) {
    key = Trim(key);
    while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
    return key;
}

// "[SOFTWARE\KALDERIN]" gives "SOFTWARE\KALDERIN"; anything else is not a section header.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return NormalizeKey(line.substr(1, line.size() - 2));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads a quoted string at the start of `s` (escapes \\ and \"), leaving `s` after the
// closing quote. False when the closing quote is missing.
bool ReadQuoted(std::string_view& s, std::string& out) {
    if (s.empty() || s.front() != '"') return false;
    out.clear();
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out.push_back(s[++i]);
            continue;
        }
        out.push_back(c);
    }
    return false;
}

// Splits a value line into its name and the text after "=". False for any other line.
bool SplitValueLine(std::string_view line, std::string& name, std::string_view& data) {
    line = Trim(line);
    if (line.empty()) return false;
    if (line.front() == '@') {
        name.clear();
        line.remove_prefix(1);
    } else if (!ReadQuoted(line, name)) {
        return false;
    }
    line = Trim(line);
    if (line.empty() || line.front() != '=') return false;
    data = Trim(line.substr(1));
    return true;
}

// "01,ab,\<newline>  ff": comma-separated bytes, continuation backslashes and line breaks
// allowed between them. False on anything else, a trailing comma included (a cut-off line).
bool ParseHexBytes(std::string_view s, std::string& out) {
    out.clear();
    bool expectByte = true;
    bool any = false;
    std::size_t i = 0;
    auto skipGaps = [&] {
        while (i < s.size() && (IsBlank(s[i]) || s[i] == '\n' || s[i] == '\\')) ++i;
    };
    skipGaps();
    while (i < s.size()) {
        if (expectByte) {
            int value = 0;
            std::size_t digits = 0;
            while (i < s.size() && digits < 3 && HexDigit(s[i]) >= 0) {
                value = value * 16 + HexDigit(s[i]);
                ++i;
                ++digits;
            }
            if (digits == 0 || digits > 2) return false;
            out.push_back(static_cast<char>(value));
            expectByte = false;
            any = true;
        } else {
            if (s[i] != ',') return false;
            ++i;
            expectByte = true;
        }
        skipGaps();
    }
    return !any || !expectByte;
}

std::optional<RegValue> ParseData(std::string_view data) {
    RegValue value;
    if (!data.empty() && data.front() == '"') {
        std::string text;
        if (!ReadQuoted(data, text) || !Trim(data).empty()) return std::nullopt;
        value.type = kRegSz;
        value.data = std::move(text);
        value.data.push_back('\0');
        return value;
    }
    if (StartsWithNoCase(data, "dword:")) {
        data = Trim(data.substr(6));
        if (data.size() != 8) return std::nullopt;  // a cut-off line is damaged, not small
        std::uint32_t n = 0;
        for (char c : data) {
            if (HexDigit(c) < 0) return std::nullopt;
            n = n * 16 + static_cast<std::uint32_t>(HexDigit(c));
        }
        value.type = kRegDword;
        for (int b = 0; b < 4; ++b) value.data.push_back(static_cast<char>((n >> (8 * b)) & 0xff));
        return value;
    }
    if (StartsWithNoCase(data, "hex:")) {
        value.type = kRegBinary;
        data.remove_prefix(4);
    } else if (StartsWithNoCase(data, "hex(")) {
        data.remove_prefix(4);
        const std::size_t close = data.find("):");
        if (close == std::string_view::npos || close == 0 || close > 8) return std::nullopt;
        std::uint32_t type = 0;
        for (char c : data.substr(0, close)) {
            if (HexDigit(c) < 0) return std::nullopt;
            type = type * 16 + static_cast<std::uint32_t>(HexDigit(c));
        }
        value.type = type;
        data.remove_prefix(close + 2);
    } else {
        return std::nullopt;
    }
    if (!ParseHexBytes(data, value.data)) return std::nullopt;
    return value;
}

std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

bool Representable(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string HexList(std::string_view bytes) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", static_cast<unsigned char>(bytes[i]));
        out += buf;
    }
    return out;
}

std::string FormatData(const RegValue& value) {
    if (value.type == kRegDword && value.data.size() == 4) {
        std::uint32_t n = 0;
        for (int b = 3; b >= 0; --b) n = n * 256 + static_cast<unsigned char>(value.data[b]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        return buf;
    }
    if (value.type == kRegSz && !value.data.empty() && value.data.back() == '\0') {
        const std::string_view text(value.data.data(), value.data.size() - 1);
        if (Representable(text)) return Quote(text);
    }
    if (value.type == kRegBinary) return "hex:" + HexList(value.data);
    char buf[24];
    std::snprintf(buf, sizeof buf, "hex(%x):", value.type);
    return buf + HexList(value.data);
}

bool ContinuesOnNextLine(std::string_view line) {
    std::string name;
    std::string_view data;
    if (!SplitValueLine(line, name, data) || !StartsWithNoCase(data, "hex")) return false;
    return Trim(line).back() == '\\';
}

}  // namespace

std::optional<RegistryText> RegistryText::Parse(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    RegistryText store;
    bool sawHeader = false;
    bool firstLine = true;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view physical = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (firstLine && !physical.empty() && physical.back() == '\r') store.eol_ = "\r\n";
        firstLine = false;
        if (!physical.empty() && physical.back() == '\r') physical.remove_suffix(1);

        std::string logical(physical);
        while (ContinuesOnNextLine(logical) && !text.empty()) {
            const std::size_t next = text.find('\n');
            std::string_view more = text.substr(0, next);
            text = next == std::string_view::npos ? std::string_view() : text.substr(next + 1);
            if (!more.empty() && more.back() == '\r') more.remove_suffix(1);
            logical += '\n';
            logical += more;
        }
        if (!sawHeader && !Trim(logical).empty()) {
            if (Trim(logical) != kHeader) return std::nullopt;
            sawHeader = true;
        }
        store.lines_.push_back(Line{std::move(logical)});
    }
    if (!sawHeader) store.lines_.clear();
    return store;
}

std::optional<RegValue> RegistryText::Find(std::string_view keyPath,
                                           std::string_view valueName) const {
    const std::string_view key = NormalizeKey(keyPath);
    bool inKey = false;
    const Line* found = nullptr;
    std::string name;
    std::string_view data;
    for (const Line& line : lines_) {
        if (auto section = SectionName(line.raw)) {
            inKey = EqualNoCase(*section, key);
            continue;
        }
        if (inKey && SplitValueLine(line.raw, name, data) && EqualNoCase(name, valueName)) {
            found = &line;
        }
    }
    if (!found) return std::nullopt;
    SplitValueLine(found->raw, name, data);
    return ParseData(data);
}

void RegistryText::Set(std::string_view keyPath, std::string_view valueName,
                       const RegValue& value) {
    const std::string_view key = NormalizeKey(keyPath);
    const std::string newLine =
        (valueName.empty() ? std::string("@") : Quote(valueName)) + "=" + FormatData(value);
    if (lines_.empty()) {
        lines_.push_back(Line{std::string(kHeader)});
        lines_.push_back(Line{""});
    }

    bool inKey = false;
    std::optional<std::size_t> valueAt;
    std::optional<std::size_t> sectionEnd;  // last non-blank line of the last matching section
    std::string name;
    std::string_view data;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string& raw = lines_[i].raw;
        if (auto section = SectionName(raw)) {
            inKey = EqualNoCase(*section, key);
            if (inKey) sectionEnd = i;
            continue;
        }
        if (!inKey) continue;
        if (!Trim(raw).empty()) sectionEnd = i;
        if (SplitValueLine(raw, name, data) && EqualNoCase(name, valueName)) valueAt = i;
    }

    if (valueAt) {
        lines_[*valueAt].raw = newLine;
    } else if (sectionEnd) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*sectionEnd + 1), Line{newLine});
    } else {
        if (!Trim(lines_.back().raw).empty()) lines_.push_back(Line{""});
        lines_.push_back(Line{"[" + std::string(key) + "]"});
        lines_.push_back(Line{newLine});
    }
}

std::string RegistryText::Serialize() const {
    std::string out;
    for (const Line& line : lines_) {
        for (char c : line.raw) {
            if (c == '\n')
                out += eol_;
            else
                out.push_back(c);
        }
        out += eol_;
    }
    return out;
}

}  // namespace zentrova::settings
