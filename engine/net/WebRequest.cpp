/*
 * Runs each request on a thread of its own and hands the outcome over through a shared State. The
 * worker enters fetch(), which picks readFile() or fetchHttp() by scheme; both gather bytes in
 * `body` and end in finish(), which sets `done`. The owner's queries read the result fields only
 * once isDone() holds, so those fields need no lock. Stopping goes the other way: stop() raises
 * `cancelled`, wakes the transfer through `multi` and joins the thread.
 */
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <fcntl.h>     // open
#include <sys/stat.h>  // fstat
#include <unistd.h>    // read, close

namespace samerti {

// Owner and worker each hold a shared_ptr to it, so a WebRequest can be moved while its worker
// carries on. The address and limits are set before the thread starts and not written afterwards.
struct detail::WebRequestState {
    std::string url;
    std::string shownUrl;  // the address without user name and password, for messages
    WebRequestLimits limits;

    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
    std::atomic<std::size_t> received{0};

    // The worker's transfer, reachable so cancel() can wake it from its wait.
    std::mutex multiMutex;
    CURLM* multi = nullptr;

    // Written by the worker before `done` is set, read by the owner after.
    bool ok = false;
    std::string error;
    std::vector<std::byte> body;
    long status = 0;
};

namespace {

using State = detail::WebRequestState;
// error() and url() return references, so their empty answer has to outlive the call.
const std::string kEmpty;

// Fits a library's message into "address: reason": "Connection reset.\n" becomes "connection
// reset".
std::string lowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
    while (!text.empty() && (text.back() == '\n' || text.back() == '.')) text.pop_back();
    return text;
}

// Folds ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

std::string systemReason(int error) {
    switch (error) {
    case ENOENT: return "no such file";
    case ENOTDIR: return "no such file (a part of the path is not a folder)";
    case EACCES: return "permission denied";
    case EISDIR: return "is a folder, not a file";
    case ECONNREFUSED: return "connection refused";
    default: return lowerFirst(std::strerror(error));
    }
}

std::string secondsText(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", double(seconds));
    return text;
}

// The address as messages may show it: user name and password are dropped.
std::string withoutCredentials(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const auto start = scheme + 3;
    const auto end = std::min(url.find_first_of("/?#", start), url.size());
    const auto at = url.rfind('@', end - 1);
    if (at == std::string::npos || at < start) return url;
    return url.substr(0, start) + url.substr(at + 1);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%2F" gives 2 * 16 + 15 = 47, a '/'. A '%' without two hex digits after it makes the whole text
// invalid.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        const char byte = char(high * 16 + low);
        // The path reaches open() as a C string, which a zero byte would cut short.
        if (byte == '\0') return std::nullopt;
        out += byte;
        i += 2;
    }
    return out;
}

// The result fields must be written before `done`: the release store pairs with the acquire load
// in isDone(), so an owner that sees `done` sees them too.
void finish(State& s, bool ok, std::string reason) {
    // Whatever error a stopped transfer ran into, the owner is told of the cancellation. A
    // transfer that still succeeded stays a success.
    if (!ok && s.cancelled.load()) reason = "cancelled";
    s.ok = ok;
    if (!ok) s.error = s.shownUrl + ": " + reason;
    s.done.store(true, std::memory_order_release);
}

// -- file:// ------------------------------------------------------------------------------------

void readFile(State& s) {
    const std::string_view rest = std::string_view(s.url).substr(std::strlen("file://"));
    const auto slash = rest.find('/');
    const std::string host = lower(rest.substr(0, slash));
    if (slash == std::string_view::npos) return finish(s, false, "no path after file://");
    if (!host.empty() && host != "localhost")
        return finish(s, false, "only files on this machine can be read, not on \"" + host + "\"");
    const auto path = percentDecoded(rest.substr(slash));
    if (!path) return finish(s, false, "broken %-escape in the path");

    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return finish(s, false, systemReason(errno));
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            ::close(fd);
            return finish(s, false, systemReason(EISDIR));
        }
        // Only a hint that saves reallocations; the loop below reads until the end of the file,
        // whatever size was reported.
        s.body.reserve(size_t(info.st_size));
    }
    std::byte chunk[1 << 16];
    for (;;) {
        // Cancelling is noticed between chunks of 1 << 16 = 65536 bytes.
        if (s.cancelled.load()) {
            ::close(fd);
            return finish(s, false, "cancelled");
        }
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close() may overwrite errno, so it is saved first.
            const int error = errno;
            ::close(fd);
            s.body.clear();
            return finish(s, false, systemReason(error));
        }
        if (n == 0) break;
        s.body.insert(s.body.end(), chunk, chunk + n);
        s.received.store(s.body.size());
    }
    ::close(fd);
    finish(s, true, {});
}

// -- http:// and https:// -----------------------------------------------------------------------

struct EasyHandle {
    CURL* handle = curl_easy_init();
    ~EasyHandle() { curl_easy_cleanup(handle); }
};

struct MultiHandle {
    CURLM* handle = curl_multi_init();
    ~MultiHandle() { curl_multi_cleanup(handle); }
};

// libcurl's write callback, run on the worker inside curl_multi_perform(). Returning fewer bytes
// than were handed in would make libcurl fail the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto& s = *static_cast<State*>(user);
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    s.body.insert(s.body.end(), bytes, bytes + size * count);
    s.received.store(s.body.size());
    return size * count;
}

std::string curlReason(CURLcode code, CURL* easy, const char* detail,
                       const WebRequestLimits& limits) {
    long osError = 0;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
    curl_off_t connectTime = 0;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        if (osError != 0) return systemReason(int(osError));
        break;
    case CURLE_OPERATION_TIMEDOUT:
        // The connect time stays 0 until a connection stands, which tells the two timeouts apart.
        // The smaller limit strikes first: with 10 s to connect and 5 s in total, the message says
        // 5 s.
        if (connectTime == 0)
            return "no connection within " +
                   secondsText(std::min(limits.connectSeconds, limits.totalSeconds));
        return "timed out after " + secondsText(limits.totalSeconds);
    default: break;
    }
    return lowerFirst(detail[0] != '\0' ? detail : curl_easy_strerror(code));
}

// Never 0, which libcurl reads as "use the default" or "no limit": 0.0004 s rounds to 0 and is
// raised to 1.
long milliseconds(float seconds) { return std::max(1L, std::lround(double(seconds) * 1000)); }

// Uses the multi interface for a single transfer because its wait, curl_multi_poll(), can be woken
// from another thread.
void fetchHttp(State& s) {
    EasyHandle easy;
    MultiHandle multi;
    if (!easy.handle || !multi.handle)
        return finish(s, false, "libcurl could not start a transfer");

    char detail[CURL_ERROR_SIZE] = "";
    CURL* e = easy.handle;
    curl_easy_setopt(e, CURLOPT_URL, s.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(s.limits.connectSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, milliseconds(s.limits.totalSeconds));
    // Keeps libcurl from using signals for its timeouts, which does not go with several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Lets a cancelled transfer leave a name lookup behind instead of waiting for it.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &s);

    if (curl_multi_add_handle(multi.handle, e) != CURLM_OK)
        return finish(s, false, "libcurl could not start a transfer");
    {
        // From here on stop() can wake the poll. An earlier stop() found null, but it had already
        // set `cancelled`, which the loop tests before it first waits.
        std::lock_guard lock(s.multiMutex);
        s.multi = multi.handle;
    }
    int running = 1;
    CURLMcode failure = CURLM_OK;
    while (running > 0 && !s.cancelled.load()) {
        failure = curl_multi_perform(multi.handle, &running);
        if (failure != CURLM_OK || running == 0) break;
        failure = curl_multi_poll(multi.handle, nullptr, 0, 1000, nullptr);
        if (failure != CURLM_OK) break;
    }
    {
        // Cleared under the lock before `multi` is destroyed on return, so stop() cannot wake a
        // dead handle.
        std::lock_guard lock(s.multiMutex);
        s.multi = nullptr;
    }
    CURLcode result = CURLE_OK;
    // Stays false when the loop was left early; `result` alone would then still read CURLE_OK.
    bool ended = false;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.handle, &queued))
        if (message->msg == CURLMSG_DONE) {
            result = message->data.result;
            ended = true;
        }
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &s.status);
    const std::string reason = failure != CURLM_OK  ? lowerFirst(curl_multi_strerror(failure))
                               : !ended             ? std::string("cancelled")
                               : result != CURLE_OK ? curlReason(result, e, detail, s.limits)
                                                    : std::string();
    // The easy handle has to leave the multi handle before either is cleaned up.
    curl_multi_remove_handle(multi.handle, e);
    if (!reason.empty()) return finish(s, false, reason);
    // To libcurl a 404 is a completed transfer, so the status is judged here.
    if (s.status < 200 || s.status > 299)
        return finish(s, false, "HTTP status " + std::to_string(s.status));
    finish(s, true, {});
}

void fetch(State& s) {
    const auto scheme = s.url.find("://");
    const std::string name = scheme == std::string::npos ? "" : lower(s.url.substr(0, scheme));
    if (name == "file") return readFile(s);
    if (name == "http" || name == "https") return fetchHttp(s);
    finish(s, false, "not an address this game can fetch (file://, http:// or https://)");
}

// get() calls this before it starts a worker, so the global set-up is complete before the request
// creates its handles.
void startCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

WebRequest WebRequest::get(std::string url, WebRequestLimits limits) {
    startCurl();
    auto state = std::make_shared<State>();
    // Must come before `url` is moved from.
    state->shownUrl = withoutCredentials(url);
    state->url = std::move(url);
    state->limits = limits;
    std::thread worker([state] { fetch(*state); });
    return WebRequest(std::move(state), std::move(worker));
}

WebRequest::WebRequest(std::shared_ptr<State> state, std::thread worker)
    : state_(std::move(state)), worker_(std::move(worker)) {}

WebRequest::WebRequest(WebRequest&& other) noexcept = default;

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        // Assigning to a std::thread that is still joinable ends the program, so the old worker is
        // joined first.
        stop();
        state_ = std::move(other.state_);
        worker_ = std::move(other.worker_);
    }
    return *this;
}

WebRequest::~WebRequest() { stop(); }

// The flag is raised before the wake-up, so the woken worker finds it set. After the join the
// worker has been through finish(). A finished worker is still joinable and is collected here with
// its result unchanged; a second call, or one on a moved-from request, returns at once.
void WebRequest::stop() {
    if (!worker_.joinable()) return;
    state_->cancelled.store(true);
    {
        std::lock_guard lock(state_->multiMutex);
        if (state_->multi) curl_multi_wakeup(state_->multi);
    }
    worker_.join();
}

void WebRequest::cancel() { stop(); }

// A moved-from request counts as done, so a polling loop ends; it then reports neither success nor
// an error.
bool WebRequest::isDone() const { return !state_ || state_->done.load(std::memory_order_acquire); }

bool WebRequest::succeeded() const { return isDone() && state_ && state_->ok; }

const std::string& WebRequest::error() const { return isDone() && state_ ? state_->error : kEmpty; }

std::span<const std::byte> WebRequest::bytes() const {
    if (!isDone() || !state_) return {};
    return state_->body;
}

long WebRequest::httpStatus() const { return isDone() && state_ ? state_->status : 0; }

std::size_t WebRequest::bytesReceived() const { return state_ ? state_->received.load() : 0; }

const std::string& WebRequest::url() const { return state_ ? state_->url : kEmpty; }

std::string fileUrl(const std::filesystem::path& absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    // Goes byte by byte, unsigned so that UTF-8 bytes above 127 index kHex correctly. A space,
    // 0x20, gives kHex[2] and kHex[0]; '%' becomes "%25", so percentDecoded() restores the exact
    // path.
    for (unsigned char c : std::filesystem::absolute(absolutePath).generic_string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace samerti
