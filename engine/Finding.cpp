#include "Finding.h"

#include <array>
#include <initializer_list>

#include "Pattern.h"

namespace zentrova {
namespace {

struct TypeRule {
    std::initializer_list<std::string_view> needles;
    const char* typeText;
};

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> needles) {
    for (auto n : needles)
        if (text.find(n) != std::string_view::npos) return true;
    return false;
}

}  // namespace

std::string ItemTypeText(std::string_view text) {
    static const std::array<TypeRule, 6> kRules = {{
        // https did not exist when this rule was first written; it is a web address too.
        {{"http://", "https://", "ftp://", "gopher://"}, "Web Page"},
        {{"cookie:"}, "Cookies"},
        {{".html", ".htm"}, "WEB Page"},
        {{".doc"}, "Document"},
        {{".txt"}, "Text"},
        {{".jpg", ".gif", ".png", ".bmp"}, "Picture"},
    }};
    const std::string lower = ToLowerAscii(text);
    for (const auto& rule : kRules)
        if (ContainsAny(lower, rule.needles)) return rule.typeText;
    return {};
}

const char* SourceName(FindingSource source) {
    switch (source) {
        case FindingSource::History:
            return "history";
        case FindingSource::Cache:
            return "cache";
        case FindingSource::Drive:
            return "drive";
    }
    return "drive";
}

}  // namespace zentrova
