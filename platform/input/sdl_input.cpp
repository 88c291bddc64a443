/*
 * Turns SDL's keyboard, joystick, game controller and mouse readings into the device records of
 * the input interface. The system object holds SDL's controller subsystem between start and stop;
 * it hands keyboards and joysticks over to the caller, but keeps the gamepad handles itself and
 * opens them when a port is asked for. A keyboard or joystick gives readings only while acquired,
 * and a joystick's values are as fresh as the last SDL update, which poll runs. A joystick may
 * outlive stop, so it checks that the joystick subsystem is up before it hands its pointer to SDL.
 * The conversion functions keep no state.
 */
#include "platform/input/sdl_input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/input/key_codes.h"
#include "platform/input/sdl_events.h"

namespace platform::input {

namespace {

// These limits bound the indexes into joy_state_t and ranges_. get_state lists exactly eight axis
// targets, so a larger kMaxAxes needs more entries there, or the rest of its pointer list would be
// null.
constexpr int kMaxAxes = 8;
constexpr int kMaxPovs = 4;
constexpr int kMaxButtons = 128;
constexpr uint32_t kCapsSize = 44;
// Subtype of a standard keyboard and of a standard game controller.
constexpr uint32_t kKeyboardSubtype = 4;
constexpr uint32_t kStandardSubtype = 2;
// The range an axis has until the game sets one.
constexpr int32_t kDefaultAxisMin = 0;
constexpr int32_t kDefaultAxisMax = 65535;

bool joystick_subsystem_up() {
    return SDL_WasInit(SDL_INIT_JOYSTICK) != 0;
}

guid_t guid_of(const SDL_JoystickGUID& sdl) {
    guid_t g;
    static_assert(sizeof(sdl.data) == 16);
    std::memcpy(g.bytes.data(), sdl.data, 16);
    return g;
}

// The subtype sits above the low byte: 2 << 8 sets 0x200 beside the kind.
uint32_t dev_type_of(int device_index) {
    const uint32_t kind = SDL_IsGameController(device_index) ? kDevTypeGamepad : kDevTypeJoystick;
    return kind | (kStandardSubtype << 8);
}

device_instance_t instance_of(int device_index) {
    device_instance_t info;
    info.instance = guid_of(SDL_JoystickGetDeviceGUID(device_index));
    info.product = info.instance;
    info.dev_type = dev_type_of(device_index);
    const char* name = SDL_JoystickNameForIndex(device_index);
    // SDL returns null for a device it has no name for, and a std::string must not be built from
    // null.
    info.instance_name = name ? name : "";
    info.product_name = info.instance_name;
    // This is a place in SDL's current list, which can shift as devices come and go;
    // create_joystick therefore searches by GUID.
    info.joystick_id = static_cast<uint32_t>(device_index);
    return info;
}

// ---- keyboard ------------------------------------------------------------------------------

// The keys SDL holds at the read, and those that went down since the last read
// (sdl_events.h): a quick tap between two frames is not lost. Nor is a second press of
// a key between two reads (two taps, or a release and a press of a held key): the
// press is owed, and the key reads up once and then down again at the next reads, so
// that each press is a press of its own to whoever reads the keys, at any frame rate.
class sdl_keyboard_t final : public keyboard_i {
public:
    // Presses noted before this point are taken and dropped, and the owed and shown tables
    // cleared, so that keys typed while the device was released don't turn up in the first read.
    uint32_t acquire() override {
        if (acquired_) return kNoEffect;
        acquired_ = true;
        TakeNotedKeyPresses();
        owed_.fill(0);
        shown_.fill(false);
        return kOk;
    }
    uint32_t unacquire() override {
        if (!acquired_) return kNoEffect;
        acquired_ = false;
        return kOk;
    }
    uint32_t poll() override { return acquired_ ? kOk : kNotAcquired; }
    uint32_t get_caps(device_caps_t* caps) override {
        *caps = device_caps_t{};
        caps->size = kCapsSize;
        caps->flags = kCapsAttached;
        caps->dev_type = kDevTypeKeyboard | (kKeyboardSubtype << 8);
        caps->buttons = 128;
        return kOk;
    }
    // Merges the keys held now with the presses noted since the last read. Two quick taps make
    // owed_ 2: the first read shows the key down and leaves 1, the second shows it up, the third
    // shows it down and leaves 0, and the fourth shows it up unless it is held.
    uint32_t get_state(std::array<uint8_t, 256>* keys) override {
        keys->fill(0);
        // Taken before the acquired check, so that reads of a released keyboard drain the presses
        // too instead of piling them up.
        const std::vector<int> pressed = TakeNotedKeyPresses();
        if (!acquired_) return kNotAcquired;
        ForgetTakenKeysNotHeld();
        int count = 0;
        const Uint8* held = SDL_GetKeyboardState(&count);
        for (int sdl = 0; held && sdl < count; ++sdl) {
            // A held key marked as taken is left out here; a key without a scan code of its own
            // gives 0 and is skipped below.
            if (!held[sdl] || IsKeyTaken(sdl)) continue;
            const uint8_t scan = ScanCodeFromSdl(sdl);
            if (scan != 0) (*keys)[scan] = 0x80;
        }
        for (const int sdl : pressed)
            if (const uint8_t scan = ScanCodeFromSdl(sdl); scan != 0) ++owed_[scan];
        for (size_t k = 0; k < keys->size(); ++k) {
            if (owed_[k] > 0) {
                // A held key that was released and pressed again between reads comes here with
                // shown_ set: it reads up now, although SDL holds it down, and the press stays
                // owed until the next read.
                if (shown_[k]) {
                    (*keys)[k] = 0;  // up once, so that the owed press starts afresh
                } else {
                    (*keys)[k] = 0x80;
                    --owed_[k];
                }
            }
            // Records what the caller was shown, not what SDL holds; the next read relies on this
            // to tell whether an up must come first.
            shown_[k] = (*keys)[k] != 0;
        }
        return kOk;
    }

private:
    bool acquired_ = false;
    std::array<int32_t, 256> owed_{};  // presses not yet read, by scan code
    std::array<bool, 256> shown_{};    // down at the last read
};

// ---- joystick --------------------------------------------------------------------------------

class sdl_joystick_t final : public joystick_i {
public:
    sdl_joystick_t(SDL_Joystick* joystick, device_instance_t info)
        : joystick_(joystick), info_(std::move(info)) {
        ranges_.fill({kDefaultAxisMin, kDefaultAxisMax});
    }
    ~sdl_joystick_t() override {
        // SDL closes the joysticks still open when its subsystem shuts down, so after that the
        // pointer is stale and must not be closed again.
        if (joystick_ && joystick_subsystem_up()) SDL_JoystickClose(joystick_);
    }
    sdl_joystick_t(const sdl_joystick_t&) = delete;
    sdl_joystick_t& operator=(const sdl_joystick_t&) = delete;

    // Being unplugged is tested before being acquired, so a lost device answers kUnplugged even to
    // a caller that still holds it.
    uint32_t acquire() override {
        if (!attached()) return kUnplugged;
        if (acquired_) return kNoEffect;
        acquired_ = true;
        return kOk;
    }
    uint32_t unacquire() override {
        if (!acquired_) return kNoEffect;
        acquired_ = false;
        return kOk;
    }
    uint32_t poll() override {
        if (!attached()) return kUnplugged;
        if (!acquired_) return kNotAcquired;
        SDL_JoystickUpdate();
        return kOk;
    }
    // The record is reset first, so an unplugged device leaves default values and no stale ones.
    uint32_t get_caps(device_caps_t* caps) override {
        *caps = device_caps_t{};
        if (!attached()) return kUnplugged;
        caps->size = kCapsSize;
        caps->flags = kCapsAttached;
        caps->dev_type = info_.dev_type;
        caps->axes = static_cast<uint32_t>(axis_count());
        caps->buttons = static_cast<uint32_t>(std::clamp(SDL_JoystickNumButtons(joystick_), 0, kMaxButtons));
        caps->povs = static_cast<uint32_t>(std::clamp(SDL_JoystickNumHats(joystick_), 0, kMaxPovs));
        caps->hardware_revision = SDL_JoystickGetProductVersion(joystick_);
        return kOk;
    }
    uint32_t get_info(device_instance_t* info) override {
        *info = info_;
        return kOk;
    }
    // Reads what the last SDL update left and runs none itself, so call poll first. Axes, hats and
    // buttons the device lacks keep the defaults of joy_state_t.
    uint32_t get_state(joy_state_t* state) override {
        *state = joy_state_t{};
        if (!attached()) return kUnplugged;
        if (!acquired_) return kNotAcquired;
        // SDL's axis number picks the target: axis 0 goes to x, axis 3 to rx, axis 7 to the second
        // slider.
        int32_t* axes[kMaxAxes] = {&state->x,  &state->y,  &state->z,          &state->rx,
                                   &state->ry, &state->rz, &state->sliders[0], &state->sliders[1]};
        const int n_axes = axis_count();
        for (int a = 0; a < n_axes; ++a)
            *axes[a] =
                ScaleJoystickAxis(SDL_JoystickGetAxis(joystick_, a), ranges_[a].first, ranges_[a].second);
        const int n_hats = std::clamp(SDL_JoystickNumHats(joystick_), 0, kMaxPovs);
        for (int h = 0; h < n_hats; ++h) state->pov[h] = PovFromHat(SDL_JoystickGetHat(joystick_, h));
        const int n_buttons = std::clamp(SDL_JoystickNumButtons(joystick_), 0, kMaxButtons);
        for (int b = 0; b < n_buttons; ++b)
            state->buttons[b] = SDL_JoystickGetButton(joystick_, b) ? 0x80 : 0;
        return kOk;
    }
    uint32_t get_axis_range(int axis, int32_t* min, int32_t* max) override {
        if (axis < 0 || axis >= axis_count()) return kInvalidArg;
        *min = ranges_[axis].first;
        *max = ranges_[axis].second;
        return kOk;
    }
    // Refusing min >= max keeps the span in ScaleJoystickAxis positive. The range lives in this
    // object and changes later readings only.
    uint32_t set_axis_range(int axis, int32_t min, int32_t max) override {
        if (axis < 0 || axis >= axis_count() || min >= max) return kInvalidArg;
        ranges_[axis] = {min, max};
        return kOk;
    }

private:
    // The order matters: the handle may be passed to SDL only while the subsystem that owns it is
    // up.
    bool attached() const {
        return joystick_ && joystick_subsystem_up() && SDL_JoystickGetAttached(joystick_);
    }
    // SDL reports a failed query as a negative count, which the clamp turns into no axes. With the
    // subsystem down the count is 0 as well, so each axis number is then refused.
    int axis_count() const {
        return joystick_subsystem_up() ? std::clamp(SDL_JoystickNumAxes(joystick_), 0, kMaxAxes) : 0;
    }

    SDL_Joystick* joystick_;
    device_instance_t info_;
    std::array<std::pair<int32_t, int32_t>, kMaxAxes> ranges_;
    bool acquired_ = false;
};

}  // namespace

// ---- conversions ---------------------------------------------------------------------------------

int32_t ScaleJoystickAxis(int16_t value, int32_t min, int32_t max) {
    // The widest range times 65535 needs about 48 bits, hence the 64-bit arithmetic. For
    // -1000..1000 a value of 0 gives (32768 * 2000 + 32767) / 65535 = 1000, which lands on 0;
    // -32768 and 32767 give exactly min and max.
    const int64_t span = static_cast<int64_t>(max) - min;
    const int64_t offset = static_cast<int64_t>(value) + 32768;  // 0..65535
    // Rounded to the nearest step, so that SDL's centre 0 lands on the middle.
    return static_cast<int32_t>(min + (offset * span + 32767) / 65535);
}

uint32_t PovFromHat(uint8_t hat) {
    // Opposite directions cancel to 0. Right with down (2 + 4) gives x = 1, y = 1 and so
    // kAngles[2][2], 13500; left, right and up together read as plain up.
    int x = ((hat & SDL_HAT_RIGHT) ? 1 : 0) - ((hat & SDL_HAT_LEFT) ? 1 : 0);
    int y = ((hat & SDL_HAT_DOWN) ? 1 : 0) - ((hat & SDL_HAT_UP) ? 1 : 0);
    static constexpr uint32_t kAngles[3][3] = {
        {31500, 0, 4500},  // up-left, up, up-right
        {27000, kPovCentred, 9000},
        {22500, 18000, 13500},  // down-left, down, down-right
    };
    return kAngles[y + 1][x + 1];
}

uint8_t TriggerFromAxis(int16_t value) {
    if (value <= 0) return 0;
    // Adding half the divisor rounds to the nearest step: 32767 gives 255, 16384 gives 128, and 64
    // or less gives 0.
    return static_cast<uint8_t>((static_cast<int32_t>(value) * 255 + 16383) / 32767);
}

// Plain negation of -32768 would be 32768, one more than an int16_t holds. The result therefore
// stays within -32767..32767.
int16_t UpFromDownAxis(int16_t value) {
    return value == -32768 ? static_cast<int16_t>(32767) : static_cast<int16_t>(-value);
}

// ---- system ----------------------------------------------------------------------------------------

sdl_input_system_t::~sdl_input_system_t() {
    stop();
}

// Reports kOk even when SDL refuses, but started_ then stays false: the device calls find nothing,
// and a later start tries again.
uint32_t sdl_input_system_t::start() {
    if (started_) return kOk;
    // Pads are optional: without the controller subsystem the game goes on without them.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) started_ = true;
    return kOk;
}

// Handles are closed while their subsystem still runs. SDL counts subsystem starts, so started_
// makes sure that one successful start is matched by one quit, also when the destructor calls this
// again.
void sdl_input_system_t::stop() {
    close_controllers();
    if (started_) {
        started_ = false;
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

// Needs no start; the keyboard comes back unacquired.
uint32_t sdl_input_system_t::create_keyboard(std::unique_ptr<keyboard_i>* out) {
    *out = std::make_unique<sdl_keyboard_t>();
    return kOk;
}

std::vector<device_instance_t> sdl_input_system_t::enum_game_controllers() {
    std::vector<device_instance_t> found;
    if (!started_) return found;
    // Lets SDL notice devices that were plugged in or removed before they are counted.
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) found.push_back(instance_of(i));
    return found;
}

// The output is cleared first, so it is null after each failure. The first device in SDL's order
// with this GUID is opened; kFail means it was found but did not open, kDeviceNotRegistered that
// none matched.
uint32_t sdl_input_system_t::create_joystick(const guid_t& instance, std::unique_ptr<joystick_i>* out) {
    out->reset();
    if (!started_) return kNotInitialized;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!(guid_of(SDL_JoystickGetDeviceGUID(i)) == instance)) continue;
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (!joystick) return kFail;
        *out = std::make_unique<sdl_joystick_t>(joystick, instance_of(i));
        return kOk;
    }
    return kDeviceNotRegistered;
}

// With a plain joystick at index 0 and controllers at 1 and 2, port 0 is device 1 and port 1 is
// device 2. The handle stays owned by controllers_; callers must not close it or keep it past
// close_controllers.
void* sdl_input_system_t::controller_on_port(uint32_t port) {
    if (!started_ || port >= kGamepadPorts) return nullptr;
    // Ports follow the order of the attached game controllers.
    const int count = SDL_NumJoysticks();
    uint32_t seen = 0;
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (seen++ != port) continue;
        // The instance id stays with a device while it is connected, whereas its index may move,
        // so open handles are matched by id and a device isn't opened twice.
        const int32_t id = SDL_JoystickGetDeviceInstanceID(i);
        for (const open_controller_t& open : controllers_)
            if (open.instance_id == id) return open.controller;
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        if (!controller) return nullptr;
        controllers_.push_back({id, controller});
        return controller;
    }
    return nullptr;
}

// Drops the handles of all ports; controller_on_port opens them again on demand. If the subsystem
// is already down, SDL has freed them and only the list is cleared.
void sdl_input_system_t::close_controllers() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        for (const open_controller_t& open : controllers_)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(open.controller));
    }
    controllers_.clear();
}

// The values are fixed and filled in before the checks, so only the return code tells whether a
// controller is there. Asking may open the controller on that port.
uint32_t sdl_input_system_t::gamepad_caps(uint32_t port, gamepad_caps_t* caps) {
    *caps = gamepad_caps_t{};
    caps->type = kGamepadType;
    caps->sub_type = kGamepadSubtype;
    caps->gamepad.buttons = 0xF3FF;
    caps->gamepad.left_trigger = caps->gamepad.right_trigger = 255;
    caps->gamepad.thumb_lx = caps->gamepad.thumb_ly = caps->gamepad.thumb_rx = caps->gamepad.thumb_ry = -64;
    if (port >= kGamepadPorts) return kInvalidArg;
    if (started_) SDL_JoystickUpdate();
    return controller_on_port(port) ? kOk : kDeviceNotConnected;
}

uint32_t sdl_input_system_t::gamepad_state(uint32_t port, gamepad_t* state) {
    *state = gamepad_t{};
    if (port >= kGamepadPorts) return kInvalidArg;
    if (!started_) return kDeviceNotConnected;
    // Updating before the port lookup lets SDL register arrivals and removals, so that the lookup
    // and the attached check see the present devices.
    SDL_GameControllerUpdate();
    auto* controller = static_cast<SDL_GameController*>(controller_on_port(port));
    if (!controller || !SDL_GameControllerGetAttached(controller)) {
        // A controller that went away is closed, so that its port is found anew.
        close_controllers();
        return kDeviceNotConnected;
    }
    static constexpr std::pair<SDL_GameControllerButton, uint16_t> kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadDpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadDpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadDpadRight},
        {SDL_CONTROLLER_BUTTON_START, kPadStart},
        {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftThumb},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
        {SDL_CONTROLLER_BUTTON_A, kPadA},
        {SDL_CONTROLLER_BUTTON_B, kPadB},
        {SDL_CONTROLLER_BUTTON_X, kPadX},
        {SDL_CONTROLLER_BUTTON_Y, kPadY},
    };
    // Controller buttons missing from the table are not reported.
    for (const auto& [button, bit] : kButtons)
        if (SDL_GameControllerGetButton(controller, button)) state->buttons |= bit;
    state->left_trigger =
        TriggerFromAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state->right_trigger =
        TriggerFromAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state->thumb_lx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    // SDL's vertical stick axes grow downwards and the record's grow upwards, so only the two y
    // axes are flipped.
    state->thumb_ly = UpFromDownAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    state->thumb_rx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    state->thumb_ry = UpFromDownAxis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    return kOk;
}

uint32_t sdl_input_system_t::register_raw_mouse() {
    // Reports come from the window's event loop; there is nothing to register.
    return 0;
}

void sdl_input_system_t::unregister_raw_mouse() {}

mouse_info_t sdl_input_system_t::mouse_info() {
    // SDL does not tell the buttons of the mouse; a five-button wheel mouse is assumed.
    return {5, true, false};
}

// The order is left, right, middle, then the two extra buttons, unlike SDL's own numbering, where
// middle comes before right. Without the video subsystem all read as up.
std::array<bool, 5> sdl_input_system_t::mouse_buttons() {
    std::array<bool, 5> held{};
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return held;
    const Uint32 mask = SDL_GetMouseState(nullptr, nullptr);
    held[0] = (mask & SDL_BUTTON_LMASK) != 0;
    held[1] = (mask & SDL_BUTTON_RMASK) != 0;
    held[2] = (mask & SDL_BUTTON_MMASK) != 0;
    held[3] = (mask & SDL_BUTTON_X1MASK) != 0;
    held[4] = (mask & SDL_BUTTON_X2MASK) != 0;
    return held;
}

namespace {
// One pointer for the whole process, shared by all system objects and used without a lock.
desktop_key_character_t g_desktop_key_characters = nullptr;
}  // namespace

void SetDesktopKeyCharacters(desktop_key_character_t source) {
    g_desktop_key_characters = source;
}

// Asks three sources in turn: the desktop's function, SDL's key map, then the base class. A scan
// code with no SDL key (0) goes straight to the last.
char32_t sdl_input_system_t::layout_character(uint8_t scan_code) {
    // SDL follows the desktop's layout (and its changes) in its key map, but for the
    // digit row, which the desktop answers where it can.
    const int sdl = SdlScanCodeOfScanCode(scan_code);
    if (g_desktop_key_characters && sdl != 0)
        if (const char32_t c = g_desktop_key_characters(sdl); c != 0) return c;
    const SDL_Keycode key = sdl != 0 ? SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sdl)) : SDLK_UNKNOWN;
    // SDL sets this mask bit on keys that type no character, such as F1 or the arrows; other key
    // codes are the character itself, so the A key gives 'a'.
    if (key == SDLK_UNKNOWN || (key & SDLK_SCANCODE_MASK) != 0)
        return input_system_i::layout_character(scan_code);
    return static_cast<char32_t>(key);
}

keyboard_repeat_t sdl_input_system_t::keyboard_repeat() {
    // The desktop's own repeat settings are not reachable through SDL: the common
    // defaults (half a second, then about 25 per second).
    return {};
}

}  // namespace platform::input
