#include <memory>
#include <string>

#include "BrowserPhases.h"
#include "BrowserProfiles.h"
#include "CacheEnumerator.h"
#include "CacheScanner.h"
#include "CookieHosts.h"

namespace zentrova {

std::unique_ptr<CachePhase> MakeBrowserCachePhase(const std::string& home) {
    // Profiles are looked for again at every pass: each pass opens its own enumeration.
    auto enumerator = std::make_unique<CacheEnumerator>([home] { return DiscoverProfiles(home); },
                                                        CookieUserName(home));
    return std::make_unique<CacheScanner>(std::move(enumerator));
}

}  // namespace zentrova
