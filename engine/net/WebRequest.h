#pragma once
// WebRequest: fetches the bytes behind an address without holding up the frame. The game uses it
// to read packaged assets (the zipped speech model) when the asset folder is given as an address.
//
//   Starting     WebRequest::get(url, limits)
//   Polling      isDone, succeeded, error, bytes, httpStatus, bytesReceived
//   Stopping     cancel, or let the request go out of scope
//   Addresses    fileUrl
//
// The transfer runs on a worker thread of its own; the main thread polls once a frame. In a
// routine:
//
//     WebRequest req = WebRequest::get(url);
//     while (!req.isDone()) co_await nextFrame();
//     if (!req.succeeded()) { Log::error(req.error()); co_return; }
//     unpack(req.bytes());
//
// Addresses: file:// (a local file, read directly; the host part must be empty or "localhost",
// the path is percent-decoded), http:// and https:// (through libcurl). Anything else fails at
// once. Redirects are followed for http and https only, never into a file.
//
// Every request ends: connecting is bounded by `connectSeconds` and the whole transfer by
// `totalSeconds`. Destroying or cancelling a request that is still running stops the transfer
// (the connection is closed) and waits only for the worker to notice, which it does at once.
//
// Use one request from one thread (the main thread); the worker never touches it.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace samerti {

namespace detail {
struct WebRequestState;
}

struct WebRequestLimits {
    float connectSeconds = 10;  // > 0: to open the connection (http, https)
    float totalSeconds = 60;    // > 0: the whole request, connecting included
};

class WebRequest {
public:
    // Starts fetching `url` (GET) on a worker thread and returns at once.
    [[nodiscard]] static WebRequest get(std::string url, WebRequestLimits limits = {});

    WebRequest(WebRequest&& other) noexcept;
    WebRequest& operator=(WebRequest&& other) noexcept;  // cancels what this one was fetching
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();  // cancels a running transfer

    // True once the request has ended: succeeded, failed, timed out or cancelled. From then on
    // the queries below hold still.
    [[nodiscard]] bool isDone() const;
    // Done, and every byte arrived (for http, with a 2xx status).
    [[nodiscard]] bool succeeded() const;
    // Why it failed, starting with the address: "file:///x/model.zip: no such file",
    // "http://127.0.0.1:9/x: connection refused", "...: timed out after 60 s",
    // "...: HTTP status 404". Empty while running and after success.
    [[nodiscard]] const std::string& error() const;
    // The body received. Empty until done; valid as long as the request lives. A failed http
    // request keeps the body the server sent with its error status.
    [[nodiscard]] std::span<const std::byte> bytes() const;
    // The last http status received (200, 404, ...); 0 for files and when no answer came.
    [[nodiscard]] long httpStatus() const;
    // Body bytes received so far; safe to read while running (for a progress bar).
    [[nodiscard]] std::size_t bytesReceived() const;
    [[nodiscard]] const std::string& url() const;

    // Stops a running transfer; the request is done and failed with "...: cancelled" once the
    // worker has stopped, which this call waits for. Nothing happens once done.
    void cancel();

private:
    using State = detail::WebRequestState;
    WebRequest(std::shared_ptr<State> state, std::thread worker);
    void stop();

    std::shared_ptr<State> state_;
    std::thread worker_;
};

// The file:// address of an absolute path, with every byte but unreserved ones and '/'
// percent-encoded ("/a b/m.zip" -> "file:///a%20b/m.zip").
[[nodiscard]] std::string fileUrl(const std::filesystem::path& absolutePath);

}  // namespace samerti
