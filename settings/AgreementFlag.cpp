#include "AgreementFlag.h"

#include <charconv>
#include <string>

#include "RegistryText.h"

namespace zentrova::settings {

void SaveAgreementFlag(SettingsStore& store, std::int16_t value) {
    (void)store.WriteSetting(RootKey::LocalMachine, kSettingsKeyPath, kAgreementValueName,
                             kRegDword, std::int64_t{value});
}

std::int16_t LoadAgreementFlag(const SettingsStore& store) {
    const std::string text =
        store.ReadSetting(RootKey::LocalMachine, kSettingsKeyPath, kAgreementValueName);
    if (text == kNotFound) return -1;
    // Whole decimal numbers only: "001" is 1; letters, fractions and values beyond 16 bits
    // count as absent so that nothing but 1 can ever mean accepted.
    std::int16_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return -1;
    return n;
}

}  // namespace zentrova::settings
