#pragma once

#include "ScanController.h"
#include "UrlHistory.h"

namespace zentrova {

// The history phase's walk over the snapshot that the last Refresh took: every address
// (cut after its first "@") and title goes to the matcher in web mode; every hit becomes a
// finding of source History. Stops before the next entry once STOP was pressed.
void ScanUrlHistory(const CURLHistory& history, ScanController& scan);

// The part of an address after its first "@", or the whole address when it has none.
std::string_view CutAtFirstAt(std::string_view url);

}  // namespace zentrova
