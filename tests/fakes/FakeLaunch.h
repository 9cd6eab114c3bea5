// Recording fake of the launch concern: nothing is started; each request is kept.
#pragma once

#include "framework/Launch.h"

#include <string>
#include <vector>

namespace fake {

struct LaunchRequest {
    std::string what;  // the function: OpenWebAddress, RunCommandLine, StartDefaultMailProgram
    std::string text;  // the address or command line; empty for the mail program
    std::string token; // the activation token passed along
};

struct LaunchState {
    afx::BOOL hasDefaultMailProgram = 1;
    afx::BOOL result = 1; // what a start answers
    std::vector<LaunchRequest> requests;
};

LaunchState& Launch();
void ResetLaunch();

} // namespace fake
