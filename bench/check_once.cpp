// One check as a whole process: Connect, Stat, Quit with CPop3Client.
//   check_once HOST PORT USER PASSWORD    prints the count; exit 0 when one was read
#include "mailcheck/Pop3Client.h"

#include <cstdio>
#include <cstdlib>

using namespace afx;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: check_once HOST PORT USER PASSWORD\n");
        return 2;
    }
    CPop3Client client;
    client.SetServer(argv[1], std::atoi(argv[2]));
    client.SetCredentials(argv[3], argv[4]);
    if (!client.Connect()) {
        std::fprintf(stderr, "%s\n", client.GetError().GetString());
        return 1;
    }
    const int count = client.Stat();
    client.Quit();
    std::printf("%d\n", count);
    return count < 0 ? 1 : 0;
}
