#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BrowserProfiles.h"

namespace zentrova {

// One entry of the URL history snapshot: a visited address of one browser profile.
class URLHistoryItem {
  public:
    URLHistoryItem() = default;
    URLHistoryItem(std::string url, std::string title, std::int64_t lastVisitUnixMicros)
        : url_(std::move(url)), title_(std::move(title)), lastVisit_(lastVisitUnixMicros) {}

    const std::string& URL() const { return url_; }
    const std::string& Title() const { return title_; }  // "" when the page had none
    // Kept for later use; not shown in the window.
    std::int64_t LastVisitUnixMicros() const { return lastVisit_; }
    // The profile the entry came from; owned by the snapshot, nullptr for a bare item.
    const BrowserProfile* Profile() const { return profile_; }

  private:
    friend bool ReadProfileHistory(const BrowserProfile&, std::vector<URLHistoryItem>&);
    std::string url_;
    std::string title_;
    std::int64_t lastVisit_ = 0;
    const BrowserProfile* profile_ = nullptr;
};

// Reads the visited addresses of one profile, in order of first visit. False (and `out`
// untouched) when the profile has no history database or it cannot be read: missing,
// locked beyond copying, truncated, encrypted, corrupt, of an unknown schema version or
// without the table.
// The items point at `profile`, which must outlive them.
bool ReadProfileHistory(const BrowserProfile& profile, std::vector<URLHistoryItem>& out);

// The URL histories of every browser profile under one home folder, as one numbered
// snapshot: profile after profile (in discovery order), each profile's entries once, by
// first visit. Only Refresh changes it.
class CURLHistory {
  public:
    explicit CURLHistory(std::string home) : home_(std::move(home)) {}
    // A fixed list of profiles instead of discovering them at every Refresh.
    explicit CURLHistory(std::vector<BrowserProfile> profiles)
        : profiles_(std::move(profiles)), fixedProfiles_(true) {}
    // Items point into the snapshot's own profile list.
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
    std::vector<URLHistoryItem> items_;
};

}  // namespace zentrova
