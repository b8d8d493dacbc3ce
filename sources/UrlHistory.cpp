#include "UrlHistory.h"

#include <string_view>
#include <unordered_set>

#include "FileServices.h"
#include "SqliteSnapshot.h"

namespace zentrova {

namespace {

// places.sqlite schema versions whose moz_places holds url, title and last_visit_date as
// read here. 86 is the newest seen; later releases have only added columns so far, which
// the named-column query does not mind, so a margin of newer versions is accepted.
constexpr std::int64_t kFirefoxMinSchema = 30;
constexpr std::int64_t kFirefoxMaxSchema = 99;
// History `meta` versions: a database declares the oldest reader version that can still
// read it (last_compatible_version); 70 is the newest layout seen.
constexpr std::int64_t kChromiumMinSchema = 20;
constexpr std::int64_t kChromiumKnownSchema = 70;
// Microseconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kWindowsEpochOffsetMicros = 11644473600LL * 1000000;

struct Reader {
    const char* file;
    const char* query;
    std::int64_t epochOffset;
    bool (*knownSchema)(SqliteSnapshot&);
};

bool FirefoxSchemaKnown(SqliteSnapshot& db) {
    if (!db.HasTable("moz_places")) return false;
    const auto version = db.QueryInt("PRAGMA user_version");
    return version && *version >= kFirefoxMinSchema && *version <= kFirefoxMaxSchema;
}

bool ChromiumSchemaKnown(SqliteSnapshot& db) {
    if (!db.HasTable("urls") || !db.HasTable("meta")) return false;
    const auto version =
        db.QueryInt("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'version'");
    const auto compatible = db.QueryInt(
        "SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'last_compatible_version'");
    if (!version || *version < kChromiumMinSchema) return false;
    return (compatible ? *compatible : *version) <= kChromiumKnownSchema;
}

const Reader kFirefoxReader = {
    "places.sqlite",
    "SELECT url, title, last_visit_date FROM moz_places WHERE last_visit_date IS NOT NULL "
    "ORDER BY id",
    0, FirefoxSchemaKnown};

const Reader kChromiumReader = {"History",
                                "SELECT url, title, last_visit_time FROM urls ORDER BY id",
                                kWindowsEpochOffsetMicros, ChromiumSchemaKnown};

// One entry per address even if a damaged table repeats one: the first (earliest) stays.
void DropRepeatedUrls(std::vector<URLHistoryItem>& items, std::size_t from) {
    std::unordered_set<std::string_view> seen;
    seen.reserve(items.size() - from);
    std::vector<bool> keep(items.size() - from);
    bool any = false;
    for (std::size_t i = from; i < items.size(); ++i) {
        keep[i - from] = seen.insert(items[i].URL()).second;
        any = any || !keep[i - from];
    }
    if (!any) return;
    std::size_t out = from;
    for (std::size_t i = from; i < items.size(); ++i) {
        if (keep[i - from]) {
            if (out != i) items[out] = std::move(items[i]);
            ++out;
        }
    }
    items.resize(out);
}

}  // namespace

bool ReadProfileHistory(const BrowserProfile& profile, std::vector<URLHistoryItem>& out) {
    const Reader& reader =
        profile.family == BrowserFamily::Firefox ? kFirefoxReader : kChromiumReader;
    const std::string path = fs::JoinPath(profile.profileDir, reader.file);
    if (!fs::FindFileInfo(profile.profileDir, reader.file).regular) return false;

    auto db = SqliteSnapshot::Open(path);
    if (!db || !reader.knownSchema(*db)) return false;

    const std::size_t start = out.size();
    const bool ok = db->Query(reader.query, [&](const SqliteRow& row) {
        if (row.IsNull(0)) return true;
        URLHistoryItem& item = out.emplace_back(std::string(row.Text(0)), std::string(row.Text(1)),
                                                row.Int(2) - reader.epochOffset);
        item.profile_ = &profile;
        return true;
    });
    if (!ok) {
        // Half a profile would look like a complete one: a damaged store gives nothing.
        out.resize(start);
        return false;
    }
    DropRepeatedUrls(out, start);
    return true;
}

void CURLHistory::Refresh() {
    std::vector<BrowserProfile> profiles = fixedProfiles_ ? profiles_ : DiscoverProfiles(home_);
    std::vector<URLHistoryItem> items;
    // The new items point into `profiles`; moving the vector keeps its elements in place.
    for (const BrowserProfile& profile : profiles) ReadProfileHistory(profile, items);
    items_.clear();
    profiles_ = std::move(profiles);
    items_ = std::move(items);
}

const URLHistoryItem* CURLHistory::Item(std::int64_t index) const {
    if (index < 1 || index > Count()) return nullptr;
    return &items_[static_cast<std::size_t>(index - 1)];
}

}  // namespace zentrova
