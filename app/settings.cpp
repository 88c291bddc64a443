/*
 * Holds the player's settings in process-wide variables, fills them from the registry helpers,
 * brings values outside their range back into it and derives the sound levels. Two tables drive
 * this: Rows ties each DWORD name to its variable, default and group, and Bounds gives the ranges,
 * so a reader loads a group and KeepInBounds then checks it. ReadSettings loads the start-up
 * group, and the other readers take the network, font, screen, pad and texture filter values.
 * Corrections stay in memory. Code that changes a volume, a mute or the window colour must call
 * ClampVolumesAndDeriveLevels afterwards, or the levels and the scene's copies stay stale.
 */
#include "app/settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/cursor.h"
#include "battle/system/battle_options.h"
#include "effects/runtime/effect_resources.h"
#include "graphics/settings.h"
#include "graphics/shell_services.h"
#include "menu/settings.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"
#include "olib/log.h"
#include "olib/registry_settings.h"
#include "olib/text_convert.h"
#include "olib/unreadable_setting.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/message/message_fonts.h"

namespace quenlow::app::settings {

// A reference, not a copy: assigning through this name changes the scene's own variable at once.
// The sound levels and the window colour work differently and are copied to the scene by
// ClampVolumesAndDeriveLevels.
int32_t& MsgBtnAutoHide = scenario::settings::msg_btn_auto_hide;
// The scene owns these; the shell reads and writes them under its own names.
int32_t& TextSpeed = scenario::settings::text_speed;
int32_t& MsgAutoUnit = scenario::settings::msg_auto_unit;
int32_t& MsgUseRuby = scenario::settings::msg_use_ruby;
int32_t& MsgAlreadyColor = scenario::settings::msg_already_color;
int32_t& MsgSkipLowCancel = scenario::settings::msg_skip_low_cancel;
int32_t& MsgSkipUnseen = scenario::settings::msg_skip_unseen;
int32_t& MsgAutoInterval = scenario::settings::msg_auto_interval;
int32_t& MsgAutoNoVoiceToSkip = scenario::settings::msg_auto_no_voice_to_skip;
int32_t& VoiceSkip = scenario::settings::voice_skip;
int32_t& AdvEffectEnable = scenario::settings::adv_effect_enable;
// The initial values of the plain variables below must match the defaults in Rows. Reading falls
// back to what the variable holds, while resetting and writing back use the row's default, so a
// mismatch would give one setting two defaults.
int32_t MasterVolume = 100, SoundVolume = 95, MusicVolume = 35, VoiceVolume = 100, BackVolume = 100;
int32_t MasterMute = 0, SoundMute = 0, MusicMute = 0, VoiceMute = 0, VoicePower = 0;
int32_t& BackMute = scenario::settings::back_mute;
int32_t& LimitDifferenceCG = scenario::settings::limit_difference_cg;
int32_t MusicDevice = 1, DwmComposition = 1, MovieSkip = 0, EvrMode2 = 0, HSceneSkip = 1;
int32_t ShadowEnable = 1, GlareEnable = 1, BumpEnable = 1, ReflectLevel = 1;
// Alpha 0x99 over white. ReadWindowColour replaces it, and ResetSettingsToDefaults derives it
// again from the HSV default.
uint32_t WndColor = 0x99FFFFFFu;
// The menu framework owns these; the shell reads and writes them under its own names.
int32_t& BalloonEnable = menu2::settings::balloon_enable;
int32_t& BalloonTime = menu2::settings::balloon_time;
int32_t& CursorAutoMove = menu2::settings::cursor_auto_move;
int32_t& WheelEnable = menu2::settings::wheel_enable;
int32_t CursorSpeed = 4, CursorImage = 2;
int32_t WindowDisguiseType = 2, FullScreenDisguiseType = 2, CaptureFormat = 3;
int32_t ConnectNetwork = 0, AutoUpdate = 0;
std::string UserAccount;
std::string NewsServer, UpdateServer;
// Holds a font record only while MessageFontStored is true; otherwise it is not to be used as one.
std::array<uint8_t, 60> MessageFont{};
bool MessageFontStored = false;
int32_t DevType = 1, Fullscreen = 0, HWCursor = 1, ShaderEnable = 1, DrawMode = 0, RefreshRate = 0,
        DisplayAdapter = 0, ScreenWidth = 1280, ScreenHeight = 720, CharReduce = 0;
int32_t& FieldReduce = effect_settings::field_reduce;
int32_t Fullcolor = 1, DepthFormat = 0, Vsync = 1;
int32_t PadEnable = 1, PadState = 0;
// Only meaningful while PadIdentitySize is not 0: a failed read resets the size but leaves these
// bytes as they were.
std::array<uint8_t, 16> PadIdentity{};
uint32_t PadIdentitySize = 0;

// These stay 0, which is silence, until ClampVolumesAndDeriveLevels has run once.
int32_t g_music_level = 0, g_sound_level = 0, g_voice_level = 0, g_back_voice_level = 0;
uint32_t g_cursor_image_count = 0;
// Follows CursorImage when the cursor list is loaded and when the settings are reset; a later
// change to CursorImage alone does not reach it.
int32_t g_cursor_image = 2;

namespace settings_local {

// Decides which reader loads a row: ReadSettings takes kStartup and kWindowColour,
// ReadScreenSettings takes kScreen and kPresentation, and ReadPadSettings and
// ReadTextureFilterSettings take one group each. A row in a new group stays unread until some
// reader asks for that group.
enum class group_t { kStartup, kWindowColour, kScreen, kPresentation, kPad, kTextureFilter };

// One DWORD setting. The window colour's row has neither name nor variable, so code that walks the
// table must test for null or select by group before using either pointer.
struct row_t {
    group_t group;
    const char* name;  // null for the window colour's place in the order
    int32_t* value;
    // Used for writing back and resetting, not for reading: ReadDword falls back to the variable's
    // current value.
    int32_t default_value;
};

// Every DWORD setting in reading order. Built on first use, after static
// initialisation, so that the defaults decided there (the image cache) are known.
const std::vector<row_t>& Rows() {
    namespace gs = graphic::settings;
    // The image cache row takes the variable's current value as its default, so the table has to
    // be built before anything reads or changes that setting. ReadSettings meets this because it
    // asks for the table before it loads the first row.
    static const std::vector<row_t> rows = {
        {group_t::kStartup, "MsgSkipUnseen", &MsgSkipUnseen, 0},
        {group_t::kStartup, "MsgSkipLowCancel", &MsgSkipLowCancel, 0},
        {group_t::kStartup, "TextSpeed", &TextSpeed, 8},
        {group_t::kStartup, "MsgAutoInterval", &MsgAutoInterval, 1000},
        {group_t::kStartup, "MsgAutoUnit", &MsgAutoUnit, 60},
        {group_t::kStartup, "MsgAutoNoVoiceToSkip", &MsgAutoNoVoiceToSkip, 0},
        {group_t::kStartup, "MsgUseRuby", &MsgUseRuby, 1},
        {group_t::kStartup, "MsgAlreadyColor", &MsgAlreadyColor, 0},
        {group_t::kStartup, "MsgBtnAutoHide", &MsgBtnAutoHide, 0},
        {group_t::kStartup, "VoiceSkip", &VoiceSkip, 0},
        {group_t::kStartup, "MasterVolume", &MasterVolume, 100},
        {group_t::kStartup, "SoundVolume", &SoundVolume, 95},
        {group_t::kStartup, "MusicVolume", &MusicVolume, 35},
        {group_t::kStartup, "VoiceVolume", &VoiceVolume, 100},
        {group_t::kStartup, "BackVolume", &BackVolume, 100},
        {group_t::kStartup, "MasterMute", &MasterMute, 0},
        {group_t::kStartup, "SoundMute", &SoundMute, 0},
        {group_t::kStartup, "MusicMute", &MusicMute, 0},
        {group_t::kStartup, "VoiceMute", &VoiceMute, 0},
        {group_t::kStartup, "BackMute", &BackMute, 0},
        {group_t::kStartup, "VoicePower", &VoicePower, 0},
        {group_t::kStartup, "MusicDevice", &MusicDevice, 1},
        {group_t::kStartup, "AdvEffectEnable", &AdvEffectEnable, 1},
        {group_t::kStartup, "EnableImageCache", &gs::enable_image_cache, gs::enable_image_cache},
        {group_t::kStartup, "LimitDifferenceCG", &LimitDifferenceCG, 0},
        {group_t::kStartup, "PauseInactive", &pause_while_inactive, 0},
        {group_t::kStartup, "MipMap", &gs::mip_map, 1},
        {group_t::kStartup, "DwmComposition", &DwmComposition, 1},
        {group_t::kStartup, "MovieSkip", &MovieSkip, 0},
        {group_t::kStartup, "EvrMode2", &EvrMode2, 0},
        {group_t::kStartup, "HSceneSkip", &HSceneSkip, 1},
        {group_t::kStartup, "ShadowEnable", &ShadowEnable, 1},
        {group_t::kStartup, "GlareEnable", &GlareEnable, 1},
        {group_t::kStartup, "BumpEnable", &BumpEnable, 1},
        {group_t::kStartup, "ReflectLevel", &ReflectLevel, 1},
        {group_t::kWindowColour, nullptr, nullptr, 0},
        {group_t::kStartup, "BalloonEnable", &BalloonEnable, 1},
        {group_t::kStartup, "BalloonTime", &BalloonTime, 500},
        {group_t::kStartup, "CursorAutoMove", &CursorAutoMove, 1},
        {group_t::kStartup, "CursorSpeed", &CursorSpeed, 4},
        {group_t::kStartup, "CursorImage", &CursorImage, 2},
        {group_t::kStartup, "WindowDisguiseType", &WindowDisguiseType, 2},
        {group_t::kStartup, "FullScreenDisguiseType", &FullScreenDisguiseType, 2},
        {group_t::kStartup, "CaptureFormat", &CaptureFormat, 3},
        {group_t::kScreen, "DevType", &DevType, 1},
        {group_t::kScreen, "Fullscreen", &Fullscreen, 0},
        {group_t::kScreen, "HWCursor", &HWCursor, 1},
        {group_t::kScreen, "ShaderEnable", &ShaderEnable, 1},
        {group_t::kScreen, "WheelEnable", &WheelEnable, 1},
        {group_t::kScreen, "DrawMode", &DrawMode, 0},
        {group_t::kScreen, "RefreshRate", &RefreshRate, 0},
        {group_t::kScreen, "DisplayAdapter", &DisplayAdapter, 0},
        {group_t::kScreen, "ScreenWidth", &ScreenWidth, 1280},
        {group_t::kScreen, "ScreenHeight", &ScreenHeight, 720},
        {group_t::kScreen, "FieldReduce", &FieldReduce, 0},
        {group_t::kScreen, "CharReduce", &CharReduce, 0},
        {group_t::kPresentation, "Fullcolor", &Fullcolor, 1},
        {group_t::kPresentation, "DepthFormat", &DepthFormat, 0},
        {group_t::kPresentation, "Vsync", &Vsync, 1},
        {group_t::kPad, "PadEnable", &PadEnable, 1},
        {group_t::kPad, "PadState", &PadState, 0},
        {group_t::kTextureFilter, "TextureFilterMin", &gs::texture_filter_min, 1},
        {group_t::kTextureFilter, "TextureFilterMag", &gs::texture_filter_mag, 1},
    };
    return rows;
}

// What a stored value may hold, and what stands in for one outside it: the nearest
// end of the range, or the built-in value where a nearest end means nothing (a kind
// chosen from a list). One log line names each value replaced, so a hand-edited
// settings file that is not taken says so.
enum class bounds_group_t { kStartup, kVolume, kTextureFilter };
// A marker rather than a value, so no row can use INT32_MIN as a real replacement.
constexpr int32_t kNearestEnd = INT32_MIN;

// One range check, both ends included. A row with an exclusion test needs a real replacement: an
// excluded value lies inside the range and has no nearest end, so kNearestEnd itself would be
// stored.
struct bounds_t {
    bounds_group_t group;
    const char* name;
    int32_t* value;
    int32_t low, high;
    // What replaces a value outside: kNearestEnd, or this value.
    int32_t replacement;
    // Compared as the stored DWORD, so a negative value is above the range.
    bool unsigned_dword;
    // Values inside the range that are no choice of this setting (null: every one is).
    bool (*excluded)(int32_t);
};

// Picks out the gaps in the list of formats, which a plain 0 to 6 range would let through.
bool NotACaptureFormat(int32_t v) {
    return v == 2 || v == 5;  // 0 bitmap, 1 JPEG, 3 PNG, 4 DDS, 6 DIB
}

// The ranges of the settings pages' controls, and the levels' percentages.
const std::vector<bounds_t>& Bounds() {
    namespace gs = graphic::settings;
    using g = bounds_group_t;
    // KeepInBounds changes the variables through these pointers, so a range must be checked after
    // its variable is read and before the value is used. For example, a TextSpeed of 20 becomes 12
    // and one of -3 becomes 0, while a WindowDisguiseType of 7 becomes 2, not 3.
    static const std::vector<bounds_t> bounds = {
        {g::kStartup, "TextSpeed", &TextSpeed, 0, 12, kNearestEnd, false, nullptr},
        // The auto-advance pairs span the page's table, slowest to fastest.
        {g::kStartup, "MsgAutoInterval", &MsgAutoInterval, 300, 2000, kNearestEnd, false, nullptr},
        {g::kStartup, "MsgAutoUnit", &MsgAutoUnit, 10, 100, kNearestEnd, false, nullptr},
        {g::kStartup, "BalloonTime", &BalloonTime, 0, 1500, kNearestEnd, false, nullptr},
        {g::kStartup, "CursorSpeed", &CursorSpeed, 1, 4, kNearestEnd, false, nullptr},
        {g::kStartup, "WindowDisguiseType", &WindowDisguiseType, 0, 3, 2, false, nullptr},
        {g::kStartup, "FullScreenDisguiseType", &FullScreenDisguiseType, 0, 2, 2, false, nullptr},
        {g::kStartup, "CaptureFormat", &CaptureFormat, 0, 6, 3, false, NotACaptureFormat},
        {g::kStartup, "BtlSortMode", &battle::BtlSortMode, 0, 3, 2, false, nullptr},
        // A master, voice or back-voice volume above 100 becomes 100; a sound or
        // music volume there falls back to its built-in value.
        {g::kVolume, "MasterVolume", &MasterVolume, 0, 100, kNearestEnd, true, nullptr},
        {g::kVolume, "SoundVolume", &SoundVolume, 0, 100, 95, true, nullptr},
        {g::kVolume, "MusicVolume", &MusicVolume, 0, 100, 35, true, nullptr},
        {g::kVolume, "VoiceVolume", &VoiceVolume, 0, 100, kNearestEnd, true, nullptr},
        {g::kVolume, "BackVolume", &BackVolume, 0, 100, kNearestEnd, true, nullptr},
        {g::kTextureFilter, "TextureFilterMin", &gs::texture_filter_min, 0, 5, 1, false, nullptr},
        {g::kTextureFilter, "TextureFilterMag", &gs::texture_filter_mag, 0, 5, 1, false, nullptr},
    };
    return bounds;
}

// Corrects the variables of one group in memory and leaves the stored values alone, so the same
// log line comes back at the next start until the stored value changes.
void KeepInBounds(bounds_group_t group) {
    for (const bounds_t& b : Bounds()) {
        if (b.group != group) continue;
        const int32_t v = *b.value;
        // An unsigned row can't be below its range. A stored 0xFFFFFFFF reads as -1 but compares
        // as 4294967295, so it is above 100: MasterVolume becomes 100 and SoundVolume 95, where a
        // signed comparison would have made MasterVolume 0.
        const bool below = !b.unsigned_dword && v < b.low;
        const bool above =
            b.unsigned_dword ? static_cast<uint32_t>(v) > static_cast<uint32_t>(b.high) : v > b.high;
        if (below || above) {
            *b.value = b.replacement != kNearestEnd ? b.replacement : below ? b.low : b.high;
            // The value is printed signed for unsigned rows too, so a stored 0xFFFFFFFF appears in
            // the log as -1.
            WriteLogLine("Settings: \"%s\" %d is outside %d..%d; %d is used", b.name, v, b.low, b.high,
                         *b.value);
        } else if (b.excluded && b.excluded(v)) {
            *b.value = b.replacement;
            WriteLogLine("Settings: \"%s\" %d is none of its choices; %d is used", b.name, v, *b.value);
        }
    }
}

// A value of 4 bytes reads as its number; any other size, a missing value or a line
// of the settings file that does not read leaves the built-in value. The log names
// every one stored as no number.
uint32_t ReadNumber(const char* name, uint32_t built_in) {
    uint32_t size = 0;
    // With no buffer this call only asks for the size, so a value of another length is turned down
    // before it is read as a number.
    const bool four_bytes = ReadRegistryValue("main", name, nullptr, 0, &size) && size == 4;
    const uint32_t value = four_bytes ? ReadMainDword(name, built_in) : built_in;
    // Receives the value actually in use, so that the log can name it beside the stored text that
    // did not read.
    LogUnreadableNumberSetting("main", name, static_cast<int32_t>(value));
    return value;
}

// The variable's present content serves as the built-in value, so a missing setting leaves it
// unchanged.
void ReadDword(const row_t& row) {
    *row.value = static_cast<int32_t>(ReadNumber(row.name, static_cast<uint32_t>(*row.value)));
}

void ReadGroup(group_t group) {
    for (const row_t& row : Rows())
        if (row.group == group) ReadDword(row);
}

// Rows 38 and 39: the HSV form when exactly 16 bytes are stored, else the older ARGB form.
void ReadWindowColour() {
    std::array<int32_t, 4> hsv{};
    uint32_t size = 0;
    // The size is compared as well, because a shorter value would leave some of the four numbers
    // at zero and still look like a colour.
    if (ReadRegistryValue("main", "WndColorHSV", hsv.data(), sizeof hsv, &size) && size == sizeof hsv) {
        // The clamped form is kept here; HsvToArgb clamps its own argument, so both forms describe
        // the same colour.
        g_wnd_color_hsv = ClampHsv(hsv);
        WndColor = HsvToArgb(hsv);
        // Returns without setting the scene's copy of the colour; ClampVolumesAndDeriveLevels,
        // which ReadSettings calls later, does that for both paths.
        return;
    }
    WndColor = ReadNumber("WndColor", WndColor);
    // Derived so that code working in HSV has a matching colour even when only the ARGB form is
    // stored.
    g_wnd_color_hsv = ArgbToHsv(WndColor);
    scenario::settings::window_colour = WndColor;
}

// The cursor designs, and "CursorImage" kept within them (in memory only).
void LoadCursorList() {
    LoadCursorDesigns();
    g_cursor_image_count = static_cast<uint32_t>(CursorDesigns().size());
    g_cursor_image = CursorImage;
    // With no designs the stored choice is kept as it is. Going on would make count - 1 wrap
    // around and leave the clamp with an upper end below its lower one, which std::clamp does not
    // allow.
    if (g_cursor_image_count == 0) return;
    // A negative index would read before the list.
    const int32_t stored = CursorImage;
    CursorImage = std::clamp(CursorImage, 0, static_cast<int32_t>(g_cursor_image_count - 1));
    g_cursor_image = CursorImage;
    if (CursorImage != stored)
        WriteLogLine("Settings: \"CursorImage\" %d is outside the %u cursor designs; %d is used", stored,
                     g_cursor_image_count, CursorImage);
}

// Brings a linear level into the 0 to 10000 scale; MusicLevel is its user.
int32_t ClampLevel(double level) {
    return std::clamp(float_to_i32(level), 0, 10000);
}

// Multiplies two percentages and a percentage scale, hence the division by 1000000. SoundVolume 95
// with MasterVolume 100 and scale 100 gives 950000 / 1000000 = 0.95. The first cast makes the
// whole product a double, so it can't overflow an integer, and a scale above 100 can't push the
// result past 1.
double VolumeFraction(int32_t own, double scale) {
    const double f = static_cast<double>(own) * MasterVolume * scale / 1000000.0;
    return std::clamp(f, 0.0, 1.0);
}

}  // namespace settings_local

using namespace settings_local;

// ---- reading ----------------------------------------------------------------------------------

void ReadSettings() {
    // Walks the table in order, so the window colour is read at its own place among the start-up
    // values.
    for (const row_t& row : Rows()) {
        if (row.group == group_t::kWindowColour)
            ReadWindowColour();
        else if (row.group == group_t::kStartup)
            ReadDword(row);
    }
    // Must come before the bounds check, since the kStartup ranges include BtlSortMode, which
    // belongs to the battle options.
    battle::load_battle_options();
    KeepInBounds(bounds_group_t::kStartup);
    ClampVolumesAndDeriveLevels();
    // Needs CursorImage to be read already, because the stored choice is checked against the
    // number of designs found.
    LoadCursorList();
}

// Returns an empty string when the value is missing or can't be read, which the network code takes
// as no server.
std::string ReadServerAddress(const char* name) {
    std::array<char, 512> text{};
    uint32_t size = 0;
    if (!ReadRegistryValue("main", name, text.data(), text.size() - 1, &size)) return {};
    std::string address(text.data(), size);
    // Cuts at the first NUL, so a terminator counted in the stored size does not become part of
    // the address.
    const size_t nul = address.find('\0');
    if (nul != std::string::npos) address.resize(nul);
    return address;
}

// Settles ConnectNetwork first because AutoUpdate may copy it. It also clears the account, so an
// account for this run has to be set after this call.
void ReadNetworkSettings(const std::function<bool()>& ask_online) {
    if (RegValueExists("main", "ConnectNetwork")) {
        ConnectNetwork = static_cast<int32_t>(ReadNumber("ConnectNetwork", 0));
    } else {
        // Without a callback the answer is no. Either answer is stored, so the question is not
        // asked again while the value exists; a value that exists but does not read counts as 0
        // and is not asked about either.
        ConnectNetwork = ask_online && ask_online() ? 1 : 0;
        WriteRegistryDword(static_cast<uint32_t>(ConnectNetwork), "main", "ConnectNetwork");
    }
    if (RegValueExists("main", "AutoUpdate")) {
        AutoUpdate = static_cast<int32_t>(ReadNumber("AutoUpdate", 0));
    } else {
        // Copied once and then stored, so later changes to ConnectNetwork no longer move
        // AutoUpdate.
        AutoUpdate = ConnectNetwork;
        WriteRegistryDword(static_cast<uint32_t>(AutoUpdate), "main", "AutoUpdate");
    }
    // An account is never kept in the settings: one left there is removed unread.
    UserAccount.clear();
    NewsServer.clear();
    UpdateServer.clear();
    if (RegValueExists("main", "UserAccount")) {
        DeleteRegistryValue(kRegCurrentUser, "main", "UserAccount");
        WriteLogLine("A stored account was removed from the settings.");
    }
    NewsServer = ReadServerAddress("NewsServer");
    UpdateServer = ReadServerAddress("UpdateServer");
}

namespace {
// Set by PreferCheapFieldPasses and cleared by ResetSettingsToDefaults; FieldPassDefault reports
// it.
bool g_cheap_field_passes = false;
}  // namespace

int32_t FieldPassDefault() {
    return g_cheap_field_passes ? 0 : 1;
}

bool PreferCheapFieldPasses() {
    // Set even if no pass is switched off below, because FieldPassDefault describes the renderer's
    // preset and not the player's present choices.
    g_cheap_field_passes = true;
    std::string off;
    // Tests whether a value is stored, not what it is: a player who stored 1 keeps the pass on.
    // The zeros are set in memory only, so an unset pass stays unset and is decided again at the
    // next start.
    for (const auto& [name, value] : {std::pair<const char*, int32_t*>{"ShadowEnable", &ShadowEnable},
                                      {"GlareEnable", &GlareEnable},
                                      {"BumpEnable", &BumpEnable},
                                      {"ReflectLevel", &ReflectLevel}})
        if (!RegValueExists("main", name) && *value != 0) {
            *value = 0;
            off += off.empty() ? name : std::string(", ") + name;
        }
    if (!off.empty())
        WriteLogLine(
            "The renderer draws in software: the field starts without %s (the settings sheet "
            "switches them on).",
            off.c_str());
    return !off.empty();
}

void ReadMessageFontSetting() {
    // Read into a local buffer so that a record of the wrong size can't leave part of itself in
    // MessageFont.
    std::array<uint8_t, 60> font{};
    uint32_t size = 0;
    MessageFontStored =
        ReadRegistryValue("main", "MessageFont", font.data(), font.size(), &size) && size == font.size();
    if (MessageFontStored) MessageFont = font;
    // The message window's fonts start from the stored record.
    scenario::user_message_font_t& user = scenario::UserMessageFont();
    user.stored = MessageFontStored;
    // Copies as many bytes as the scene's font structure has, so that structure must not grow
    // beyond the 60 bytes of the record.
    if (MessageFontStored) std::memcpy(&user.lf, MessageFont.data(), sizeof user.lf);
}

void ReadScreenSettings() {
    ReadGroup(group_t::kScreen);
    ReadGroup(group_t::kPresentation);
}

void ReadPadSettings() {
    ReadGroup(group_t::kPad);
    std::array<uint8_t, 16> identity{};
    uint32_t size = 0;
    // Cleared before the read, so a missing value can't leave an earlier pad's size in force.
    PadIdentitySize = 0;
    if (ReadRegistryValue("main", "PadIdentity", identity.data(), identity.size(), &size)) {
        PadIdentity = identity;
        PadIdentitySize = size;
    }
}

void ReadTextureFilterSettings() {
    ReadGroup(group_t::kTextureFilter);
    // These ranges have a group of their own because the filters are read separately from the
    // start-up values; checking them together with those would be too early.
    KeepInBounds(bounds_group_t::kTextureFilter);
}

// ---- conversions and levels ----------------------------------------------------------------------

std::array<int32_t, 4> ClampHsv(const std::array<int32_t, 4>& hsv) {
    return {std::clamp(hsv[0], 0, 359), std::clamp(hsv[1], 0, 255), std::clamp(hsv[2], 0, 255),
            std::clamp(hsv[3], 0, 255)};
}

// Works in integers: the hue picks one of six 60-degree sectors, v is the largest channel, p the
// smallest, and q or t the one moving between them. For {210, 128, 200, 153} the sector is 3 and f
// is 30, p is 99 and q is 149, so the result is 0x996395C8.
uint32_t HsvToArgb(const std::array<int32_t, 4>& given) {
    // Stored values may be anything: clamped first, so that no product overflows.
    const std::array<int32_t, 4> hsv = ClampHsv(given);
    const int32_t h = hsv[0], s = hsv[1], v = hsv[2], a = hsv[3];
    const uint32_t alpha = static_cast<uint32_t>(a) << 24;
    // Without saturation the hue has no effect, and the multiplication copies v into all three
    // channels as a grey.
    if (s == 0) return alpha + (static_cast<uint32_t>(v) & 0xFF) * 0x010101u;
    const int32_t f = h % 60;
    const int32_t sector = (h / 60) % 6;
    const int32_t p = (255 - s) * v / 255;
    // 15300 is 60 * 255, the full range of f times that of s, so q falls from v towards p as f
    // grows, and t in the next line rises from p towards v. Multiplying before dividing keeps the
    // precision; the largest product, 15300 * 255, fits easily in 32 bits.
    const int32_t q = (15300 - f * s) * v / 15300;
    const int32_t t = ((f - 60) * s + 15300) * v / 15300;
    int32_t r = 0, g = 0, b = 0;
    switch (sector) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
    }
    return alpha + ((static_cast<uint32_t>(r) & 0xFF) << 16) + ((static_cast<uint32_t>(g) & 0xFF) << 8) +
           (static_cast<uint32_t>(b) & 0xFF);
}

// Integer division drops fractions, so the round trip is not exact: 0x996395C8, made from hue 210,
// comes back as {211, 128, 200, 153}. This is why a stored HSV form is used as it is instead of
// being rebuilt from the ARGB value.
std::array<int32_t, 4> ArgbToHsv(uint32_t argb) {
    const int32_t r = static_cast<int32_t>((argb >> 16) & 0xFF);
    const int32_t g = static_cast<int32_t>((argb >> 8) & 0xFF);
    const int32_t b = static_cast<int32_t>(argb & 0xFF);
    const int32_t max = std::max({r, g, b}), min = std::min({r, g, b}), d = max - min;
    int32_t hue = 0, saturation = 0;
    // A grey has no hue, and d would be a zero divisor; hue and saturation both stay 0. Black ends
    // here too, so max is not 0 in the saturation division.
    if (d != 0) {
        if (r == max)
            hue = 60 * (g - b) / d;
        else if (g == max)
            hue = 120 + 60 * (b - r) / d;
        else
            hue = 240 + 60 * (r - g) / d;
        // Happens when red is largest and blue exceeds green: red 255, green 0, blue 128 gives
        // -30, which becomes 330.
        if (hue < 0) hue += 360;
        saturation = 255 * d / max;
    }
    return {hue, saturation, max, static_cast<int32_t>(argb >> 24)};
}

// Turns a fraction into an attenuation in hundredths of a decibel, shifted up by 10000 so that 0
// is silence and 10000 is full volume. A fraction of 0.1 gives -3320 and so 6680. Fractions below
// about 0.00097 reach the lower clamp and come out as 0.
int32_t LogVolumeLevel(double f) {
    int32_t a = 0;
    // Written as a negated test so that a NaN also ends in silence and does not reach the
    // logarithm.
    if (!(f > 0.0))
        a = -10000;
    else if (f >= 1.0)
        a = 0;
    else
        a = std::clamp(float_to_i32(3320.0 * std::log10(f)), -10000, 0);
    return a + 10000;
}

// Linear, unlike the three levels below: MusicVolume 35 under a full master gives 3500. The scale
// is a percentage, so 100 leaves the volume unchanged.
int32_t MusicLevel(double scale) {
    if (MasterMute || MusicMute) return 0;
    return ClampLevel(VolumeFraction(MusicVolume, scale) * 10000.0);
}

int32_t SoundLevel(double scale) {
    // LogVolumeLevel(0.0) is 0, the same silent level that a muted MusicLevel returns.
    if (MasterMute || SoundMute) return LogVolumeLevel(0.0);
    return LogVolumeLevel(VolumeFraction(SoundVolume, scale));
}

int32_t VoiceLevel(double scale) {
    if (MasterMute || VoiceMute) return LogVolumeLevel(0.0);
    return LogVolumeLevel(VolumeFraction(VoiceVolume, scale));
}

int32_t BackVoiceLevel(double scale) {
    if (MasterMute || BackMute) return LogVolumeLevel(0.0);
    return LogVolumeLevel(VolumeFraction(BackVolume, scale));
}

void ClampVolumesAndDeriveLevels() {
    // Comes first, since every level below multiplies by MasterVolume and has to see the corrected
    // percentages.
    KeepInBounds(bounds_group_t::kVolume);
    g_music_level = MusicLevel(100.0);
    g_sound_level = SoundLevel(100.0);
    scenario::settings::sound_effect_level = g_sound_level;
    scenario::settings::music_level = g_music_level;
    // Also the step that gives the scene a colour read in HSV form, as ReadWindowColour does not
    // pass that one on itself.
    scenario::settings::window_colour = WndColor;
    g_voice_level = VoiceLevel(100.0);
    g_back_voice_level = BackVoiceLevel(100.0);
    scenario::settings::back_voice_level = g_back_voice_level;
}

// ---- writing back ----------------------------------------------------------------------------------------

int WriteSettingIfChanged(const char* name) {
    if (!name) return 0;
    for (const row_t& row : Rows()) {
        // The window colour's row has no name, and strcmp must not be given a null pointer.
        if (!row.name || std::strcmp(row.name, name) != 0) continue;
        return WriteRegistryDwordIfChanged("main", row.name, static_cast<uint32_t>(*row.value),
                                           static_cast<uint32_t>(row.default_value));
    }
    // Only names in Rows are found, so ConnectNetwork, AutoUpdate, the battle options and the
    // window colour also end here with 0.
    return 0;
}

// Leaves the registry alone. The table's defaults are fixed once it is built, so the image cache
// returns to the value it had at that moment.
void ResetSettingsToDefaults() {
    for (const row_t& row : Rows())
        if (row.value) *row.value = row.default_value;
    for (const battle::battle_option_t& option : battle::kBattleOptions) *option.value = option.default_value;
    g_wnd_color_hsv = kDefaultWndColorHSV;
    WndColor = HsvToArgb(kDefaultWndColorHSV);
    ConnectNetwork = AutoUpdate = 0;
    UserAccount.clear();
    NewsServer.clear();
    UpdateServer.clear();
    MessageFont = {};
    MessageFontStored = false;
    PadIdentity = {};
    PadIdentitySize = 0;
    g_cursor_image_count = 0;
    // Needs CursorImage to be back at its default, which the loop over the rows has done.
    g_cursor_image = CursorImage;
    g_cheap_field_passes = false;
    // Comes last, so that the levels and the scene's copies are derived from the defaults just
    // restored.
    ClampVolumesAndDeriveLevels();
}

}  // namespace quenlow::app::settings
