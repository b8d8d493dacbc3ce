#include "UrlHistory.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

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

constexpr std::size_t kArenaBlock = 1 << 20;

// One entry per address even if a damaged table repeats one: the first (earliest) stays.
// An open-addressing table of item indexes: cheaper than a node-based set per entry.
void DropRepeatedUrls(std::vector<URLHistoryItem>& items, std::size_t from) {
    const std::size_t n = items.size() - from;
    if (n < 2) return;
    std::size_t capacity = 16;
    while (capacity < n * 2) capacity *= 2;
    constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    std::vector<std::uint32_t> slots(capacity, kEmpty);
    const std::hash<std::string_view> hash;
    std::size_t out = from;
    for (std::size_t i = from; i < items.size(); ++i) {
        const std::string_view url = items[i].URL();
        std::size_t slot = hash(url) & (capacity - 1);
        bool repeated = false;
        while (slots[slot] != kEmpty) {
            if (items[from + slots[slot]].URL() == url) {
                repeated = true;
                break;
            }
            slot = (slot + 1) & (capacity - 1);
        }
        if (repeated) continue;
        items[out] = items[i];
        slots[slot] = static_cast<std::uint32_t>(out - from);
        ++out;
    }
    items.resize(out);
}

}  // namespace

std::string_view TextArena::Store(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > left_) {
        const std::size_t size = std::max(kArenaBlock, text.size());
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        next_ = blocks_.back().get();
        left_ = size;
    }
    char* start = next_;
    std::memcpy(start, text.data(), text.size());
    next_ += text.size();
    left_ -= text.size();
    return {start, text.size()};
}

bool ReadProfileHistory(const BrowserProfile& profile, TextArena& arena,
                        std::vector<URLHistoryItem>& out) {
    const Reader& reader =
        profile.family == BrowserFamily::Firefox ? kFirefoxReader : kChromiumReader;
    const std::string path = fs::JoinPath(profile.profileDir, reader.file);
    if (!fs::FindFileInfo(profile.profileDir, reader.file).regular) return false;

    auto db = SqliteSnapshot::Open(path);
    if (!db || !reader.knownSchema(*db)) return false;

    const std::size_t start = out.size();
    const bool ok = db->Query(reader.query, [&](const SqliteRow& row) {
        if (row.IsNull(0)) return true;
        out.emplace_back(arena.Store(row.Text(0)), arena.Store(row.Text(1)),
                         row.Int(2) - reader.epochOffset, &profile);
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
    auto text = std::make_unique<TextArena>();
    std::vector<URLHistoryItem> items;
    // The new items point into `profiles` and `text`; moving keeps both in place.
    for (const BrowserProfile& profile : profiles) ReadProfileHistory(profile, *text, items);
    items_ = std::move(items);
    profiles_ = std::move(profiles);
    text_ = std::move(text);
}

const URLHistoryItem* CURLHistory::Item(std::int64_t index) const {
    if (index < 1 || index > Count()) return nullptr;
    return &items_[static_cast<std::size_t>(index - 1)];
}

}  // namespace zentrova
