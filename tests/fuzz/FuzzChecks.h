// The checks behind the fuzz targets, shared by the libFuzzer programs (clang's
// fuzz build) and the corpus replay test (every build). Each check runs one input
// and throws Failure when the code under test gives a wrong result; a crash or a
// sanitizer report ends the process by itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace fuzz {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The POP3 client through two whole checks (Connect, GetError after a failure,
// Stat, Quit), each on a fresh connection to a server that sends the input's bytes.
// Input: byte 0 holds flags (bit 0: after the last byte every receive fails
// instead of seeing an orderly close; bit 1: the connection attempt fails); byte 1
// caps the size of the pieces in which the bytes arrive (0: as much as a receive
// asks for); the rest is what the server sends. Every result is compared with a
// line-by-line reading of the same bytes.
void CheckPop3Replies(const std::uint8_t* data, std::size_t size);

// The minutes field's reading as a whole number, compared with a reading by
// trimming and matching, and read back from its own decimal form.
void CheckWholeNumber(const std::uint8_t* data, std::size_t size);

// The header reader on a header block of any bytes: its sender and subject shown
// safely (MailHeaderCheck.cpp says what that means).
void CheckMailHeader(const std::uint8_t* data, std::size_t size);

} // namespace fuzz
