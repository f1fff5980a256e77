// Web requests: file and http fetches, the reasons failures give, bounded waits that never hold
// up the frame, and cancellation.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "LoopbackServer.h"
#include "engine/net/WebRequest.h"
#include "engine/scene/World.h"
#include "tests/support/TempFolder.h"

namespace samerti::test {
namespace {

namespace fs = std::filesystem;

// Polls like a frame loop would, sleeping a little between polls; gives up after `limit`.
bool waitDone(const WebRequest& request, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!request.isDone() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return request.isDone();
}

std::string text(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

class WebRequestTest : public ::testing::Test {
protected:
    test::TempFolder folder;
};

TEST_F(WebRequestTest, FileAddressesReturnTheFileBytes) {
    std::string archive("PK\x03\x04", 4);
    archive += std::string("\0\x01\xff model", 9);
    for (int i = 0; i < 200000; ++i) archive += char(i * 7);
    struct Case {
        std::string name;
        std::function<std::string(const fs::path&)> address;
    };
    const Case cases[] = {
        {"model.zip", [](const fs::path& p) { return fileUrl(p); }},
        {"model 100% baru.zip", [](const fs::path& p) { return fileUrl(p); }},
        {"m.zip", [](const fs::path& p) { return "file://localhost" + p.generic_string(); }},
        {"n.zip", [](const fs::path& p) { return "FILE://" + p.generic_string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = c.address(folder.write(c.name, archive));
        WebRequest request = WebRequest::get(url);
        ASSERT_TRUE(waitDone(request));
        EXPECT_TRUE(request.succeeded()) << request.error();
        EXPECT_EQ(request.error(), "");
        EXPECT_EQ(text(request.bytes()), archive);
        EXPECT_EQ(request.bytesReceived(), archive.size());
        EXPECT_EQ(request.httpStatus(), 0);
    }
}

TEST_F(WebRequestTest, FileUrlEncodesEverythingButPlainCharacters) {
    EXPECT_EQ(fileUrl("/a b/m%1.zip"), "file:///a%20b/m%251.zip");
    EXPECT_EQ(fileUrl("/aset/model-id_0.1~x.zip"), "file:///aset/model-id_0.1~x.zip");
}

TEST_F(WebRequestTest, HttpReturnsTheBodyAndStatus) {
    std::string body;
    for (int i = 0; i < 300000; ++i) body += char('a' + i % 26);
    LoopbackServer server(LoopbackServer::Mode::Answer, httpResponse(200, "OK", body));
    WebRequest request = WebRequest::get(server.url("/aset/model.zip"));
    ASSERT_TRUE(waitDone(request));
    EXPECT_TRUE(request.succeeded()) << request.error();
    EXPECT_EQ(request.httpStatus(), 200);
    EXPECT_EQ(text(request.bytes()), body);
}

TEST_F(WebRequestTest, AFailedFetchSaysWhy) {
    folder.write("secret.txt", "isi rahasia");
    fs::create_directories(folder / "folder");
    const std::string missing = fileUrl(folder / "model.zip");
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/x";

    LoopbackServer notFound(LoopbackServer::Mode::Answer,
                            httpResponse(404, "Not Found", "tidak ada"));
    LoopbackServer redirect(
        LoopbackServer::Mode::Answer,
        httpResponse(302, "Found", "", "Location: " + fileUrl(folder / "secret.txt") + "\r\n"));

    struct Case {
        std::string url;
        std::string why;       // the error is "<shown url>: <why...>"
        std::string shownUrl;  // what the message shows of the address
        long status = 0;
    };
    const Case cases[] = {
        {missing, "no such file", missing},
        {fileUrl(folder / "folder"), "is a folder", fileUrl(folder / "folder")},
        {"file://server/aset/model.zip", "only files on this machine",
         "file://server/aset/model.zip"},
        {"file:///aset/model%2.zip", "broken %-escape", "file:///aset/model%2.zip"},
        {"ftp://127.0.0.1/model.zip", "not an address", "ftp://127.0.0.1/model.zip"},
        {"model.zip", "not an address", "model.zip"},
        {refused, "connection refused", refused},
        {notFound.url("/x"), "HTTP status 404", notFound.url("/x"), 404},
        {redirect.url("/x"), "not supported", redirect.url("/x"), 302},
        {"http://mirna:sandi@127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/x",
         "connection refused", "http://127.0.0.1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        WebRequest request = WebRequest::get(c.url, {.connectSeconds = 5, .totalSeconds = 10});
        ASSERT_TRUE(waitDone(request));
        EXPECT_FALSE(request.succeeded());
        EXPECT_EQ(request.error().rfind(c.shownUrl, 0), 0u) << request.error();
        EXPECT_NE(request.error().find(c.why), std::string::npos) << request.error();
        EXPECT_EQ(request.error().find("sandi"), std::string::npos) << request.error();
        EXPECT_EQ(request.httpStatus(), c.status);
        EXPECT_EQ(text(request.bytes()).find("rahasia"), std::string::npos);
    }
}

// A game component that fetches in a routine, a frame at a time, as the model unpacking does.
class Fetcher : public Component {
public:
    std::string url;
    WebRequestLimits limits;
    std::optional<WebRequest> request;
    std::int64_t framesWaited = 0;
    bool finished = false;

    void onStart() override { startRoutine("fetch", fetch()); }

    Routine fetch() {
        request.emplace(WebRequest::get(url, limits));
        while (!request->isDone()) {
            ++framesWaited;
            co_await nextFrame();
        }
        finished = true;
    }
};

TEST_F(WebRequestTest, ABlackHoleTimesOutWhileFramesKeepRunning) {
    LoopbackServer blackHole(LoopbackServer::Mode::Hold);
    World world({.assetFolder = folder.root()});
    Fetcher& fetcher = world.create("fetcher").add<Fetcher>();
    fetcher.url = blackHole.url("/aset/model.zip");
    fetcher.limits = {.connectSeconds = 0.2f, .totalSeconds = 0.3f};

    std::int64_t frames = 0;
    while (!fetcher.finished && frames < 20000) {
        world.runFrame(1.0f / 60);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(fetcher.finished);
    // 0.3 s of one-millisecond frames: a frame that waited for the answer would leave only a few.
    EXPECT_GT(fetcher.framesWaited, 30);
    EXPECT_FALSE(fetcher.request->succeeded());
    EXPECT_EQ(fetcher.request->error(), fetcher.url + ": timed out after 0.3 s");
}

TEST_F(WebRequestTest, CancellingOrDroppingARequestHangsUp) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
        LoopbackServer blackHole(LoopbackServer::Mode::Hold);
        std::optional<WebRequest> request = WebRequest::get(blackHole.url("/x"));
        ASSERT_TRUE(blackHole.waitForClient());
        EXPECT_FALSE(request->isDone());
        if (destroy) {
            request.reset();
        } else {
            request->cancel();
            EXPECT_TRUE(request->isDone());
            EXPECT_FALSE(request->succeeded());
            EXPECT_EQ(request->error(), blackHole.url("/x") + ": cancelled");
        }
        EXPECT_TRUE(blackHole.waitForHangUp());
    }
}

TEST_F(WebRequestTest, AMovedRequestKeepsFetching) {
    const std::string url = fileUrl(folder.write("a.txt", "isi"));
    WebRequest first = WebRequest::get(url);
    WebRequest moved = std::move(first);
    ASSERT_TRUE(waitDone(moved));
    EXPECT_TRUE(moved.succeeded());
    EXPECT_EQ(text(moved.bytes()), "isi");

    LoopbackServer blackHole(LoopbackServer::Mode::Hold);
    WebRequest replaced = WebRequest::get(blackHole.url("/x"));
    ASSERT_TRUE(blackHole.waitForClient());
    replaced = WebRequest::get(url);  // the held transfer is cancelled, the new one runs
    EXPECT_TRUE(blackHole.waitForHangUp());
    ASSERT_TRUE(waitDone(replaced));
    EXPECT_EQ(text(replaced.bytes()), "isi");
}

}  // namespace
}  // namespace samerti::test
