#pragma once

#include <string>

#include "ScanSources.h"
#include "TerminalDisplay.h"

namespace zentrova::cli {

// Tell the terminal display which phase runs, around the real phases.
class LabelledHistory : public HistoryPhase {
  public:
    LabelledHistory(HistoryPhase& inner, TerminalDisplay& display)
        : inner_(inner), display_(display) {}
    void Refresh() override {
        display_.SetPhase("history");
        inner_.Refresh();
    }
    std::int64_t Count() const override { return inner_.Count(); }
    void ScanUrlHistory(ScanController& scan) override { inner_.ScanUrlHistory(scan); }

  private:
    HistoryPhase& inner_;
    TerminalDisplay& display_;
};

class LabelledCache : public CachePhase {
  public:
    LabelledCache(CachePhase& inner, TerminalDisplay& display) : inner_(inner), display_(display) {}
    std::int64_t GetCacheURLList(int nFlag, const std::string& pattern,
                                 ScanController& scan) override {
        display_.SetPhase(nFlag == 1 ? "cache" : "cache (counting)");
        return inner_.GetCacheURLList(nFlag, pattern, scan);
    }

  private:
    CachePhase& inner_;
    TerminalDisplay& display_;
};

class LabelledDrive : public DrivePhase {
  public:
    LabelledDrive(DrivePhase& inner, TerminalDisplay& display) : inner_(inner), display_(display) {}
    void SearchFile(const std::string& path, ScanController& scan) override {
        display_.SetPhase("drive " + path);
        inner_.SearchFile(path, scan);
    }

  private:
    DrivePhase& inner_;
    TerminalDisplay& display_;
};

// The folders named on the command line, each walked as a fixed drive.
class GivenDrives : public DriveSource {
  public:
    explicit GivenDrives(const std::vector<std::string>& paths) {
        for (const std::string& p : paths) drives_.push_back(DriveEntry{p, true});
    }
    std::vector<DriveEntry> ListDrives() override { return drives_; }
    double UsedBytes(const std::string& root) override { return GetUsedBytes(root); }

  private:
    std::vector<DriveEntry> drives_;
};

}  // namespace zentrova::cli
