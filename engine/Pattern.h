#pragma once

#include <string>
#include <string_view>

namespace zentrova {

// Only the first and the last character give the form; a star elsewhere is an ordinary
// character of the core word.
enum class PatternForm { Contains, EndsWord, StartsWord, WholeWord };

struct Pattern {
    PatternForm form = PatternForm::WholeWord;
    std::string CoreWord;  // letter case as stored; this is the word a row shows

    static Pattern Parse(std::string_view stored);
};

// Only "a".."z" are letters; every other byte (digits, punctuation, bytes >= 128, NUL)
// is a word boundary.
inline bool IsLetter(unsigned char c) {
    return c >= 'a' && c <= 'z';
}

// Lower-cases "A".."Z" only; other bytes pass unchanged.
std::string ToLowerAscii(std::string_view text);
inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Judges only the first occurrence of the core word (later ones are never tried).
// Both arguments are lower-cased here: this is the plain reference test of one text
// against one pattern.
bool MatchesPattern(std::string_view text, std::string_view pattern);

// The boundary rules for an occurrence of `coreLength` bytes at byte offset `pos` of the
// already lower-cased `text`.
bool OccurrencePasses(std::string_view text, std::size_t pos, std::size_t coreLength,
                      PatternForm form);

}  // namespace zentrova
