// CSocket's step deadline against a server that never pauses.
#include "framework/Socket.h"

#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace pop3test;

namespace {

// A reader slower than the server always finds bytes waiting, so none of its
// receives would block: the deadline must end the step all the same.
TEST(Socket, ReceiveEndsAtTheDeadlineWhileBytesKeepComing) {
    constexpr int kStepMs = 300;
    constexpr int kStreamMs = 4000;
    ScriptedServer server({Stream(std::string(64 * 1024, '+'), kStreamMs), Silence()});
    ASSERT_TRUE(afx::AfxSocketInit());
    afx::CSocket socket;
    socket.SetTimeout(kStepMs);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.1", static_cast<afx::UINT>(server.Port())));
    socket.StartDeadline();
    const auto start = std::chrono::steady_clock::now();
    long long received = 0;
    int n = 0;
    char buffer[4096];
    while ((n = socket.Receive(buffer, sizeof buffer)) > 0) {
        received += n;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    EXPECT_EQ(n, afx::SOCKET_ERROR);
    EXPECT_GT(received, 0);
    EXPECT_GE(elapsed, kStepMs - 50);
    EXPECT_LT(elapsed, kStepMs + 500);
    socket.Close();
}

} // namespace
