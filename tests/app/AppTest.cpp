/*
 * Runs App against the real process environment, file system and child processes, and feeds the
 * network judgement with interface lists built by hand. Environment changes variables of the whole
 * process, so tests that use it set them before asking App for a folder and rely on its destructor
 * to put them back. Address tests come in two forms: with launching switched off, accepted
 * addresses are read back from openedUrls(), while AppLaunchTest has a small shell script started
 * in place of the real opener and reads the records it leaves in a temporary folder. Failures and
 * refusals are checked through captured log lines.
 */
#include "engine/app/App.h"

#include "engine/core/Log.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace samerti {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempFolder;

// Sets environment variables for one test and puts the old values back afterwards.
class Environment {
public:
    // A variable that did not exist before is removed again, not set to an empty string, since
    // code reading it can tell the two apart.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    // Passing nullopt unsets the variable. The old value is saved at the first call for a name
    // only, so setting SAMERTI_ASSETS and later unsetting it in the same test still restores what
    // was there before both calls.
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.contains(name)) {
            // The old text is copied into a std::string before the variable changes, because
            // setenv may invalidate the pointer that getenv returned.
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }

private:
    // Value of each variable before its first change here; nullopt means it was not set.
    std::map<std::string, std::optional<std::string>> saved_;
};

// With launching off, an accepted address is added to openedUrls() and no opener is started.
AppConfig recordingConfig() {
    AppConfig config;
    config.launchAddresses = false;
    return config;
}

// ---- Folders ------------------------------------------------------------------------------------

struct DataFolderCase {
    // Becomes part of the test's name, where GoogleTest allows letters, digits and underscores but
    // no spaces.
    const char* name;
    // nullopt leaves the variable unset, while an empty string sets it to nothing; both are cases
    // below. A leading {tmp} stands for the test's temporary folder.
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    const char* expected;
};

class DataFolderTest : public ::testing::TestWithParam<DataFolderCase> {};

TEST_P(DataFolderTest, FollowsTheXdgBaseDirectories) {
    const DataFolderCase& c = GetParam();
    TempFolder folder;  // stands in for the home folder: the resolved folder gets created
    // Swaps the five characters of a leading {tmp} for the temporary folder's path, so "{tmp}/xdg"
    // becomes that path plus "/xdg". Other text, such as "/nonexistent", and nullopt pass through
    // unchanged.
    auto inFolder = [&folder](std::optional<std::string> text) {
        if (text && text->starts_with("{tmp}")) text->replace(0, 5, folder.root().string());
        return text;
    };
    Environment environment;
    environment.set("XDG_DATA_HOME", inFolder(c.xdgDataHome));
    environment.set("HOME", inFolder(c.home));

    App app(recordingConfig());
    EXPECT_EQ(app.dataFolder(), fs::path(*inFolder(c.expected)));
    EXPECT_TRUE(fs::is_directory(app.dataFolder()));
}

// In the first case HOME points nowhere, so the folder can come only from XDG_DATA_HOME. The other
// three leave that variable unset, empty or relative, and each falls back to .local/share under
// HOME.
INSTANTIATE_TEST_SUITE_P(
    Environments, DataFolderTest,
    ::testing::Values(
        DataFolderCase{"XdgDataHome", "{tmp}/xdg", "/nonexistent", "{tmp}/xdg/samerti"},
        DataFolderCase{"NoXdgDataHome", std::nullopt, "{tmp}/home",
                       "{tmp}/home/.local/share/samerti"},
        DataFolderCase{"EmptyXdgDataHome", "", "{tmp}/home", "{tmp}/home/.local/share/samerti"},
        DataFolderCase{"RelativeXdgDataHomeIsIgnored", "relative/data", "{tmp}/home",
                       "{tmp}/home/.local/share/samerti"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppFolders, AConfiguredDataFolderWinsAndIsCreatedOnFirstUse) {
    TempFolder folder;
    Environment environment;
    environment.set("XDG_DATA_HOME", folder.root().string());
    AppConfig config = recordingConfig();
    config.dataFolder = folder / "from/the/command/line";
    App app(config);
    // Checked before dataFolder() is called: constructing App must not touch the disk, and the
    // first call creates the folder with all its parents.
    EXPECT_FALSE(fs::exists(*config.dataFolder));
    EXPECT_EQ(app.dataFolder(), *config.dataFolder);
    EXPECT_TRUE(fs::is_directory(*config.dataFolder));
    // XDG_DATA_HOME points at the same temporary folder, so a "samerti" folder here would mean the
    // environment had been used despite the configuration.
    EXPECT_FALSE(fs::exists(folder / "samerti"));
}

// Goes down the order of precedence: the configuration beats SAMERTI_ASSETS, and with the variable
// unset the folder is "assets" beside the running binary, found through Linux's /proc/self/exe.
// Neither absolute path needs to exist, as the test compares paths and nothing more.
TEST(AppFolders, AssetFolderComesFromConfigurationEnvironmentOrBesideTheBinary) {
    Environment environment;
    environment.set("SAMERTI_ASSETS", "/opt/samerti/assets");
    EXPECT_EQ(App(recordingConfig()).assetFolder(), fs::path("/opt/samerti/assets"));

    AppConfig config = recordingConfig();
    config.assetFolder = "/srv/assets";
    EXPECT_EQ(App(config).assetFolder(), fs::path("/srv/assets"));

    environment.set("SAMERTI_ASSETS", std::nullopt);
    EXPECT_EQ(App(recordingConfig()).assetFolder(),
              fs::read_symlink("/proc/self/exe").parent_path() / "assets");
}

// ---- Addresses ----------------------------------------------------------------------------------

TEST(AppAddresses, AcceptsWebAndStoreAddressesOnly) {
    App app(recordingConfig());
    EXPECT_EQ(app.storePageUrl(), "appstream://id.samerti.game");

    // The upper-case entry shows that the scheme is matched without regard to case. The comparison
    // below also requires each address to be kept exactly as given and in order.
    const std::string accepted[] = {"https://samerti.id/", "http://samerti.id/bantuan?x=1",
                                    "HTTPS://SAMERTI.ID", app.storePageUrl()};
    for (const auto& url : accepted) EXPECT_TRUE(app.openUrl(url)) << url;
    EXPECT_EQ(app.openedUrls(), std::vector<std::string>(std::begin(accepted), std::end(accepted)));

    using namespace std::string_view_literals;
    const std::string_view refused[] = {"",
                                        "samerti.id",
                                        "file:///etc/passwd",
                                        "javascript:alert(1)",
                                        "ftp://samerti.id/",
                                        "mailto:a@samerti.id",
                                        "-https://samerti.id",
                                        " https://samerti.id",
                                        "--help",
                                        "https:",
                                        "https:samerti.id",
                                        "https:///etc/passwd",
                                        "appstream:",
                                        "appstream://",
                                        "sh -c 'https://x'",
                                        "https://samerti.id/\0--help"sv};
    LogCapture log;
    for (std::string_view url : refused) EXPECT_FALSE(app.openUrl(url)) << url;
    // Still the number accepted earlier, so no refused address was recorded. Each refusal gives
    // exactly one line, a warning.
    EXPECT_EQ(app.openedUrls().size(), std::size(accepted));
    EXPECT_EQ(log.lines().size(), std::size(refused));
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, LogLevel::Warning) << line.text;
}

class AppLaunchTest : public ::testing::Test {
protected:
    // An opener that records how many arguments it got and the first, one file per call.
    void SetUp() override {
        // The script writes its argument count and first argument on two lines. $$ is the process
        // id, which gives each call a file of its own, and the rename from .part makes the record
        // appear complete or not at all, so a polling test cannot read half of it.
        opener = folder.write("opener", R"(#!/bin/sh
out="$(dirname "$0")/call.$$"
printf '%s\n' "$#" "$1" > "$out.part" && mv "$out.part" "$out"
)");
        // A freshly written file is not executable, and the opener has to be.
        fs::permissions(opener, fs::perms::owner_all);
    }

    // Leaves launchAddresses at its default, so that accepted addresses go to the script.
    AppConfig launchingConfig() const {
        AppConfig config;
        config.opener = opener.string();
        return config;
    }

    // Lists finished records: the opener script itself lacks the "call." prefix, and a record
    // still being written has the extension .part.
    std::vector<fs::path> calls() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder.root()))
            if (entry.path().filename().string().starts_with("call.") &&
                entry.path().extension() != ".part")
                found.push_back(entry.path());
        return found;
    }

    // The opener runs on its own; give it ample time to write its record.
    std::vector<fs::path> waitForCalls(std::size_t count) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (calls().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Lists once more, so the result may hold fewer than asked for after the deadline, or more
        // if extra calls came in. Callers must check the size before indexing.
        return calls();
    }

    TempFolder folder;
    fs::path opener;
};

TEST_F(AppLaunchTest, HandsTheAddressOverAsOneArgumentWithoutAShell) {
    const std::string dir = folder.root().string();
    // Each touch would create a file if a shell read the address, by way of a semicolon, $( ),
    // backticks or a pipe. The quotes, spaces and star would split or change the argument.
    const std::string url = "https://samerti.id/?q=a;touch " + dir + "/semicolon&b=$(touch " + dir +
                            "/dollar)`touch " + dir + "/backtick`|touch " + dir +
                            "/pipe' \"quoted\" *";
    App app(launchingConfig());
    ASSERT_TRUE(app.openUrl(url));

    auto recorded = waitForCalls(1);
    ASSERT_EQ(recorded.size(), 1u);
    // One argument, identical to the address byte for byte.
    EXPECT_EQ(readFile(recorded[0]), "1\n" + url + "\n");
    // A launched address is not recorded as well; openedUrls() stays empty when launching is on.
    EXPECT_TRUE(app.openedUrls().empty());
    for (const char* name : {"semicolon", "dollar", "backtick", "pipe"})
        EXPECT_FALSE(fs::exists(folder / name)) << name;
}

TEST_F(AppLaunchTest, RefusedAddressesLaunchNothing) {
    App app(launchingConfig());
    EXPECT_FALSE(app.openUrl("file:///etc/passwd"));
    EXPECT_FALSE(app.openUrl("--version"));
    EXPECT_FALSE(app.openUrl("javascript:alert(1)"));
    // A good address goes last to prove that the opener works. Without it, an opener that never
    // ran would pass as three refusals.
    ASSERT_TRUE(app.openUrl(app.storePageUrl()));

    auto recorded = waitForCalls(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // room for a stray second call
    recorded = calls();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(readFile(recorded[0]), "1\nappstream://id.samerti.game\n");
}

// A program that cannot be started has to be known before openUrl returns, since its result is
// false and the error names the opener.
TEST(AppAddresses, AMissingOpenerIsReported) {
    AppConfig config;
    config.opener = "samerti-no-such-opener";
    App app(config);
    LogCapture log;
    EXPECT_FALSE(app.openUrl("https://samerti.id/"));
    EXPECT_TRUE(log.contains("cannot start samerti-no-such-opener", LogLevel::Error));
}

// ---- Network ------------------------------------------------------------------------------------

// One interface entry as getifaddrs() lists it.
struct Interface {
    const char* name;
    unsigned flags;
    int family;           // AF_INET, AF_INET6, or 0 for an entry without an address
    // Null when family is 0, where it is not read.
    const char* address;  // in the family's text form
};

struct ReachabilityCase {
    const char* name;
    std::vector<Interface> interfaces;
    Reachability expected;
};

class ReachabilityTest : public ::testing::TestWithParam<ReachabilityCase> {};

// Links the entries into the kind of list getifaddrs() returns, so the judgement can be tested
// whatever network the machine has.
TEST_P(ReachabilityTest, JudgesFromTheInterfaces) {
    const auto& interfaces = GetParam().interfaces;
    // Both vectors get their full size first, because the entries hold pointers into them and a
    // later growth would leave those dangling.
    std::vector<ifaddrs> list(interfaces.size());
    std::vector<sockaddr_storage> addresses(interfaces.size());
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
        const Interface& in = interfaces[i];
        std::memset(&addresses[i], 0, sizeof addresses[i]);
        list[i] = {};
        // With two entries, the first points to the second and the second gets null, which ends
        // the list.
        list[i].ifa_next = i + 1 < list.size() ? &list[i + 1] : nullptr;
        list[i].ifa_name = const_cast<char*>(in.name);
        list[i].ifa_flags = in.flags;
        if (in.family == AF_INET) {
            // sockaddr_storage is large enough and aligned for either address family, so one array
            // serves both.
            auto* a = reinterpret_cast<sockaddr_in*>(&addresses[i]);
            a->sin_family = AF_INET;
            ASSERT_EQ(inet_pton(AF_INET, in.address, &a->sin_addr), 1);
        } else if (in.family == AF_INET6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&addresses[i]);
            a->sin6_family = AF_INET6;
            ASSERT_EQ(inet_pton(AF_INET6, in.address, &a->sin6_addr), 1);
        }
        // An entry without an address keeps the null pointer set above, as getifaddrs() gives it,
        // so the judgement has to check before reading the family.
        if (in.family != 0) list[i].ifa_addr = reinterpret_cast<sockaddr*>(&addresses[i]);
    }
    // An empty vector's data() need not be null, so the empty list is passed as an explicit null.
    EXPECT_EQ(judgeReachability(list.empty() ? nullptr : list.data()), GetParam().expected);
}

// IFF_UP says the interface is switched on, IFF_RUNNING that it is operational. The unplugged
// cable case has the first without the second.
constexpr unsigned upRunning = IFF_UP | IFF_RUNNING;
const Interface loopback4{"lo", upRunning | IFF_LOOPBACK, AF_INET, "127.0.0.1"};
const Interface loopback6{"lo", upRunning | IFF_LOOPBACK, AF_INET6, "::1"};

INSTANTIATE_TEST_SUITE_P(
    Interfaces, ReachabilityTest,
    ::testing::Values(
        ReachabilityCase{"None", {}, Reachability::NotReachable},
        ReachabilityCase{"LoopbackOnly", {loopback4, loopback6}, Reachability::NotReachable},
        ReachabilityCase{"Ethernet",
                         {loopback4, {"eth0", upRunning, AF_INET, "192.168.1.20"}},
                         Reachability::ReachableViaLocalArea},
        ReachabilityCase{"GlobalIpv6Only",
                         {loopback6, {"wlan0", upRunning, AF_INET6, "2001:db8::5"}},
                         Reachability::ReachableViaLocalArea},
        ReachabilityCase{"InterfaceDown",
                         {loopback4, {"eth0", 0, AF_INET, "192.168.1.20"}},
                         Reachability::NotReachable},
        ReachabilityCase{"CableUnplugged",
                         {loopback4, {"eth0", IFF_UP, AF_INET, "192.168.1.20"}},
                         Reachability::NotReachable},
        ReachabilityCase{
            "LinkLocalOnly",
            {{"eth0", upRunning, AF_INET6, "fe80::1"}, {"eth0", upRunning, AF_INET, "169.254.3.4"}},
            Reachability::NotReachable},
        ReachabilityCase{
            "NoAddress", {{"eth0", upRunning, 0, nullptr}}, Reachability::NotReachable}),
    [](const auto& info) { return std::string(info.param.name); });

// The configured value answers first and a later call replaces it, so neither result depends on
// the machine's real network.
TEST(AppNetwork, AnOverrideReplacesTheJudgement) {
    AppConfig config = recordingConfig();
    config.reachability = Reachability::NotReachable;
    App app(config);
    EXPECT_EQ(app.internetReachability(), Reachability::NotReachable);
    app.overrideInternetReachability(Reachability::ReachableViaLocalArea);
    EXPECT_EQ(app.internetReachability(), Reachability::ReachableViaLocalArea);
}

// ---- Frame rate and vibration -------------------------------------------------------------------

TEST(AppFrameRate, NonPositiveRatesMeanUncapped) {
    // Zero and -30 both read back as -1, the same value as a new App, so callers have one value to
    // compare with.
    App app(recordingConfig());
    EXPECT_EQ(app.targetFrameRate(), -1);
    app.setTargetFrameRate(60);
    EXPECT_EQ(app.targetFrameRate(), 60);
    app.setTargetFrameRate(0);
    EXPECT_EQ(app.targetFrameRate(), -1);
    app.setTargetFrameRate(-30);
    EXPECT_EQ(app.targetFrameRate(), -1);
}

// Without a vibrator the call leaves a log line. Once one is set, both calls reach it and the
// count of log lines stays at 1, so the log is a substitute and not an addition.
TEST(AppVibration, GoesToTheBackEndElseToTheLog) {
    App app(recordingConfig());
    LogCapture log;
    app.vibrate();
    EXPECT_EQ(log.count("vibrate"), 1);

    int vibrations = 0;
    app.setVibrator([&vibrations] { ++vibrations; });
    app.vibrate();
    app.vibrate();
    EXPECT_EQ(vibrations, 2);
    EXPECT_EQ(log.count("vibrate"), 1);
}

}  // namespace
}  // namespace samerti
