#include "PatternTables.h"

#include <array>

namespace zentrova {
namespace {

constexpr std::array<std::string_view, 108> kAdultPatterns = {
    "*adult*",        "*amateur*",      "anal",       "anus",        "ass",         "*asshole*",
    "*babes*",        "*backdoor*",     "*bang*",     "*bbw*",       "*beauty*",    "*bikini*",
    "*bitch*",        "*blondes*",      "*blowjob*",  "*bondage*",   "*boobs*",     "*booty*",
    "*breast*",       "*cheerleaders*", "*chicks*",   "clit*",       "*cock*",      "*coed*",
    "*cunt*",         "*cumshot*",      "*dick*",     "*dildo*",     "*doggy*",     "*domination*",
    "*ebony*",        "erotic*",        "*fantasy*",  "*fantasies*", "*fetish*",    "*forbidden*",
    "*freepic*",      "*fuck*",         "*fucking*",  "*gang*",      "gay",         "*g-string*",
    "*gstring*",      "*hardcore*",     "*hentai*",   "hooter*",     "*horny*",     "*hustler*",
    "*incest*",       "*kinky*",        "*latex*",    "*lesbian*",   "*libido*",    "lick",
    "licking*",       "*lingerie*",     "lover",      "lovers",      "*lust*",      "*masturbate*",
    "*masturbation*", "mature*",        "*naked*",    "*naughty*",   "nasty*",      "*nipple*",
    "*nude*",         "*orgasm*",       "*orgy*",     "*panty*",     "*penis*",     "petticoat",
    "*playboy*",      "*playgirl*",     "pervert*",   "*pimp",       "*porn*",      "*pussy*",
    "*rape*",         "screw",          "screwed",    "seductive",   "*seduction*", "*sex*",
    "*sexual*",       "*shaft*",        "*shaved*",   "*shemale*",   "*slave*",     "*sleazy*",
    "*slut*",         "*smut*",         "*softcore*", "*spank*",     "*sperm*",     "stud",
    "*suck*",         "*tease*",        "*teasing*",  "*tits*",      "*titty*",     "topless*",
    "*torture*",      "*tgp*",          "*vagina*",   "*voyeur*",    "*whore*",     "*xxx*",
};

constexpr std::array<std::string_view, 9> kViolencePatterns = {
    "*arson*",   "*blood*",  "*gun*",       "*kill*",   "*mafia*",
    "*suicide*", "*terror*", "*terrorist*", "*slayer*",
};

constexpr std::array<std::string_view, 19> kGamblingPatterns = {
    "*Baccarat*",  "bet",        "*betting*",  "*bingo*",      "*blackjack*", "*casino*", "*craps*",
    "dice",        "*gamble*",   "*gambling*", "*keno*",       "*lottery*",   "*lotto*",  "*poker*",
    "*powerball*", "*roulette*", "*slots*",    "*sportsbook*", "*vegas*",
};

constexpr std::array<std::string_view, 61> kDrugPatterns = {
    "*absinthe*",
    "*alcohol*",
    "*amanita*",
    "*ayahuasca*",
    "*amt*",
    "*dmt*",
    "*cactus*",
    "*cacti*",
    "*caffeine*",
    "*cannabis*",
    "*cocaine*",
    "*coke*",
    "*crack*",
    "*beer*",
    "*booze*",
    "*chemicals*",
    "*dagga*",
    "*datura*",
    "*depressant*",
    "*dmt*",
    "*doobie*",
    "*dope*",
    "*dose*",
    "*drug*",
    "*ecstasy*-",
    "*entheogen*",
    "*erythroxylon*",
    "*ganja*",
    "ghb",
    "*hallucinogenic*",
    "*hallucinogen*",
    "hash",
    "*hashish*",
    "*heroin*",
    "*kava*",
    "*ibogaine*",
    "*illegal*",
    "*ketamine*",
    "joint",
    "*intoxicant*",
    "*lcd*",
    "*liquor*",
    "*lycergic*",
    "*marijuana*",
    "*marihuana*",
    "*mushroom*",
    "*peyote1*",
    "*psychoactive*",
    "*neurotoxicity*",
    "pot",
    "*psilocin*",
    "*psilocybin*",
    "*psychoactive*",
    "*psychedelic*",
    "*sacrament*",
    "*shrooms*",
    "*stoned*",
    "*stoner*",
    "*weed*",
    "*wine*",
    "*xtc*",
};

constexpr std::array<std::span<const std::string_view>, kCategoryCount> kTables = {
    kAdultPatterns, kViolencePatterns, kGamblingPatterns, kDrugPatterns};

}  // namespace

std::span<const std::string_view> CategoryTable(Category category) {
    return kTables[static_cast<std::size_t>(category)];
}

void PatternSet::LoadPatternTables() {
    const auto fragments = SiteFragmentTable();
    sitePatterns_.assign(fragments.begin(), fragments.end());
    sitePatternsSetAside_.clear();
    activePatterns_.clear();
}

bool PatternSet::BuildActivePatterns(const CategorySwitches& switches) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < kCategoryCount; ++i)
        if (switches[i]) total += kTables[i].size();
    if (total == 0) return false;

    activePatterns_.clear();
    activePatterns_.reserve(total);
    for (std::size_t i = 0; i < kCategoryCount; ++i)
        if (switches[i])
            activePatterns_.insert(activePatterns_.end(), kTables[i].begin(), kTables[i].end());

    // The fragments are moved aside rather than dropped, so that any number of scans without
    // Adult still finds them all, in order, when Adult comes back.
    const bool adultOn = switches[static_cast<std::size_t>(Category::Adult)];
    if (!adultOn && !sitePatterns_.empty()) {
        sitePatternsSetAside_ = std::move(sitePatterns_);
        sitePatterns_.clear();
    } else if (adultOn && sitePatterns_.empty() && !sitePatternsSetAside_.empty()) {
        sitePatterns_ = std::move(sitePatternsSetAside_);
        sitePatternsSetAside_.clear();
    }
    return true;
}

}  // namespace zentrova
