// The X errors of the connections the stand-in desktop's players make. Each connects
// through OpenWatched: an error met on it fails the running test, unless it comes
// inside an expected_errors_t scope that names it (a player asking about windows that
// other programs may destroy at any time meets their errors as part of that race: the
// scope counts them). Errors of every other connection (the game's window layer in the
// test program) go to the handler that was in force before, as if the players' were
// not there.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

struct _XDisplay;

namespace x_input {

// ---- connections -------------------------------------------------------------------------------
// Connects to the display (":91") with its errors watched; `whose` names the player in
// a report ("the person"). Null when it cannot connect.
_XDisplay* OpenWatched(const std::string& display, const std::string& whose);
// Syncs (the errors of its requests are still reported), stops watching and closes.
// Null is passed over.
void CloseWatched(_XDisplay* display);

// ---- expected errors ---------------------------------------------------------------------------
// While it lives, the errors of the listed codes on its display are counted instead of
// failing the test; other codes still fail it. Scopes nest (the innermost that expects
// a code counts it) and live on the thread that uses their display.
class expected_errors_t {
public:
    // A window gone between being found and being asked about: BadWindow, BadDrawable,
    // and BadMatch (a window unmapped meanwhile cannot take the keyboard).
    explicit expected_errors_t(_XDisplay* display);
    expected_errors_t(_XDisplay* display, std::initializer_list<int> codes);
    ~expected_errors_t();
    expected_errors_t(const expected_errors_t&) = delete;
    expected_errors_t& operator=(const expected_errors_t&) = delete;
    // Syncs and answers the errors counted since the scope began.
    int Errors();

private:
    friend struct expected_access_t;
    _XDisplay* display_;
    std::vector<int> codes_;
    int errors_ = 0;
};

}  // namespace x_input
