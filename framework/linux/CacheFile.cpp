#include "framework/CacheFile.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace afx {

namespace {

// The cache home: a relative XDG_CACHE_HOME is invalid and ignored, as the XDG base
// directory rules say. Empty when there is no home either.
std::string CacheHome() {
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome && cacheHome[0] == '/')
        return cacheHome;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    return std::string(home) + "/.cache";
}

// The program's folder in the cache home, made (for the user alone) when missing.
std::string CacheFolder(LPCTSTR folder, bool create) {
    const std::string home = CacheHome();
    if (home.empty() || !folder || !*folder)
        return {};
    const std::string path = home + "/" + folder;
    if (create) {
        // The cache home's own parents are the user's to have made.
        if (::mkdir(home.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
    }
    return path;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

BOOL ReadCacheFile(LPCTSTR folder, LPCTSTR name, std::string& contents, std::size_t nMaxBytes) {
    contents.clear();
    const std::string dir = CacheFolder(folder, false);
    if (dir.empty() || !name)
        return FALSE;
    const int fd =
        ::open((dir + "/" + name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return FALSE;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<unsigned long long>(info.st_size) <= nMaxBytes;
    if (ok) {
        contents.resize(static_cast<std::size_t>(info.st_size));
        std::size_t have = 0;
        while (ok && have < contents.size()) {
            const ssize_t got = ::read(fd, contents.data() + have, contents.size() - have);
            if (got < 0 && errno == EINTR)
                continue;
            ok = got > 0;
            if (ok)
                have += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    if (!ok)
        contents.clear();
    return ok ? TRUE : FALSE;
}

BOOL WriteCacheFile(LPCTSTR folder, LPCTSTR name, std::string_view contents) {
    const std::string dir = CacheFolder(folder, true);
    if (dir.empty() || !name || !*name)
        return FALSE;
    // One temporary name per write, so that two writers never share one.
    static std::atomic<unsigned> writes{0};
    const std::string target = dir + "/" + name;
    const std::string temporary =
        target + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(writes.fetch_add(1));
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return FALSE;
    const bool written = WriteAll(fd, contents) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // rename replaces whatever has the name, a link too, and follows none.
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return FALSE;
    }
    // The rename itself lasts once the folder is on disk.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return TRUE;
}

} // namespace afx
