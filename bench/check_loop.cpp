// Whole checks inside one process, as the running program makes them: Connect, Stat
// and Quit with one CPop3Client, COUNT times after one check that is not counted.
//   check_loop SERVER USER PASSWORD COUNT
// SERVER as the form's field takes it (pop3s://127.0.0.1:PORT for TLS). Prints the
// CPU time (all threads) and the wall time per check in milliseconds.
#include "mailcheck/Pop3Client.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool Check(mailcheck::CPop3Client& client) {
    if (!client.Connect()) {
        std::fprintf(stderr, "%s\n", client.GetError().GetString());
        return false;
    }
    const int count = client.Stat();
    client.Quit();
    return count >= 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: check_loop SERVER USER PASSWORD COUNT\n");
        return 2;
    }
    const int checks = std::atoi(argv[4]);
    mailcheck::CPop3Client client;
    client.SetServer(argv[1], 110);
    client.SetCredentials(argv[2], argv[3]);
    if (checks < 1 || !Check(client))
        return 1;
    const double cpu = CpuMs();
    const auto wall = std::chrono::steady_clock::now();
    for (int i = 0; i < checks; ++i)
        if (!Check(client))
            return 1;
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - wall;
    std::printf("cpu_ms_per_check %.3f wall_ms_per_check %.3f\n", (CpuMs() - cpu) / checks,
                elapsed.count() / checks);
    return 0;
}
