#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/TempDir.h"

namespace zentrova::testing {

// Points TMPDIR at a fresh folder for the life of the object, so a test can see whether a
// reader left anything behind.
class HistoryScopedTmpdir {
  public:
    HistoryScopedTmpdir();
    ~HistoryScopedTmpdir();
    std::string path() const { return dir_.path().string(); }
    std::vector<std::string> Leftovers() const;  // what readers left in the folder

  private:
    TempDir dir_;
    std::optional<std::string> old_;
};

struct HistoryRow {
    HistoryRow(std::string u, std::optional<std::string> t = std::nullopt,
               std::optional<std::int64_t> visit = 13441844037621823)
        : url(std::move(u)), title(std::move(t)), lastVisit(visit) {}
    std::string url;
    std::optional<std::string> title;
    std::optional<std::int64_t> lastVisit;  // Firefox: nullopt = never visited (a bookmark)
};

// Databases made with the browsers' own CREATE TABLE statements (Chromium 156 History,
// meta version 70; Firefox ESR 153 places.sqlite, user_version 86).
void MakeChromiumHistory(const std::string& path, const std::vector<HistoryRow>& rows,
                         int version = 70, int lastCompatible = 16);
void MakeFirefoxPlaces(const std::string& path, const std::vector<HistoryRow>& rows,
                       int userVersion = 86, bool wal = false);
// Runs plain SQL on a database the test made (not a browser's).
void ExecSql(const std::string& path, const std::string& sql);

void MakeDirs(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
void CopyTree(const std::string& from, const std::string& to);  // writable copy
// Every regular file under `root` (relative path → content).
std::map<std::string, std::string> TreeContents(const std::string& root);

// The shared fixture home, copied into `into` (which becomes the home folder).
std::string CopyFixtureHome(const std::string& into);

}  // namespace zentrova::testing
