/*
 * Connects the game to its Linux desktop: where data and assets live, opening addresses, network
 * state and vibration. Both folders are settled at construction, each from the configuration
 * first, then the environment, then a fallback; the data folder is created only when first asked
 * for. An address passes a series of checks before a separate opener process is started, and the
 * ids of those processes are kept until a later call or the destructor finds them finished.
 */
#include "engine/app/App.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include <arpa/inet.h>  // ntohl
#include <ifaddrs.h>
#include <net/if.h>      // IFF_* flags
#include <netinet/in.h>  // sockaddr_in, sockaddr_in6
#include <pwd.h>         // getpwuid_r: the home folder when HOME is unset
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace samerti {

namespace {

namespace fs = std::filesystem;

std::string errnoText(int code) { return std::error_code(code, std::system_category()).message(); }

// A set, non-empty environment variable.
std::optional<std::string> environment(const char* name) {
    // An empty variable counts as unset, so `HOME=` falls through to the next choice.
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

fs::path homeFolder() {
    if (auto home = environment("HOME")) return *home;
    passwd entry{};
    passwd* found = nullptr;
    // `pw_dir` points into this buffer, so the path has to be built from it before the function
    // returns.
    std::vector<char> buffer(16384);
    // A return of 0 also covers a user without an entry; only `found` tells the two apart.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    fs::path here = fs::current_path();
    Log::error(
        "app: no home folder (HOME is unset and the user has no passwd entry); data goes "
        "under " +
        here.string());
    return here;
}

// A configured folder is used as it stands, while "samerti" is added under the others:
// XDG_DATA_HOME=/data gives /data/samerti.
fs::path resolveDataFolder(const AppConfig& config) {
    if (config.dataFolder) return fs::absolute(*config.dataFolder);
    // The base directory rules say a relative XDG_DATA_HOME is invalid and to be ignored.
    if (auto xdg = environment("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
        return fs::path(*xdg) / "samerti";
    return homeFolder() / ".local" / "share" / "samerti";
}

fs::path resolveAssetFolder(const AppConfig& config) {
    if (config.assetFolder) return fs::absolute(*config.assetFolder);
    if (auto assets = environment("SAMERTI_ASSETS")) return fs::absolute(*assets);
    std::error_code ec;
    fs::path binary = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        Log::error("app: cannot find the running binary (" + ec.message() +
                   "); assets are read from ./assets");
        return fs::absolute("assets");
    }
    // For a binary at /opt/game/run this is /opt/game/assets, whatever the working directory.
    return binary.parent_path() / "assets";
}

// Plain ASCII tests do not depend on the locale and accept negative char values, which
// std::isalpha does not.
bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The scheme of an address in lower case (letter, then letters, digits, "+", "-" or "."), or
// nothing when the address does not start with one followed by ":".
std::optional<std::string> schemeOf(std::string_view url) {
    // "HTTPS:x" gives "https"; "1a:x" fails on its first character, and "a/b:c" on the slash
    // before the colon.
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAsciiAlpha(url[0])) return std::nullopt;
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
        scheme += asciiLower(c);
    }
    return scheme;
}

}  // namespace

// Judges by configuration alone and sends nothing: one running interface, other than loopback,
// with a usable address is enough.
Reachability judgeReachability(const ifaddrs* interfaces) {
    constexpr unsigned needed = IFF_UP | IFF_RUNNING;
    for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || (i->ifa_flags & needed) != needed)
            continue;
        // Link-local addresses appear without any network configured, so they prove nothing.
        if (i->ifa_addr->sa_family == AF_INET) {
            const auto* ip4 = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            // In host order the first octet is in the top bits, so 0x7F000001 >> 24 is 127.
            auto address = ntohl(ip4->sin_addr.s_addr);
            bool linkLocal = (address >> 16) == 0xA9FE;  // 169.254.0.0/16
            bool loopback = (address >> 24) == 127;
            if (!linkLocal && !loopback && address != 0) return Reachability::ReachableViaLocalArea;
        } else if (i->ifa_addr->sa_family == AF_INET6) {
            const in6_addr& address = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr;
            if (!IN6_IS_ADDR_LINKLOCAL(&address) && !IN6_IS_ADDR_LOOPBACK(&address) &&
                !IN6_IS_ADDR_UNSPECIFIED(&address))
                return Reachability::ReachableViaLocalArea;
        }
    }
    return Reachability::NotReachable;
}

// The folders are resolved from `config_`, since the parameter has been moved from; `config_` must
// therefore be declared before both.
App::App(AppConfig config)
    : config_(std::move(config)),
      dataFolder_(resolveDataFolder(config_)),
      assetFolder_(resolveAssetFolder(config_)) {}

// Does not wait for openers that are still running; they carry on after the game.
App::~App() { reapOpeners(); }

bool App::openUrl(std::string_view url) {
    reapOpeners();

    auto scheme = schemeOf(url);
    auto store = schemeOf(config_.storeAddress);
    if (!scheme) {
        Log::warning("openUrl: refused an address without a scheme");
        return false;
    }
    auto isWeb = [](const std::string& s) { return s == "http" || s == "https"; };
    bool web = isWeb(*scheme);
    // If the store address has no scheme, `store` is empty and equals no scheme, which leaves only
    // the web ones.
    if (!web && *scheme != store) {
        std::string accepted =
            store && !isWeb(*store) ? "http, https and " + *store : std::string("http and https");
        Log::warning("openUrl: refused an address with the scheme \"" + *scheme + "\" (only " +
                     accepted + " are opened)");
        return false;
    }
    // A web address needs "//" and then something other than a slash, so "https:" followed by
    // three slashes is refused. Other schemes need only some text after the colon and an optional
    // "//".
    std::string_view rest = url.substr(scheme->size() + 1);
    bool hasAuthority = rest.starts_with("//");
    if (hasAuthority) rest.remove_prefix(2);
    if (rest.empty() || (web && (!hasAuthority || rest.front() == '/'))) {
        Log::warning("openUrl: refused an address that names nothing after \"" + *scheme + ":\"");
        return false;
    }

    // An argument ends at its first NUL, so the opener would get another address than the one
    // checked here.
    if (url.find('\0') != std::string_view::npos) {
        Log::warning("openUrl: refused an address holding a NUL byte");
        return false;
    }

    // With launching off, the address is recorded and reported as opened, after passing the same
    // checks.
    if (!config_.launchAddresses) {
        openedUrls_.emplace_back(url);
        return true;
    }

    // Its own process group keeps the browser alive when the terminal's Ctrl+C stops the game.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group named after the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::string program = config_.opener;
    // argv needs writable, NUL-terminated text, which a string_view does not guarantee.
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // Searches PATH for the opener and runs it without a shell, so characters such as & in the
    // address reach it unchanged. The error comes back as the result, not in errno. Success means
    // only that the opener started.
    int result = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        Log::error("openUrl: cannot start " + program + " (" + errnoText(result) + ")");
        return false;
    }
    openers_.push_back(pid);
    return true;
}

// The two parts are simply joined, so any separator must already end the store address.
std::string App::storePageUrl() const { return config_.storeAddress + config_.identifier; }

const std::filesystem::path& App::dataFolder() const {
    if (!dataFolderReady_) {
        // Set before the attempt, so a failure is logged once and not retried; the path is
        // returned either way.
        dataFolderReady_ = true;
        std::error_code ec;
        fs::create_directories(dataFolder_, ec);
        if (ec)
            Log::error("app: cannot create the data folder " + dataFolder_.string() + " (" +
                       ec.message() + ")");
    }
    return dataFolder_;
}

Reachability App::internetReachability() const {
    // An override answers before any interface is looked at.
    if (config_.reachability) return *config_.reachability;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        Log::warning("app: cannot list the network interfaces (" + errnoText(errno) +
                     "); the internet counts as not reachable");
        return Reachability::NotReachable;
    }
    Reachability judged = judgeReachability(interfaces);
    freeifaddrs(interfaces);
    return judged;
}

void App::overrideInternetReachability(std::optional<Reachability> reachability) {
    config_.reachability = reachability;
}

void App::vibrate() {
    if (vibrator_) vibrator_();
    else Log::info("vibrate: no vibration back end");
}

// Openers usually hand the address to a running browser and exit at once; waiting for them here,
// without blocking, keeps them from lingering as zombies.
void App::reapOpeners() {
    // waitpid gives 0 while the child still runs, which keeps its entry. Its pid (finished) or -1
    // (no such child) drops the entry, so nothing stays in the list for good.
    std::erase_if(openers_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace samerti
