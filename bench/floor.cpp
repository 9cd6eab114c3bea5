// The floor: the bytes of one check (greeting, USER, PASS, STAT, QUIT) with bare
// POSIX socket calls and no client logic; each reply is read until its LF.
//   floor HOST PORT USER PASSWORD    HOST is a dotted IPv4 address
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Reply(int fd, char* buffer, std::size_t size) {
    for (std::size_t have = 0; have < size;) {
        const ssize_t n = recv(fd, buffer + have, size - have, 0);
        if (n <= 0)
            return false;
        if (std::memchr(buffer + have, '\n', static_cast<std::size_t>(n)))
            return true;
        have += static_cast<std::size_t>(n);
    }
    return false;
}

bool Command(int fd, const std::string& line, char* buffer, std::size_t size) {
    return send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size()) &&
           Reply(fd, buffer, size);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[2])));
    inet_aton(argv[1], &peer.sin_addr);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    char buffer[1024];
    const bool ok = fd >= 0 &&
                    connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0 &&
                    Reply(fd, buffer, sizeof buffer) &&
                    Command(fd, std::string("USER ") + argv[3] + "\r\n", buffer, sizeof buffer) &&
                    Command(fd, std::string("PASS ") + argv[4] + "\r\n", buffer, sizeof buffer) &&
                    Command(fd, "STAT\r\n", buffer, sizeof buffer) &&
                    Command(fd, "QUIT\r\n", buffer, sizeof buffer);
    if (fd >= 0)
        close(fd);
    return ok ? 0 : 1;
}
