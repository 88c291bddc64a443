// The user's settings: one process-wide value per registry value.
//
// Every setting lives under the product key of the current user (subkey "main"
// unless stated) and is read once at start-up into its value here, in a fixed order
// (ReadSettings and the later readers below); an absent or unreadable value keeps
// the built-in default, and one outside the range its page offers is clamped or
// replaced by the default, with a log line naming it. Subsystems read these values, never the registry; the
// settings pages and a few window commands change them and write them back, each
// only when it differs from its default or is stored already.
//
// A few settings live with the code that reads them: "PauseInactive" is
// `app::pause_while_inactive` (shell_services.h), "EnableImageCache", "MipMap" and the
// texture filters are the graphics layer's (graphics/settings.h), the battle options
// the battle system's (battle/system/battle_options.h), the window colour's HSV form
// the registry helpers' (`g_wnd_color_hsv`). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace quenlow::app::settings {

// ---- message window --------------------------------------------------------------------
extern int32_t &MsgSkipUnseen, &MsgBtnAutoHide;
extern int32_t &TextSpeed, &MsgAutoUnit, &MsgUseRuby, &MsgAlreadyColor;
// The scene's own settings (scenario/layers/scene_settings.h) under the shell's names.
extern int32_t &MsgSkipLowCancel, &MsgAutoInterval, &MsgAutoNoVoiceToSkip, &VoiceSkip, &AdvEffectEnable;
// ---- volumes (percent) and mutes ----------------------------------------------------------
extern int32_t MasterVolume, SoundVolume, MusicVolume, VoiceVolume, BackVolume;
extern int32_t MasterMute, SoundMute, MusicMute, VoiceMute, VoicePower;
extern int32_t& BackMute;
// ---- game and graphics ---------------------------------------------------------------------
extern int32_t& LimitDifferenceCG;
extern int32_t MusicDevice, DwmComposition, MovieSkip, EvrMode2, HSceneSkip;
extern int32_t ShadowEnable, GlareEnable, BumpEnable, ReflectLevel;
// The message window colour as 0xAARRGGBB (its HSV form is g_wnd_color_hsv).
extern uint32_t WndColor;
// BalloonEnable, BalloonTime, CursorAutoMove and WheelEnable are the menu framework's
// own settings under the shell's names.
extern int32_t &BalloonEnable, &BalloonTime, &CursorAutoMove;
extern int32_t CursorSpeed, CursorImage;
extern int32_t WindowDisguiseType, FullScreenDisguiseType, CaptureFormat;
// ---- network ---------------------------------------------------------------------------------
extern int32_t ConnectNetwork, AutoUpdate;
extern std::string UserAccount;  // this run's account (never stored)
// The news-page and update servers, "https://host[:port]/", empty by default: nothing
// is sent while empty. The player sets them in the settings file; scripts cannot.
extern std::string NewsServer, UpdateServer;
// ---- message font: the stored 60-byte font record, when one of that size is stored -------------
extern std::array<uint8_t, 60> MessageFont;
extern bool MessageFontStored;
// ---- screen ------------------------------------------------------------------------------------
extern int32_t& WheelEnable;
extern int32_t DevType, Fullscreen, HWCursor, ShaderEnable, DrawMode, RefreshRate, DisplayAdapter,
    ScreenWidth, ScreenHeight, CharReduce;
// The effect runtime's reduction exponent, under the shell's name.
extern int32_t& FieldReduce;
extern int32_t Fullcolor, DepthFormat, Vsync;
// ---- pad -----------------------------------------------------------------------------------------
extern int32_t PadEnable, PadState;
extern std::array<uint8_t, 16> PadIdentity;
extern uint32_t PadIdentitySize;  // 0 when none is stored

// ---- derived values --------------------------------------------------------------------------------
// Levels of the sound layer: music linear 0..10000; the others 0..10000 where
// level - 10000 is an attenuation in hundredths of a decibel.
extern int32_t g_music_level, g_sound_level, g_voice_level, g_back_voice_level;
// The cursor designs of "mainCursor.dat" and the one in use.
extern uint32_t g_cursor_image_count;
extern int32_t g_cursor_image;

// ---- reading, in start-up order ----------------------------------------------------------------------
// The message, volume, mute, graphics, balloon, cursor, disguise and capture values,
// then the battle options, the volume clamps, the levels and the cursor list.
void ReadSettings();
// "ConnectNetwork" (asking `ask_online` once when it is absent and storing the
// answer), "AutoUpdate" (copying it when absent, stored) and "UserAccount".
void ReadNetworkSettings(const std::function<bool()>& ask_online);
void ReadMessageFontSetting();
// The values the launcher's screen page reads.
void ReadScreenSettings();
void ReadPadSettings();
void ReadTextureFilterSettings();
// On a renderer that draws in software: the field's shadow map, glare, normal map
// and reflection start off where the player has not set them (a stored value always
// wins); the settings sheet shows and switches them. True when any was turned off.
bool PreferCheapFieldPasses();
// What the four field passes are when the player has not set them: 0 once the
// software renderer's preset applies, else 1. The settings sheet stores a choice
// that differs from it, so a pass switched on stays on at the next start.
int32_t FieldPassDefault();

// ---- conversions and levels ------------------------------------------------------------------------------
// HSV (hue 0..359, saturation, value, alpha 0..255) as 0xAARRGGBB, and back.
uint32_t HsvToArgb(const std::array<int32_t, 4>& hsv);
// Hue 0..359, saturation, value and alpha 0..255.
std::array<int32_t, 4> ClampHsv(const std::array<int32_t, 4>& hsv);
std::array<int32_t, 4> ArgbToHsv(uint32_t argb);
int32_t LogVolumeLevel(double f);
int32_t MusicLevel(double scale);
int32_t SoundLevel(double scale);
int32_t VoiceLevel(double scale);
int32_t BackVoiceLevel(double scale);
// Keeps the five percentages within 0..100 (each one replaced is logged) and
// recomputes the levels.
void ClampVolumesAndDeriveLevels();

// ---- writing back
// ------------------------------------------------------------------------------------------ Writes one DWORD
// setting of the start-up table (by registry name) when it differs from its default or is stored already. -1
// when nothing was written, 0 for an unknown name or a failed write, 1 when written.
int WriteSettingIfChanged(const char* name);
// Every value back to its built-in default, in memory only: what a fresh process holds
// before start-up reads the registry (the tests start each case from it).
void ResetSettingsToDefaults();

}  // namespace quenlow::app::settings
