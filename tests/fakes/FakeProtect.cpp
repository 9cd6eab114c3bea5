/*
 * Imitates protection bound to a user and a value name, with a readable header in front of
 * inverted bytes. Protect and Unprotect build the header the same way, so a block opens only when
 * user and name match those it was made with. Switches in the shared state force failures.
 */
#include "tests/fakes/FakeProtect.h"

#include "tests/fakes/EventLog.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace fake {

ProtectState& Protection() {
    static ProtectState state;
    return state;
}

void ResetProtect() {
    Protection() = ProtectState{};
}

const ResetWithAll kResetProtect(&ResetProtect);

namespace {

// A block: this tag, the user's name, a zero byte, the value's name, a zero byte,
// then the bytes each turned inside out, so that no byte of the clear text shows
// in the block.
constexpr std::string_view kTag = "FAKEPROTECT:";

std::vector<afx::BYTE> Header(const char* name) {
    const std::string_view value(name ? name : "");
    std::vector<afx::BYTE> header(kTag.begin(), kTag.end());
    header.insert(header.end(), Protection().user.begin(), Protection().user.end());
    // The zero byte keeps the parts apart: user "ab" with name "c" differs from "a" with "bc".
    // User "u" and name "n" give 16 bytes: 12 for the tag, then two letters and two zeros.
    header.push_back(0);
    header.insert(header.end(), value.begin(), value.end());
    header.push_back(0);
    return header;
}

afx::BYTE Flip(afx::BYTE byte) {
    // Inverting twice gives the byte back (0x41, 0xBE, 0x41), so the same function serves both
    // directions.
    return static_cast<afx::BYTE>(~byte);
}

} // namespace

} // namespace fake

namespace afx {

std::optional<std::vector<BYTE>> Protect(const std::vector<BYTE>& bytes, LPCTSTR lpszName) {
    fake::Record("Protect", {static_cast<long long>(bytes.size())}, {},
                 fake::Protection().protectFails,
                 "Protect(" + std::to_string(bytes.size()) + " bytes)" +
                     (fake::Protection().protectFails ? " failed" : ""));
    if (fake::Protection().protectFails)
        return std::nullopt;
    std::vector<BYTE> block = fake::Header(lpszName);
    std::transform(bytes.begin(), bytes.end(), std::back_inserter(block), fake::Flip);
    return block;
}

std::optional<std::vector<BYTE>> Unprotect(const std::vector<BYTE>& block, LPCTSTR lpszName) {
    return Unprotect(block, lpszName, TRUE, nullptr);
}

std::optional<std::vector<BYTE>> Unprotect(const std::vector<BYTE>& block, LPCTSTR lpszName,
                                           BOOL bMayAsk, UnprotectFailure* pFailure) {
    // The temporary failure is decided before the block is looked at, so even a block that could
    // never open reports ForNow.
    if (fake::Protection().unprotectFailsForNow) {
        fake::Record("Unprotect", {bMayAsk}, {"for now"}, true,
                     bMayAsk ? "Unprotect asking failed for now" : "Unprotect failed for now");
        if (pFailure)
            *pFailure = UnprotectFailure::ForNow;
        return std::nullopt;
    }
    const std::vector<BYTE> header = fake::Header(lpszName);
    // The size check must come first, as std::equal would read past the end of a shorter block. A
    // block of just the header opens as an empty vector, which is not a failure.
    const bool opens = !fake::Protection().unprotectFails && block.size() >= header.size() &&
                       std::equal(header.begin(), header.end(), block.begin());
    fake::Record("Unprotect", {bMayAsk}, {}, !opens,
                 std::string(bMayAsk ? "Unprotect asking" : "Unprotect") +
                     (opens ? "" : " failed"));
    if (pFailure)
        *pFailure = opens ? UnprotectFailure::None : UnprotectFailure::ForGood;
    if (!opens)
        return std::nullopt;
    std::vector<BYTE> bytes;
    std::transform(block.begin() + static_cast<std::ptrdiff_t>(header.size()), block.end(),
                   std::back_inserter(bytes), fake::Flip);
    return bytes;
}

} // namespace afx
