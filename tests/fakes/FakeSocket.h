// Fake of the socket concern: an in-memory peer that serves scripted bytes, for
// the fuzz targets and the corpus replay of the POP3 client. Connect, Send and
// Receive never wait.
#pragma once

#include "framework/Socket.h"

#include <cstddef>
#include <string>
#include <vector>

namespace fake {

struct SocketState {
    // What the server sends, in order; each segment is what one system receive
    // can deliver at most (a receive asking for less leaves the rest for the next).
    std::vector<std::string> segments;
    // After the last segment: every receive fails (-1, as at the deadline or after
    // a reset) instead of reporting an orderly close (0).
    bool endsInError = false;
    bool createFails = false;
    bool connectFails = false;
    // Why a failing Connect failed (GetConnectFailure); None leaves the client's
    // text without its second line.
    afx::ConnectFailure connectFailure = afx::ConnectFailure::None;

    // Every byte the client sent, over every connection.
    std::string sent;
    int creates = 0;
    int closes = 0;
    int receives = 0;
    // Where the client's receive area lies: a receive outside it aborts the
    // process, as a sanitizer would for an overflow it cannot see (the area is a
    // member array, with no red zone before the next member). Null: not checked.
    const void* area = nullptr;
    std::size_t areaSize = 0;

    // Position of the next byte to deliver.
    std::size_t segment = 0;
    std::size_t offset = 0;
};

SocketState& Socket();
// No peer bytes, no failures, nothing sent; the connection starts at its beginning.
void ResetSocket();

} // namespace fake
