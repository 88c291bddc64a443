// The pages of the in-game settings sheet and their small helpers.
//
// Each page is a set of controls by id (platform/window/overlay/dialog_page.h) with the
// events of its dialog procedure. Pages edit the process-wide settings directly, so
// a change takes effect at once; each writes its registry values as its own rules
// say (mostly when it closes, each only when it differs from the page's default or
// is stored already), and its "このページを初期設定に戻す" button restores the page's
// defaults and deletes their values. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "olib/system_report.h"
#include "platform/window/overlay/dialog_page.h"

namespace quenlow::app {

struct sheet_page_t {
    platform::window::DialogPage page;
    platform::window::PageEvents events;
};

// The pages by their dialog resource.
sheet_page_t MakeVolumePage();   // 126 "サウンド"
sheet_page_t MakeMessagePage();  // 119 "メッセージ"
sheet_page_t MakeVoicePage();    // 131 "ボイス"
sheet_page_t MakeGamePage();     // 115 "その他"
// Where the system information page reads the machine: the report gathered once at
// the start, and a drive's figures, read afresh each time the drive is chosen.
struct machine_reader_t {
    std::function<const SystemReport*()> report = CollectSystemReport;
    std::function<DriveInfo(int drive)> drive = [](int drive) { return DriveInfo(drive); };
};
sheet_page_t MakeSystemInfoPage(machine_reader_t machine = {});  // 117 "動作環境"

// A page of the resource laid out by `layout`, with its events.
sheet_page_t BuildSheetPage(int resource, void (*layout)(platform::window::DialogPage&),
                            platform::window::PageEvents events);

// ---- shared by the pages ----------------------------------------------------------------------------
// "このページの設定を全て初期設定に戻しますか？"; true on Yes.
bool AskResetPage();
// The settings pages' help balloons (the launcher's too) follow "BalloonEnable" and
// "BalloonTime" as they stand when one is about to open.
void InstallPageBalloons();
using help_text_t = std::pair<int, const char*>;
void AttachHelpTexts(platform::window::DialogPage& page, const std::vector<help_text_t>& texts);
// An edit's text as an unsigned number; false when it holds none.
bool ParseUnsigned(const std::string& text, uint32_t* out);
// Puts a value into an edit unless it already reads as that number.
void SyncEditNumber(platform::window::DialogPage& page, int edit, int value);

// ---- the message page (testable parts) -------------------------------------------------------------
// The auto-advance row of a "MsgAutoUnit": the first row whose unit is not above it;
// row 2 when none is.
int AutoSpeedRow(int32_t unit);
// The alpha setter: clamps to 0..255 and applies it to the window colour.
void SetWindowAlpha(platform::window::DialogPage& page, int32_t alpha);
// The message font's face (Shift-JIS), and choosing one: the default face removes
// "MessageFont", another is stored.
std::string MessageFontFace();
std::string DefaultMessageFontFace();
void ChooseMessageFontFace(const std::string& face);
// The same with a weight: the default face at the default weight removes it.
void ChooseMessageFont(const std::string& face, int32_t weight);
// The style list offers no slanted style, so the message font is always upright:
// removes every style named italic or oblique (in either language) and returns the
// index of the remembered style (its exact name, else the first name that begins
// with it), or -1.
bool AcceptsUprightStyle(const std::string& style);
int KeepUprightStyles(std::vector<std::string>* styles, const std::string& remembered);

// ---- the game page -------------------------------------------------------------------------------------
// The texture filter kinds a device lists (0 none, 1 linear, 2..5 anisotropic x2..x16).
std::vector<int> TextureFilterKinds(uint32_t max_anisotropy);

// ---- the system information page ---------------------------------------------------------------------
// A clock in hundredths of a megahertz: "3.40GHz", "999.99MHz".
std::string FormatProcessorClock(uint32_t clock);
// "%d.%02d.%02d.%04d" of four 16-bit parts, most significant first.
std::string FormatDriverVersion(uint64_t version);

// ---- the voice page --------------------------------------------------------------------------------------
// The stored word of a speaker's row (volume in the low 16 bits, bit 16 off), and
// whether one was stored.
uint32_t StoredSpeakerWord(size_t row, bool* stored);
// The voice the volume pop-up of a speaker's row plays: the last one heard from the
// speaker, else the row's own sample; empty for none.
std::string SpeakerSampleName(size_t row);

// ---- the font position dialog (dialog 133) -------------------------------------------------------------
// The edit's filter: an optional minus and digits.
bool AcceptsPercentText(const std::string& text);
// Stores the percentage for the message font's face: the built-in one removes the
// override. Returns 1 (stored) or 2 (cancelled).
int ShowFontAdjustDialog();
void StoreFontAdjust(const std::string& face, int32_t percent);
// The dialog's preview: the standard face on the right at its own position, the
// message font's face on the left moved down by `ratio` of the text height, between
// two red guide lines on white (ARGB, rows top first).
void DrawFontPreview(uint32_t width, uint32_t height, float ratio, std::vector<uint32_t>* pixels);

}  // namespace quenlow::app
