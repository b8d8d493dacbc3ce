#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AgreementFlag.h"
#include "SettingsStore.h"

namespace fs = std::filesystem;
using namespace zentrova::settings;

namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "zentrova-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        where_ = {(dir_ / "machine" / "system.reg").string(),
                  (dir_ / "user" / "system.reg").string()};
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void WriteFile(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string Read(const std::string& name) const {
        return SettingsStore(where_).ReadSetting(RootKey::LocalMachine, "SOFTWARE\\KALDERIN\\",
                                                 name);
    }

    fs::path dir_;
    StoreLocations where_;
};

TEST_F(SettingsStoreTest, SavedFlagIsStoredAsRegeditTextAndReadsBack) {
    SettingsStore store(where_);
    EXPECT_EQ(LoadAgreementFlag(store), -1);
    EXPECT_FALSE(fs::exists(where_.machine)) << "reading must create nothing";

    SaveAgreementFlag(store, 1);
    EXPECT_EQ(ReadFile(where_.machine),
              "REGEDIT4\n\n[SOFTWARE\\KALDERIN]\n\"ScannerAgreementFlag\"=dword:00000001\n");
    EXPECT_EQ(Read("ScannerAgreementFlag"), "001");
    EXPECT_EQ(LoadAgreementFlag(store), 1);
    EXPECT_EQ(fs::status(where_.machine).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST_F(SettingsStoreTest, ReadingsOfEachStoredForm) {
    const std::string big(2049, 'x');
    const std::string exact(2047, 'y');
    WriteFile(where_.machine,
              "REGEDIT4\r\n\r\n[software\\kalderin]\r\n"
              "\"Zero\"=dword:00000000\r\n"
              "\"FortyTwo\"=dword:0000002A\r\n"
              "\"Big\"=dword:000004d2\r\n"
              "\"Max\"=dword:ffffffff\r\n"
              "\"Bin\"=hex:01,ab\r\n"
              "\"Wrapped\"=hex:0a,0b,\\\r\n  0c\r\n"
              "\"Text\"=\"abc\"\r\n"
              "\"Escaped\"=\"a\\\\b\\\"c\"\r\n"
              "\"Empty\"=\"\"\r\n"
              "\"Expand\"=hex(2):61,62,00\r\n"
              "\"NoBytes\"=hex(7):\r\n"
              "@=\"default\"\r\n"
              "\"Twice\"=\"old\"\r\n"
              "\"Twice\"=\"new\"\r\n"
              "\"TooLong\"=\"" +
                  big +
                  "\"\r\n"
                  "\"JustFits\"=\"" +
                  exact +
                  "\"\r\n"
                  "\"CutDword\"=dword:000\r\n"
                  "\"CutText\"=\"abc\r\n"
                  "\"CutHex\"=hex:01,\r\n"
                  "\"BadHex\"=hex:0g\r\n"
                  "\"NoType\"=42\r\n"
                  "[OTHER]\r\n"
                  "\"Elsewhere\"=dword:00000001\r\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Zero", "000"},           {"FortyTwo", "042"},      {"Big", "1234"},
        {"Max", "4294967295"},     {"Bin", "01AB"},          {"Wrapped", "0A0B0C"},
        {"text", "abc"},           {"Escaped", "a\\b\"c"},   {"Empty", ""},
        {"Expand", "ab"},          {"NoBytes", ""},          {"", "default"},
        {"Twice", "new"},          {"TooLong", "Not Found"}, {"JustFits", exact},
        {"CutDword", "Not Found"}, {"CutText", "Not Found"}, {"CutHex", "Not Found"},
        {"BadHex", "Not Found"},   {"NoType", "Not Found"},  {"Elsewhere", "Not Found"},
        {"Missing", "Not Found"}};
    for (const auto& [name, expected] : cases) EXPECT_EQ(Read(name), expected) << name;
}

TEST_F(SettingsStoreTest, LoadAcceptsOnlyWholeNumbersInRange) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"dword:00000001", 1},  {"dword:00000000", 0},
        {"\"1\"", 1},           {"\"abc\"", -1},
        {"\"1.5\"", -1},        {"\"\"", -1},
        {"dword:00010001", -1}, {"\"99999999999999999999\"", -1},
        {"hex:01", 1},          {"dword:zzzzzzzz", -1}};
    for (const auto& [data, expected] : cases) {
        WriteFile(where_.machine,
                  "REGEDIT4\n[SOFTWARE\\KALDERIN]\n\"ScannerAgreementFlag\"=" + data + "\n");
        EXPECT_EQ(LoadAgreementFlag(SettingsStore(where_)), expected) << data;
    }
}

TEST_F(SettingsStoreTest, WriteChangesOnlyItsOwnLineAndKeepsTheRest) {
    const std::string before =
        "REGEDIT4\r\n\r\n; kept comment\r\n[SOFTWARE\\KALDERIN]\r\n"
        "\"ScannerAgreementFlag\"=dword:00000000\r\n\"Other\"=\"x\"\r\nsomething odd\r\n\r\n"
        "[SOFTWARE\\ELSE]\r\n\"V\"=hex:01\r\n";
    WriteFile(where_.machine, before);
    SettingsStore store(where_);
    SaveAgreementFlag(store, 1);
    ASSERT_TRUE(store.WriteSetting(RootKey::LocalMachine, "SOFTWARE\\KALDERIN\\", "New", 1,
                                   std::string("line\nbreak")));
    ASSERT_TRUE(
        store.WriteSetting(RootKey::LocalMachine, "SOFTWARE\\THIRD", "N", 4, std::string("-1")));
    EXPECT_EQ(
        ReadFile(where_.machine),
        "REGEDIT4\r\n\r\n; kept comment\r\n[SOFTWARE\\KALDERIN]\r\n"
        "\"ScannerAgreementFlag\"=dword:00000001\r\n\"Other\"=\"x\"\r\nsomething odd\r\n"
        "\"New\"=hex(1):6c,69,6e,65,0a,62,72,65,61,6b,00\r\n\r\n"
        "[SOFTWARE\\ELSE]\r\n\"V\"=hex:01\r\n\r\n[SOFTWARE\\THIRD]\r\n\"N\"=dword:ffffffff\r\n");
    EXPECT_EQ(Read("New"), "line\nbreak");
}

TEST_F(SettingsStoreTest, RejectedValuesWriteNothing) {
    SettingsStore store(where_);
    EXPECT_FALSE(store.WriteSetting(RootKey::LocalMachine, "SOFTWARE\\KALDERIN\\", "N", 4,
                                    std::string("abc")));
    EXPECT_FALSE(store.WriteSetting(RootKey::LocalMachine, "SOFTWARE\\KALDERIN\\", "N", 4,
                                    std::int64_t{1} << 32));
    EXPECT_FALSE(store.WriteSetting(RootKey::LocalMachine, "SOFTWARE\\KALDERIN\\", "a\nb", 1,
                                    std::string("x")));
    EXPECT_FALSE(fs::exists(where_.machine));
    EXPECT_FALSE(fs::exists(where_.user));
}

TEST_F(SettingsStoreTest, DamagedMachineStoreIsLeftAloneAndTheUserStoreTakesTheWrite) {
    const std::string junk(
        "\x7f"
        "ELF\0\0garbage\n\"ScannerAgreementFlag\"=dword:00000001\n",
        52);
    for (const std::string& damaged :
         {junk, std::string("[SOFTWARE\\KALDERIN]\n\"ScannerAgreementFlag\"=dword:00000001\n")}) {
        WriteFile(where_.machine, damaged);
        fs::remove(where_.user);
        SettingsStore store(where_);
        EXPECT_EQ(LoadAgreementFlag(store), -1);
        SaveAgreementFlag(store, 1);
        EXPECT_EQ(ReadFile(where_.machine), damaged);
        EXPECT_EQ(LoadAgreementFlag(store), 1);
        EXPECT_EQ(store.ReadSetting(RootKey::CurrentUser, kSettingsKeyPath, kAgreementValueName),
                  "001");
    }
}

TEST_F(SettingsStoreTest, MachineStoreWinsAndUnwritableMachineFallsBackToUser) {
    WriteFile(where_.user,
              "REGEDIT4\n[SOFTWARE\\KALDERIN]\n\"ScannerAgreementFlag\"=dword:00000001\n");
    WriteFile(where_.machine,
              "REGEDIT4\n[SOFTWARE\\KALDERIN]\n\"ScannerAgreementFlag\"=dword:00000000\n");
    EXPECT_EQ(LoadAgreementFlag(SettingsStore(where_)), 0);

    // A machine store whose folder cannot exist: even root cannot write it.
    WriteFile((dir_ / "blocker").string(), "x");
    StoreLocations blocked{(dir_ / "blocker" / "system.reg").string(),
                           (dir_ / "fallback" / "system.reg").string()};
    SettingsStore store(blocked);
    SaveAgreementFlag(store, 1);
    EXPECT_EQ(ReadFile(blocked.user),
              "REGEDIT4\n\n[SOFTWARE\\KALDERIN]\n\"ScannerAgreementFlag\"=dword:00000001\n");
    EXPECT_EQ(LoadAgreementFlag(store), 1);

    SettingsStore nowhere(StoreLocations{blocked.machine, ""});
    EXPECT_FALSE(
        nowhere.WriteSetting(RootKey::LocalMachine, kSettingsKeyPath, "x", 4, std::int64_t{1}));
}

TEST_F(SettingsStoreTest, ConcurrentWritersLoseNothing) {
    constexpr int kPerWriter = 25;
    auto writer = [this](char tag) {
        SettingsStore store(where_);  // each call opens its own lock descriptor
        for (int i = 0; i < kPerWriter; ++i) {
            ASSERT_TRUE(store.WriteSetting(RootKey::LocalMachine, kSettingsKeyPath,
                                           std::string(1, tag) + std::to_string(i), 4,
                                           std::int64_t{i}));
        }
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    for (char tag : {'a', 'b'}) {
        for (int i = 0; i < kPerWriter; ++i) {
            char expected[8];
            std::snprintf(expected, sizeof expected, "%03d", i);
            EXPECT_EQ(Read(std::string(1, tag) + std::to_string(i)), expected);
        }
    }
    for (const auto& entry :
         fs::directory_iterator(where_.machine.substr(0, where_.machine.rfind('/')))) {
        EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << "temporary file left";
    }
}

TEST(SettingsLocations, EnvironmentMovesBothStores) {
    ::setenv("ZENTROVA_SETTINGS_DIR", "/tmp/portable", 1);
    const StoreLocations moved = DefaultStoreLocations();
    ::unsetenv("ZENTROVA_SETTINGS_DIR");
    EXPECT_EQ(moved.machine, "/tmp/portable/machine/system.reg");
    EXPECT_EQ(moved.user, "/tmp/portable/user/system.reg");

    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    const StoreLocations normal = DefaultStoreLocations();
    EXPECT_EQ(normal.machine, "/var/lib/zentrova/system.reg");
    EXPECT_EQ(normal.user, "/tmp/cfg/zentrova/system.reg");
}

}  // namespace
