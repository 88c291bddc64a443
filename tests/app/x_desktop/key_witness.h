// A small window that hears the keys a person at the display presses.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct _XDisplay;

namespace x_input {

// A small window of its own that holds the keyboard and keeps the server's stamp of
// each key event it is sent: what a program on the display sees of XPerson's keys.
class KeyWitness {
public:
    struct key_event_t {
        unsigned long time;  // the server's, in ms
        bool press;
    };
    KeyWitness() = default;
    ~KeyWitness();
    KeyWitness(const KeyWitness&) = delete;
    KeyWitness& operator=(const KeyWitness&) = delete;
    // Shows the window on the display (":91") and gives it the keyboard; false when it cannot.
    bool Start(const std::string& display);
    // The key events heard so far, oldest first, once `count` have come or after `limit_ms`.
    std::vector<key_event_t> Events(size_t count, int limit_ms);

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    std::vector<key_event_t> heard_;
};

}  // namespace x_input
