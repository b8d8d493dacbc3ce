#include "Pattern.h"

namespace zentrova {

Pattern Pattern::Parse(std::string_view stored) {
    const bool leadingStar = !stored.empty() && stored.front() == '*';
    const bool trailingStar = stored.size() > 1 && stored.back() == '*';
    Pattern p;
    if (leadingStar && trailingStar) {
        p.form = PatternForm::Contains;
        p.CoreWord = std::string(stored.substr(1, stored.size() - 2));
    } else if (leadingStar) {
        p.form = PatternForm::EndsWord;
        p.CoreWord = std::string(stored.substr(1));
    } else if (trailingStar) {
        p.form = PatternForm::StartsWord;
        p.CoreWord = std::string(stored.substr(0, stored.size() - 1));
    } else {
        p.form = PatternForm::WholeWord;
        p.CoreWord = std::string(stored);
    }
    return p;
}

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

bool OccurrencePasses(std::string_view text, std::size_t pos, std::size_t coreLength,
                      PatternForm form) {
    if (form == PatternForm::Contains) return true;
    if (coreLength == text.size()) return true;
    const std::size_t end = pos + coreLength;  // one past the occurrence
    const bool beforeOk = pos == 0 || !IsLetter(static_cast<unsigned char>(text[pos - 1]));
    const bool afterOk = end >= text.size() || !IsLetter(static_cast<unsigned char>(text[end]));
    if (end == text.size()) return form == PatternForm::EndsWord || beforeOk;
    if (pos == 0) return form == PatternForm::StartsWord || afterOk;
    switch (form) {
        case PatternForm::WholeWord:
            return beforeOk && afterOk;
        case PatternForm::EndsWord:
            return afterOk;
        case PatternForm::StartsWord:
            return beforeOk;
        case PatternForm::Contains:
            break;
    }
    return true;
}

bool MatchesPattern(std::string_view text, std::string_view pattern) {
    const std::string lowerText = ToLowerAscii(text);
    const Pattern p = Pattern::Parse(pattern);
    const std::string core = ToLowerAscii(p.CoreWord);
    const std::size_t pos = lowerText.find(core);
    if (pos == std::string::npos) return false;
    return OccurrencePasses(lowerText, pos, core.size(), p.form);
}

}  // namespace zentrova
