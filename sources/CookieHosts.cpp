#include "CookieHosts.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "FileServices.h"
#include "SqliteSnapshot.h"

namespace zentrova {

std::vector<std::string> CookieDatabases(const BrowserProfile& profile) {
    std::vector<std::string> found;
    const std::vector<const char*> names =
        profile.family == BrowserFamily::Chromium
            ? std::vector<const char*>{"Cookies", "Network/Cookies"}
            : std::vector<const char*>{"cookies.sqlite"};
    for (const char* name : names) {
        std::string path = fs::JoinPath(profile.profileDir, name);
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(std::move(path));
    }
    return found;
}

std::vector<CookieHost> ReadCookieHosts(const BrowserProfile& profile) {
    const char* sql = profile.family == BrowserFamily::Chromium
                          ? "SELECT DISTINCT host_key FROM cookies"
                          : "SELECT DISTINCT host FROM moz_cookies";
    std::vector<CookieHost> hosts;
    for (const std::string& db : CookieDatabases(profile)) {
        ReadSqliteCopy(db, sql, [&](const SqliteRow& row) {
            std::string_view host = row.Text(0);
            while (!host.empty() && host.front() == '.') host.remove_prefix(1);
            if (!host.empty()) hosts.push_back(CookieHost{std::string(host), db});
            return true;
        });
    }
    // Stable: a host in both Chromium databases keeps the first database it was seen in.
    std::stable_sort(hosts.begin(), hosts.end(),
                     [](const CookieHost& a, const CookieHost& b) { return a.host < b.host; });
    hosts.erase(
        std::unique(hosts.begin(), hosts.end(),
                    [](const CookieHost& a, const CookieHost& b) { return a.host == b.host; }),
        hosts.end());
    return hosts;
}

std::string CookieUrl(std::string_view user, std::string_view host) {
    std::string url = "Cookie:";
    url.append(user).append("@").append(host).append("/");
    return url;
}

std::string CookiePreviewTarget(std::string_view host) {
    std::string target = "http://";
    target.append(host).append("/");
    return target;
}

std::string CookieUserName(const std::string& home) {
    struct stat st {};
    const uid_t uid = ::stat(home.c_str(), &st) == 0 ? st.st_uid : ::geteuid();
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* result = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_name && *result->pw_name)
        return result->pw_name;
    return std::to_string(uid);
}

}  // namespace zentrova
