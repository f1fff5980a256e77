#include "engine/app/WholeFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>   // open
#include <unistd.h>  // read, write, fsync, close, unlink

namespace samerti {

namespace {

namespace fs = std::filesystem;

std::string errnoText(int code) { return std::error_code(code, std::system_category()).message(); }

// Closes a descriptor on every path out of a function.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    // Closes now, for callers that must know whether the close succeeded. Returns errno or 0.
    int close() {
        int result = ::close(fd_) == 0 ? 0 : errno;
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Returns errno or 0.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        bytes.remove_prefix(std::size_t(n));
    }
    return 0;
}

}  // namespace

Result<std::optional<std::string>> readWholeFile(const fs::path& file) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid() && (errno == ENOENT || errno == ENOTDIR)) return std::optional<std::string>{};
    if (!fd.valid()) return fail(errnoText(errno));
    std::string bytes;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errnoText(errno));
        if (n == 0) break;
        bytes.append(buffer, std::size_t(n));
    }
    return std::optional<std::string>(std::move(bytes));
}

Result<void> replaceWholeFile(const fs::path& file, std::string_view bytes) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    fs::path temp = file;
    temp += ".tmp";

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("creating its folder: " + ec.message());
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) return fail("creating " + temp.filename().string() + ": " + errnoText(errno));
    int error = writeAll(fd.get(), bytes);
    if (!error && ::fsync(fd.get()) != 0) error = errno;
    int closeError = fd.close();
    if (!error) error = closeError;
    if (!error && ::rename(temp.c_str(), file.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temp.c_str());
        return fail("writing " + temp.filename().string() + ": " + errnoText(error));
    }
    // The rename is durable only once the folder is flushed too. Some file systems refuse to
    // flush a folder; the new file is in place either way, so that is not a failure.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return ok();
}

}  // namespace samerti
