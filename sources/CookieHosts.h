#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "BrowserProfiles.h"

namespace zentrova {

struct CookieHost {
    std::string host;      // without the leading "." of a domain cookie
    std::string database;  // the cookie database it was found in
};

// The cookie databases of a profile that exist: Chromium "Cookies" and "Network/Cookies",
// Firefox "cookies.sqlite".
std::vector<std::string> CookieDatabases(const BrowserProfile& profile);

// Every distinct cookie host of the profile, sorted, each read from a private copy of the
// database. A database that cannot be read gives no host.
std::vector<CookieHost> ReadCookieHosts(const BrowserProfile& profile);

// "Cookie:<user>@<host>/", and the address that stands in for a per-site cookie file.
std::string CookieUrl(std::string_view user, std::string_view host);
std::string CookiePreviewTarget(std::string_view host);

// The login name of whoever owns `home` (the user's own login name for their own home);
// the numeric id when the owner has no name, the effective user when `home` cannot be read.
std::string CookieUserName(const std::string& home);

}  // namespace zentrova
