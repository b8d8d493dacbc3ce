#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BrowserProfiles.h"

namespace zentrova {

// Holds the text of a snapshot in a few large blocks, so that a history of a hundred
// thousand entries is not two hundred thousand allocations. Views it hands out stay valid
// for the arena's life.
class TextArena {
  public:
    std::string_view Store(std::string_view text);

  private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

// One entry of the URL history snapshot: a visited address of one browser profile. Its
// texts belong to the snapshot that made it.
class URLHistoryItem {
  public:
    URLHistoryItem() = default;
    URLHistoryItem(std::string_view url, std::string_view title, std::int64_t lastVisitUnixMicros,
                   const BrowserProfile* profile)
        : url_(url), title_(title), lastVisit_(lastVisitUnixMicros), profile_(profile) {}

    std::string_view URL() const { return url_; }
    std::string_view Title() const { return title_; }  // "" when the page had none
    // Kept for later use; not shown in the window.
    std::int64_t LastVisitUnixMicros() const { return lastVisit_; }
    // The profile the entry came from; nullptr for a bare item.
    const BrowserProfile* Profile() const { return profile_; }

  private:
    std::string_view url_;
    std::string_view title_;
    std::int64_t lastVisit_ = 0;
    const BrowserProfile* profile_ = nullptr;
};

// Reads the visited addresses of one profile, in order of first visit, each address once.
// Texts go to `arena`; the items point at `profile`, and both must outlive them. False (and
// `out` as it was) when the profile has no history database or it cannot be read: missing,
// truncated, encrypted, corrupt, of an unknown schema version or without the table.
bool ReadProfileHistory(const BrowserProfile& profile, TextArena& arena,
                        std::vector<URLHistoryItem>& out);

// The URL histories of every browser profile under one home folder, as one numbered
// snapshot: profile after profile (in discovery order), each profile's entries once, by
// first visit. Only Refresh changes it.
class CURLHistory {
  public:
    explicit CURLHistory(std::string home) : home_(std::move(home)) {}
    // A fixed list of profiles instead of discovering them at every Refresh.
    explicit CURLHistory(std::vector<BrowserProfile> profiles)
        : profiles_(std::move(profiles)), fixedProfiles_(true) {}
    // Items point into the snapshot's own profile list and text.
    CURLHistory(const CURLHistory&) = delete;
    CURLHistory& operator=(const CURLHistory&) = delete;

    void Refresh();
    std::int64_t Count() const { return static_cast<std::int64_t>(items_.size()); }
    // 1-based; nullptr outside 1..Count.
    const URLHistoryItem* Item(std::int64_t index) const;

  private:
    std::string home_;
    std::vector<BrowserProfile> profiles_;
    bool fixedProfiles_ = false;
    std::unique_ptr<TextArena> text_ = std::make_unique<TextArena>();
    std::vector<URLHistoryItem> items_;
};

}  // namespace zentrova
