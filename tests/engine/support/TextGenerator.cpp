#include "TextGenerator.h"

#include <sstream>

#include "BuildConfig.h"
#include "Pattern.h"
#include "PatternTables.h"

namespace zentrova::testing {
namespace {

std::vector<std::string> Split(const char* words) {
    std::istringstream in(words);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

}  // namespace

TextGenerator::TextGenerator(std::uint32_t seed) : rng_(seed) {
    for (std::size_t c = 0; c < kCategoryCount; ++c)
        for (auto stored : CategoryTable(static_cast<Category>(c)))
            keywords_.push_back(Pattern::Parse(stored).CoreWord);
    for (auto f : SiteFragmentTable()) fragments_.emplace_back(f);
    nearMisses_ = Split(
        "canal analysis class passwd student spot alphabet click skill grape cocktail essex "
        "sussex hashtag potato better dicey pimpmobile bigpimp clitoris xclit lovers lover "
        "screwdriver screwed studio bets gayle ghbx anusha joints matured licked eroticism "
        "ecstasy ecstasy* ecstasy*-x slayers gunzip cluster latexmk readme license cookies "
        "whatsnew.txt release end-user .htm .html .doc .txt .jpg .gif .png .shtml .exe .pdf "
        "xvideosx www .com");
    nearMisses_.push_back(build::kOwnSiteHost);
    ordinary_ = Split(
        "about account action album alpha archive audio backup banner beach blog board body "
        "book branch browser buffer build button cache calendar camera card catalog center "
        "change channel chart check client clock cloud code color config console contact "
        "content data date debug default design desktop device dialog display download draft "
        "driver editor email engine entry error event export family feature field file filter "
        "folder font format forum frame garden gallery graph group guide header help holiday "
        "home house icon image index info input install invoice item journal kernel label "
        "layout letter library light line link list local mail manual map master media menu "
        "message module monitor mountain movie music network news night note object office "
        "online option order output package page panel paper person photo picture player "
        "plugin point portal post print private profile project public query radio record "
        "report result review river root sample scale school screen script search section "
        "server service session settings setup shell shop signal simple site source stack "
        "start state status storage store stream string style summer support system table "
        "target task team template test text theme thread ticket time title token tool topic "
        "track travel tree type update upload user value version video view volume water web "
        "wedding widget window winter world year zone");
}

std::string TextGenerator::Cased(std::string word) {
    const auto mode = Below(4);
    if (mode == 0) return word;
    for (char& c : word) {
        if (c < 'a' || c > 'z') continue;
        if (mode == 1 || (mode == 2 && Chance(0.5)) || (mode == 3 && &c == &word[0]))
            c = static_cast<char>(c - 32);
    }
    return word;
}

std::string TextGenerator::Keyword() {
    const auto kind = Below(10);
    if (kind < 6) return Pick(keywords_);
    if (kind < 8) return Pick(nearMisses_);
    return Pick(fragments_);
}

std::string TextGenerator::Word(double keywordShare) {
    return Cased(Chance(keywordShare) ? Keyword() : Pick(ordinary_));
}

std::string TextGenerator::Separator() {
    static const char* const kSeparators[] = {"",  "",  ".", "_", "-",    " ",    " ",   "/",
                                              "1", "2", ",", "*", "\xE9", "\x80", "\xFF"};
    const auto i = Below(std::size(kSeparators) + 1);
    if (i == std::size(kSeparators)) return std::string(1, '\0');
    return kSeparators[i];
}

std::string TextGenerator::FileName() {
    static const char* const kExtensions[] = {".txt", ".htm",   ".html", ".doc", ".jpg", ".gif",
                                              ".png", ".shtml", ".exe",  ".pdf", ".so",  ""};
    std::string name;
    const auto words = 1 + Below(4);
    for (std::size_t i = 0; i < words; ++i) {
        if (i) name += Separator();
        name += Word(0.4);
    }
    name += Cased(kExtensions[Below(std::size(kExtensions))]);
    if (Chance(0.1)) name += Cased(kExtensions[Below(std::size(kExtensions))]);
    return name;
}

std::string TextGenerator::Url() {
    std::string url = Chance(0.8) ? "http://" : "https://";
    if (Chance(0.6)) url += "www.";
    url += Chance(0.3) ? Cased(Pick(fragments_)) : Word(0.3);
    if (Chance(0.2)) url += Word(0.3);
    url += Chance(0.7) ? ".com" : ".org";
    const auto parts = Below(4);
    for (std::size_t i = 0; i < parts; ++i) {
        url += "/";
        url += Word(0.3);
        if (Chance(0.4)) url += Separator() + Word(0.3);
    }
    if (Chance(0.1)) url += Chance(0.5) ? "?q=" + Word(0.5) : std::string(" ") + Word(0.5);
    return url;
}

std::string TextGenerator::Title() {
    if (Chance(0.3)) return "";
    std::string title;
    const auto words = 1 + Below(5);
    for (std::size_t i = 0; i < words; ++i) {
        if (i) title += Chance(0.8) ? " " : Separator();
        title += Word(0.2);
    }
    return title;
}

std::string TextGenerator::Content(std::size_t size, int keywords) {
    std::string text;
    text.reserve(size + 64);
    while (text.size() < size) {
        text += Word(0.0);
        text += Chance(0.7) ? " " : Separator();
    }
    text.resize(size);
    // Sprinkled words may land anywhere: glued to letters, at the very start or end.
    for (int k = 0; k < keywords; ++k) {
        const std::string word = Cased(Keyword());
        if (word.size() > text.size()) continue;
        std::size_t at = Below(text.size() - word.size() + 1);
        if (Chance(0.1)) at = 0;
        if (Chance(0.1)) at = text.size() - word.size();
        text.replace(at, word.size(), word);
    }
    return text;
}

}  // namespace zentrova::testing
