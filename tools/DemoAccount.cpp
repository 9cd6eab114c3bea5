// mobrik-demo-account SERVER USER MINUTES: stores an account in Mobrik's settings
// as the program's Exit does (the password, read from standard input, protected
// for the current user), for the local demo of tools/run.sh. Exit status 0 when
// the stored values read back as given, 1 when the password could not be
// protected (no keyring), 2 on wrong arguments.
#include "framework/App.h"
#include "settings/SettingsStore.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

using namespace afx;

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: mobrik-demo-account SERVER USER MINUTES <PASSWORD\n", stderr);
        return 2;
    }
    std::string password;
    std::getline(std::cin, password);
    // The program's own application name, whatever this helper's file is called.
    afx::CWinApp app("mobrik");
    app.SetRegistryKey(settings::kRegistryKey);
    const settings::Record record{argv[1], argv[2], password.c_str(), std::atoi(argv[3]), TRUE};
    settings::SaveRecord(&app, record);
    const settings::Record stored = settings::LoadRecord(&app);
    if (!(stored.strPassword == record.strPassword)) {
        std::fputs("mobrik-demo-account: the password could not be stored protected\n", stderr);
        return 1;
    }
    return 0;
}
