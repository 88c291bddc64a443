// Script windows: a framed list of text entries with a cursor, scrolling and an
// owner callback answering numbered events. All windows form one list; the active
// one takes the keys. This is the windows' core: the list, entries, the cursor rule,
// scrolling, activation, the frame layout file and the per-frame key handling; the
// drawing of frames and the pointer come with the script windows' drawing.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quenlow::scenario {

struct CMenuEntry {
    uint32_t flags = 0;  // 8 disabled, 0x10 not chosen by Return, 2 no highlight, 4 the owner's
    std::string text;
    int32_t value = -1;
    std::string help;
    int32_t height = 0;
};

// The frame layout file "mainFrame.dat": sixteen little-endian ints, used only when
// the file is exactly 64 bytes long; otherwise every value is 0.
std::array<int32_t, 16> ParseFrameLayout(const std::string& bytes);

class ScriptWindow {
public:
    using callback_t = int32_t (*)(ScriptWindow* window, int32_t code, intptr_t parameter, void* user);

    static constexpr uint32_t kInactive = 2, kHidden = 4, kFreeScroll = 8, kWrap = 0x40, kModal = 0x80,
                              kKeyMoved = 0x400, kSuppressed = 0x8000;
    static constexpr uint32_t kEntryDisabled = 8, kEntryNoReturn = 0x10;

    ScriptWindow();
    ~ScriptWindow();
    ScriptWindow(const ScriptWindow&) = delete;
    ScriptWindow& operator=(const ScriptWindow&) = delete;

    // Stores the request and sends code 0; false (the caller destroys the window) when
    // the owner refuses it.
    bool Open(int32_t item_height, int32_t visible_height, callback_t callback, void* user, uint32_t flags);
    int32_t AddEntry(const CMenuEntry& entry);
    int32_t CallCallback(int32_t code, intptr_t parameter);
    void MoveCursor(int32_t delta);
    void Activate();
    void Deactivate();

    uint32_t flags = 0;
    int32_t cursor = 0;
    int32_t scroll = 0;
    int32_t item_height = 30;
    int32_t visible_height = 0x7FFFFFFF;  // the requested height; the content's when not set
    int32_t content_height = 0;
    std::vector<CMenuEntry> entries;

    // The window list (creation order), the active window, and the per-frame keys.
    static std::vector<ScriptWindow*>& All();
    static ScriptWindow* Active();
    // Keys of the frame, as DirectInput states; `step` counts the key repeat.
    static void UpdateAll(double step);
    // Forgets the key hold and repeat (tests, teardown).
    static void ResetInput();

private:
    void ScrollToCursor();
    int32_t VisibleHeight() const;

    callback_t callback_ = nullptr;
    void* user_ = nullptr;
};

// True when every script window is hidden or none exists.
bool AreAllScriptWindowsHidden();

}  // namespace quenlow::scenario
