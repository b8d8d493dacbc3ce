#pragma once

#include <cstdint>

#include "SettingsStore.h"

namespace zentrova::settings {

inline constexpr const char* kSettingsKeyPath = "SOFTWARE\\KALDERIN\\";
inline constexpr const char* kAgreementValueName = "ScannerAgreementFlag";

// Stores the flag as a REG_DWORD in the machine store (the user's store where the machine
// store cannot be written). A failure is ignored: the agreement is asked for again next time.
void SaveAgreementFlag(SettingsStore& store, std::int16_t value);

// The stored flag; -1 when it is absent, unreadable, not a whole number or outside the 16-bit
// range. Only 1 means accepted.
std::int16_t LoadAgreementFlag(const SettingsStore& store);

}  // namespace zentrova::settings
