// One check as the running program makes it (app/MailboxCheck: STAT, and UIDL and TOP
// where the mailbox changed), against the record that the check before it left in
// the user's cache ($XDG_CACHE_HOME): a second run finds nothing new.
//   check_as_program SERVER USER PASSWORD   prints "COUNT NEW"; exit 0 when a count was read
#include "app/MailboxCheck.h"
#include "mailcheck/Pop3Client.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: check_as_program SERVER USER PASSWORD\n");
        return 2;
    }
    mailcheck::CPop3Client client;
    client.SetServer(argv[1], mailcheck::CPop3Client::kPop3Port);
    client.SetCredentials(argv[2], argv[3]);
    app::MailboxCheck check;
    check.bLoadRecord = true;
    check.bShowSenders = afx::TRUE;
    const app::CheckResult result = check.Run(client);
    if (result.nCount < 0) {
        std::fprintf(stderr, "%s\n", result.strError.GetString());
        return 1;
    }
    std::printf("%d %d\n", result.nCount, result.nNew);
    return 0;
}
