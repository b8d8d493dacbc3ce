#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zentrova {

class ScanController;

// The three stores that a scan walks. Each phase reports to the controller it is given
// (display, findings, counters, stop flag) and must return: a failure inside a phase ends
// only the failing step or item.

class HistoryPhase {
  public:
    virtual ~HistoryPhase() = default;
    virtual void Refresh() = 0;  // a fresh snapshot of every browser's history
    virtual std::int64_t Count() const = 0;
    virtual void ScanUrlHistory(ScanController& scan) = 0;
};

class CachePhase {
  public:
    virtual ~CachePhase() = default;
    // nFlag 1 is the scan pass (returns 0); any other value is the count pass (returns
    // the number of entries the scan pass will examine).
    virtual std::int64_t GetCacheURLList(int nFlag, const std::string& pattern,
                                         ScanController& scan) = 0;
};

class DrivePhase {
  public:
    virtual ~DrivePhase() = default;
    virtual void SearchFile(const std::string& path, ScanController& scan) = 0;
};

struct DriveEntry {
    std::string name;    // the mount point ("/", "/home")
    bool fixed = false;  // only fixed drives are walked
};

class DriveSource {
  public:
    virtual ~DriveSource() = default;
    virtual std::vector<DriveEntry> ListDrives() = 0;
    virtual double UsedBytes(const std::string& root) = 0;
};

}  // namespace zentrova
