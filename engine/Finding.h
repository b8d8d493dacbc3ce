#pragma once

#include <string>
#include <string_view>

namespace zentrova {

// Which store a hit came from. Not shown in the window; the headless scanner prints it.
enum class FindingSource { History, Cache, Drive };

// One hit: one row of the results list. Never changed after it is added.
struct Finding {
    std::string Text;           // first column: file name as listed, or the address
    std::string TypeText;       // second column: ItemTypeText, possibly empty
    std::string MatchedWord;    // third column
    std::string PreviewTarget;  // what a double-click opens: full path or address
    bool SiteHit = false;       // drawn in red: a hit on an adult-site fragment
    FindingSource Source = FindingSource::Drive;
};

// "Web Page", "Cookies", "WEB Page", "Document", "Text", "Picture" or "" (substring tests
// on the lower-cased text, first rule wins).
std::string ItemTypeText(std::string_view text);

const char* SourceName(FindingSource source);  // "history", "cache", "drive"

}  // namespace zentrova
