#pragma once
// Application services: what the game asks of the machine it runs on.
//
//   Lifetime     quit, quitRequested
//   Addresses    openUrl, storePageUrl, openedUrls
//   Identity     identifier
//   Folders      dataFolder, assetFolder
//   Network      internetReachability, overrideInternetReachability
//   Frame rate   targetFrameRate, setTargetFrameRate
//   Vibration    vibrate, setVibrator
//
// The host owns one App, built from an AppConfig, and hands references to whoever needs it.
// Folders are resolved from the configuration and the environment once, at construction.
// Use from the main thread only.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>  // pid_t

struct ifaddrs;

namespace samerti {

// Desktops reach the internet through their local network; there is no carrier network to tell
// apart from it.
enum class Reachability { NotReachable, ReachableViaLocalArea };

struct AppConfig {
    std::string identifier = "id.samerti.game";
    // The store's address for an application page; the identifier follows it. The desktop software
    // centres open "appstream://<identifier>" on the application's page.
    std::string storeAddress = "appstream://";
    std::optional<std::filesystem::path> dataFolder;   // replaces the XDG data folder (--data-dir)
    std::optional<std::filesystem::path> assetFolder;  // replaces $SAMERTI_ASSETS and bin/assets
    // True: openUrl starts `opener` with the address. False (headless runs, tests): openUrl only
    // records the address in openedUrls().
    bool launchAddresses = true;
    std::string opener = "xdg-open";           // program handed the address; looked up on PATH
    std::optional<Reachability> reachability;  // replaces the judgement from network interfaces
};

class App {
public:
    explicit App(AppConfig config);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // ---- Lifetime ------------------------------------------------------------------------------

    void quit() { quitRequested_ = true; }  // the host ends its loop after the current frame
    [[nodiscard]] bool quitRequested() const { return quitRequested_; }

    // ---- Addresses -----------------------------------------------------------------------------

    // Opens `url` in the system browser (or, for the store address, the software centre). Only
    // http, https and the store address's scheme are accepted, case-insensitively, with something
    // after the scheme; anything else is refused with a warning. The address is handed to the
    // opener as one argument, never through a shell. Returns true when the address was accepted
    // and the opener started (or, without launching, recorded); false when refused or the opener
    // could not be started (logged).
    bool openUrl(std::string_view url);
    // The application's own page in the store: storeAddress followed by the identifier.
    [[nodiscard]] std::string storePageUrl() const;
    // Addresses accepted while launchAddresses is false, oldest first.
    [[nodiscard]] const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    // ---- Identity and folders ------------------------------------------------------------------

    [[nodiscard]] const std::string& identifier() const { return config_.identifier; }
    // The persistent data folder: the configured one, else $XDG_DATA_HOME/samerti (when set to an
    // absolute path), else ~/.local/share/samerti. Created on the first call; a failure is logged
    // once and the path is returned all the same (writers there then report their own failure).
    [[nodiscard]] const std::filesystem::path& dataFolder() const;
    // The read-only asset folder: the configured one, else $SAMERTI_ASSETS, else the folder
    // "assets" beside the running binary.
    [[nodiscard]] const std::filesystem::path& assetFolder() const { return assetFolder_; }

    // ---- Network -------------------------------------------------------------------------------

    // Judged from the network interfaces without sending anything: reachable when some interface
    // other than loopback is up, has a carrier and holds an address that is not link-local.
    // A system call on each use: ask when deciding, not every frame.
    [[nodiscard]] Reachability internetReachability() const;
    // Replaces the judgement from now on (tests); nullopt goes back to judging.
    void overrideInternetReachability(std::optional<Reachability> reachability);

    // ---- Frame rate ----------------------------------------------------------------------------

    // Frames per second the windowed host caps to; -1 is uncapped (the default).
    [[nodiscard]] int targetFrameRate() const { return targetFrameRate_; }
    // `fps` > 0 caps; 0 or below means uncapped and reads back as -1.
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : -1; }

    // ---- Vibration -----------------------------------------------------------------------------

    // One short vibration through the back end; without one, a log line says it would have been.
    void vibrate();
    // Set by the host when the machine has something to vibrate (a rumble pad); empty removes it.
    void setVibrator(std::function<void()> vibrator) { vibrator_ = std::move(vibrator); }

private:
    void reapOpeners();

    AppConfig config_;
    std::filesystem::path dataFolder_;
    std::filesystem::path assetFolder_;
    mutable bool dataFolderReady_ = false;
    bool quitRequested_ = false;
    int targetFrameRate_ = -1;
    std::vector<std::string> openedUrls_;
    std::vector<pid_t> openers_;  // started openers not yet waited for
    std::function<void()> vibrator_;
};

// ---- Details, public for tests ------------------------------------------------------------------

// The judgement behind internetReachability() over a list as getifaddrs() returns it.
[[nodiscard]] Reachability judgeReachability(const ifaddrs* interfaces);

}  // namespace samerti
