// A font of one control's own, as the launcher page's resolution box has (a fixed
// pitch face, so that the sizes stand in columns).
//
// A holder gives its font to one control at a time: applying it again, or
// releasing it, takes the font back from the control it had. The page must outlive
// the holder's hold (release it when the page goes). Main thread only.
#pragma once

#include <cstdint>

struct FontDesc;

namespace platform::window {
class DialogPage;
}

namespace quenlow::app {

class ControlFont {
public:
    ControlFont() = default;
    ControlFont(const ControlFont&) = delete;
    ControlFont& operator=(const ControlFont&) = delete;
    ~ControlFont() { Release(); }

    // Gives the control the description's face at `size` (12 is the page's own text
    // size) times the screen's DPI scale. 0 when the page lacks the control or no
    // face can be found (the control keeps the page's font), else 1.
    int Apply(platform::window::DialogPage* page, int control, const FontDesc& desc, int32_t size);
    void Release();

private:
    platform::window::DialogPage* page_ = nullptr;
    int control_ = 0;
};

}  // namespace quenlow::app
