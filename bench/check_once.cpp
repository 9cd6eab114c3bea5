// One check as a whole process, as the program makes it: Connect, Stat, Quit with
// CPop3Client on a worker thread (the program's framework/Worker), the main thread
// waiting for it.
//   check_once HOST PORT USER PASSWORD    prints the count; exit 0 when one was read
#include "framework/Worker.h"
#include "mailcheck/Pop3Client.h"

#include <cstdio>
#include <cstdlib>

using namespace afx;

// The worker's word goes to a window; a bench has none, so nothing is posted.
void afx::detail::PrepareWorkerPosting() {}
BOOL afx::PostMessageFromAnyThread(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: check_once HOST PORT USER PASSWORD\n");
        return 2;
    }
    mailcheck::CPop3Client client;
    client.SetServer(argv[1], std::atoi(argv[2]));
    client.SetCredentials(argv[3], argv[4]);
    BOOL connected = FALSE;
    int count = -1;
    CWorkerThread worker;
    const BOOL started = worker.Start(
        [&] {
            connected = client.Connect();
            count = client.Stat();
            client.Quit();
        },
        nullptr, 0);
    if (!started || !worker.Join(60000))
        return 1;
    if (!connected) {
        std::fprintf(stderr, "%s\n", client.GetError().GetString());
        return 1;
    }
    std::printf("%d\n", count);
    return count < 0 ? 1 : 0;
}
