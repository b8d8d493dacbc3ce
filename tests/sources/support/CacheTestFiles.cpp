#include "CacheTestFiles.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zentrova::testing {
namespace {

void PutLe32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutLe64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutBe32(std::string& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutBe16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xff));
}

constexpr std::uint64_t kFinalMagic = 0xF4FA6F45970D41D8ull;

void PutEof(std::string& out, std::uint32_t flags, std::int32_t streamSize) {
    PutLe64(out, kFinalMagic);
    PutLe32(out, flags);
    PutLe32(out, 0);  // CRC: readers do not check it
    PutLe32(out, static_cast<std::uint32_t>(streamSize));
    PutLe32(out, 0);
}

std::string Compress(std::string_view data, int windowBits) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

std::string SimpleCacheFile(std::string_view key, std::string_view body,
                            const std::vector<std::string>& headers, bool keySha256) {
    std::string out;
    PutLe64(out, 0xFCFB6D1BA7725C30ull);
    PutLe32(out, 5);
    PutLe32(out, static_cast<std::uint32_t>(key.size()));
    PutLe32(out, 0x12345678);
    PutLe32(out, 0);
    out.append(key);
    out.append(body);
    PutEof(out, 1, 0);

    std::string block;
    for (const std::string& line : headers) block.append(line).push_back('\0');
    block.push_back('\0');
    while (block.size() % 4) block.push_back('\0');
    std::string stream0;
    PutLe32(stream0, 0);  // payload size, patched below
    PutLe32(stream0, 0x80040000u);
    PutLe32(stream0, 0);
    for (int i = 0; i < 3; ++i) PutLe64(stream0, 13441844037621823ull);
    PutLe32(stream0, static_cast<std::uint32_t>(block.size()));
    stream0.append(block);
    PutLe32(stream0, 12);
    stream0.append("127.0.0.1\0\0\0", 12);
    PutLe32(stream0, 8000);
    const auto payload = static_cast<std::uint32_t>(stream0.size() - 4);
    for (int i = 0; i < 4; ++i) stream0[i] = static_cast<char>((payload >> (8 * i)) & 0xff);
    out.append(stream0);
    if (keySha256) out.append(32, '\x5a');
    PutEof(out, keySha256 ? 3 : 1, static_cast<std::int32_t>(stream0.size()));
    return out;
}

std::string FirefoxEntryFile(std::string_view key, std::string_view body,
                             std::string_view responseHead,
                             const std::vector<std::pair<std::string, std::string>>& extra) {
    std::string out(body);
    const auto off = static_cast<std::uint32_t>(body.size());
    PutBe32(out, 0xdeadbeef);  // metadata hash: readers ignore it
    for (std::uint32_t i = 0; i < (off + 262143) / 262144; ++i) PutBe16(out, 0x1234);
    for (std::uint32_t v : {4u, 1u, 1765835217u, 1765835217u, 100u, 4294967295u,
                            static_cast<std::uint32_t>(key.size()), 0u})
        PutBe32(out, v);
    out.append(key).push_back('\0');
    auto element = [&](std::string_view name, std::string_view value) {
        out.append(name).push_back('\0');
        out.append(value).push_back('\0');
    };
    element("request-method", "GET");
    if (!responseHead.empty()) element("response-head", responseHead);
    for (const auto& [name, value] : extra) element(name, value);
    element("net-response-time-onstop", "12");
    PutBe32(out, 4);
    PutBe32(out, off);
    return out;
}

std::string Gzip(std::string_view data) {
    return Compress(data, 16 + MAX_WBITS);
}
std::string Deflate(std::string_view data, bool raw) {
    return Compress(data, raw ? -MAX_WBITS : MAX_WBITS);
}

std::string_view BrotliPokerPage() {
    static constexpr char kBytes[] =
        "\x1b\x72\x75\x00\x9c\x87\xb1\x8d\x22\x7f\x6e\xe5\x0a\xe1\xeb\x17\xa8\xb5\x37\x25\x84\xd7"
        "\x20\x3e\x72\x74\x9a\xa7\x2c\x8d\x8d\x63\x1c\xb0\x5e\x7f\x83\x0c\x68\x8b\xc0\xe0\x1c\xab"
        "\x66\x41\xa3\x7d\x9c\x1b\x45\xe3\x5d\xb0\xfd\x74\x36\x00\x2b\xbc\x59\xfd\x5d\x75\xea\x0f"
        "\xcf\x4e\xb0\x2d\xa4\xf0\x04\xae\x02";
    return {kBytes, sizeof kBytes - 1};
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path CopyFixtureHome(const std::filesystem::path& folder) {
    const std::filesystem::path home = folder / "home";
    std::filesystem::copy(std::filesystem::path(ZENTROVA_SHARED_DIR) / "fixtures/browsers-a/home",
                          home, std::filesystem::copy_options::recursive);
    return home;
}

std::vector<BrowserProfile> FixtureProfiles(const std::filesystem::path& home) {
    auto chromium = [&](const std::string& name) {
        const std::string dir = (home / ".config/chromium" / name).string();
        return BrowserProfile{BrowserFamily::Chromium,
                              "chromium",
                              name,
                              dir,
                              {(home / ".cache/chromium" / name / "Cache/Cache_Data").string(),
                               dir + "/Cache/Cache_Data"}};
    };
    const std::string ff = "ceacregq.default-esr";
    const std::string ffDir = (home / ".mozilla/firefox" / ff).string();
    return {BrowserProfile{
                BrowserFamily::Firefox,
                "firefox",
                ff,
                ffDir,
                {(home / ".cache/mozilla/firefox" / ff / "cache2").string(), ffDir + "/cache2"}},
            chromium("Default"), chromium("Profile 1")};
}

std::vector<ManifestCacheEntry> ManifestCache(std::string_view relativeDir) {
    std::ifstream in(std::filesystem::path(ZENTROVA_SHARED_DIR) /
                     "fixtures/browsers-a/MANIFEST.txt");
    std::vector<ManifestCacheEntry> entries;
    std::string line;
    const std::string heading = "cache " + std::string(relativeDir) + " (";
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("  ", 0) != 0) {
            inside = line.rfind(heading, 0) == 0;
            continue;
        }
        if (!inside) continue;
        if (const std::size_t f = line.find(" file="); line.rfind("      key=", 0) == 0) {
            if (!entries.empty() && f != std::string::npos)
                entries.back().file = line.substr(f + 6);
            continue;
        }
        // "  URL | type | status [enc] | N bytes | title='T'"
        std::vector<std::string> parts;
        std::size_t at = 2;
        for (std::size_t bar; (bar = line.find(" | ", at)) != std::string::npos; at = bar + 3)
            parts.push_back(line.substr(at, bar - at));
        parts.push_back(line.substr(at));
        if (parts.size() < 4) continue;
        ManifestCacheEntry e;
        e.url = parts[0];
        e.contentType = parts[1];
        e.gzip = parts[2].find("[gzip]") != std::string::npos;
        e.bodySize = std::stoull(parts[3]);
        if (parts.size() > 4 && parts[4].rfind("title=", 0) == 0)
            e.title = parts[4].substr(7, parts[4].size() - 8);
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace zentrova::testing
