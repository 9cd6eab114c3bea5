// The floor of a check over TLS: the same bytes as check_loop with bare OpenSSL
// calls, one SSL_CTX with the system's roots read once, and the checks the program
// makes (TLS 1.2 or later, the chain, the host name); COUNT checks after one that is
// not counted.
//   tls_floor HOST PORT USER PASSWORD COUNT    HOST a dotted IPv4 address, checked
//                                              as the certificate's IP address
// Prints the CPU time and the wall time per check in milliseconds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool Reply(SSL* ssl) {
    char buffer[1024];
    for (int have = 0; have < static_cast<int>(sizeof buffer);) {
        const int n = SSL_read(ssl, buffer + have, static_cast<int>(sizeof buffer) - have);
        if (n <= 0)
            return false;
        if (std::memchr(buffer + have, '\n', static_cast<std::size_t>(n)))
            return true;
        have += n;
    }
    return false;
}

bool Command(SSL* ssl, const std::string& line) {
    return SSL_write(ssl, line.data(), static_cast<int>(line.size())) ==
               static_cast<int>(line.size()) &&
           Reply(ssl);
}

bool Check(SSL_CTX* context, const sockaddr_in& peer, const char* host, const char* user,
           const char* password) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    SSL* ssl = nullptr;
    bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0 &&
              (ssl = SSL_new(context)) != nullptr &&
              X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host) == 1 &&
              SSL_set_fd(ssl, fd) == 1 && SSL_connect(ssl) == 1 &&
              SSL_get_verify_result(ssl) == X509_V_OK && Reply(ssl) &&
              Command(ssl, std::string("USER ") + user + "\r\n") &&
              Command(ssl, std::string("PASS ") + password + "\r\n") && Command(ssl, "STAT\r\n") &&
              Command(ssl, "QUIT\r\n");
    if (ssl) {
        if (ok)
            SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    close(fd);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6)
        return 2;
    const int checks = std::atoi(argv[5]);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[2])));
    inet_aton(argv[1], &peer.sin_addr);
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context || !SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) ||
        !SSL_CTX_set_default_verify_paths(context))
        return 1;
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    if (checks < 1 || !Check(context, peer, argv[1], argv[3], argv[4]))
        return 1;
    const double cpu = CpuMs();
    const auto wall = std::chrono::steady_clock::now();
    for (int i = 0; i < checks; ++i)
        if (!Check(context, peer, argv[1], argv[3], argv[4]))
            return 1;
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - wall;
    std::printf("cpu_ms_per_check %.3f wall_ms_per_check %.3f\n", (CpuMs() - cpu) / checks,
                elapsed.count() / checks);
    SSL_CTX_free(context);
    return 0;
}
