// The page "メッセージ" (dialog 119): text speed with a live sample, auto-advance
// speed, skip behaviour, ruby, read colour, button hiding, the window's transparency
// and the message font with its vertical position.
#include <array>
#include <cstring>
#include <regex>

#include "app/settings.h"
#include "app/settings_pages.h"
#include "app/ui_text.h"
#include "graphics/font_desc.h"
#include "olib/registry_settings.h"
#include "platform/os/clock.h"
#include "platform/text/font.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/message/message_fonts.h"
#include "scenario/message/message_page.h"
#include "scenario/windows/message_window.h"

namespace quenlow::app {

namespace message_settings_page_local {

namespace pw = platform::window;
namespace st = settings;

// One position of the auto-advance slider: the two settings that are stored together when it is
// chosen, and the label shown beside it.
struct auto_speed_t {
    int32_t unit, interval;
    const char* label;
};
// The units must stay in falling order, since AutoSpeedRow takes the first row whose unit is not
// above the setting. The slider 1260 runs from 0 to 4, so a new row needs a wider slider and a
// wider clamp in Command as well.
constexpr std::array<auto_speed_t, 5> kAutoSpeeds = {{{100, 2000, "速度（鈍速）"},
                                                      {80, 1500, "速度（低速）"},
                                                      {60, 1000, "速度（普通）"},
                                                      {35, 700, "速度（高速）"},
                                                      {10, 300, "速度（超速）"}}};

// "メッセージ表示のサンプルです。": 15 double-byte characters.
const char kSample[] = "メッセージ表示のサンプルです。";

// The sample's animation between two ticks. `shown` is -1 until the first tick that animates,
// `accumulated` holds the seconds not yet spent on characters, and `last_ms` is 0 while no tick
// has been timed.
struct sample_state_t {
    int shown = -1;
    double accumulated = 0.0;
    uint32_t last_ms = 0;
};
sample_state_t g_sample;

// The clamp lets a caller pass the -1 of a fresh state (an empty text) and keeps the byte count
// within the 45 bytes of the sample. A sample with characters of another UTF-8 length would be cut
// in the middle of one.
std::string SampleText(int characters) {
    // UTF-8: three bytes for each of these characters.
    return std::string(kSample, static_cast<size_t>(std::clamp(characters, 0, 15)) * 3);
}

// Advances the sample by the time since its own last call, so the speed does not depend on how
// often it is called. The delay is read anew at each call; a moved speed slider therefore shows at
// once.
void TickSample(pw::DialogPage& page) {
    const uint32_t now = platform::os::MonotonicMilliseconds();
    const double elapsed = g_sample.last_ms ? (now - g_sample.last_ms) / 1000.0 : 0.0;
    g_sample.last_ms = now;
    const double delay = scenario::TextSpeedDelay(st::TextSpeed);
    // No delay means the text appears whole. The animation's state is left alone and goes on from
    // there when a delay returns.
    if (delay <= 0.0) {
        page.SetText(1255, SampleText(15));
        return;
    }
    if (g_sample.shown < 0) {
        g_sample.shown = 0;
    } else {
        g_sample.accumulated += elapsed;
        // A slow tick may owe several characters: with a delay of 0.25 s and 0.6 s gathered, two
        // are added and 0.1 s stays for the next tick.
        while (g_sample.shown < 15 && g_sample.accumulated >= delay) {
            ++g_sample.shown;
            g_sample.accumulated -= delay;
        }
        // Once all 15 characters stand, the time gathers up to half a second before the sample
        // starts over. What is left beyond that counts towards the first character.
        if (g_sample.shown >= 15 && g_sample.accumulated >= 0.5) {
            g_sample.accumulated -= 0.5;
            g_sample.shown = 0;
        }
    }
    page.SetText(1255, SampleText(g_sample.shown));
}

// Changes the controls only; the settings are the caller's to set. `row` indexes the table
// unchecked and must be 0 to 4.
void ShowAutoRow(pw::DialogPage& page, int row) {
    page.SetValue(1260, row);
    page.SetText(1259, kAutoSpeeds[static_cast<size_t>(row)].label);
}

// The chosen face's upright styles; the one of the message font's weight selected.
void ShowStyles(pw::DialogPage& page, const std::string& face, const std::string& remembered) {
    std::vector<platform::text::FaceStyle> styles = platform::text::FamilyStyles(Utf8FromAnsi(face));
    std::vector<std::string> names;
    for (const platform::text::FaceStyle& style : styles) names.push_back(style.name);
    // This also removes the slanted styles from `names`, so it has to come before SetEntries: the
    // index it returns counts in the shortened list.
    const int selection = KeepUprightStyles(&names, remembered);
    page.SetEntries(1137, names);
    page.Select(1137, selection);
}

// The name of the style the message font's weight shows as.
std::string StyleOfWeight(const std::string& face, int32_t weight) {
    std::string best;
    // Larger than any real difference of weights, so the first upright style is taken whatever its
    // weight. On a tie the style listed first stays: for 500 between 400 and 600, whichever comes
    // earlier. A face without upright styles gives an empty name, which selects nothing.
    int32_t distance = 1 << 30;
    for (const platform::text::FaceStyle& style : platform::text::FamilyStyles(Utf8FromAnsi(face))) {
        if (!AcceptsUprightStyle(style.name)) continue;
        const int32_t d = std::abs(style.weight - weight);
        if (d < distance) {
            distance = d;
            best = style.name;
        }
    }
    return best;
}

// Brings the font controls in line with the message font in use, not with what was last clicked.
// It therefore runs after each change of the font has been read back.
void ShowFont(pw::DialogPage& page) {
    const std::string face = MessageFontFace();
    ShowStyles(page, face, StyleOfWeight(face, scenario::UserMessageFontDesc().lf.lfWeight));
    page.SetText(1340, Utf8FromAnsi(face));
    // The adjustment is a fraction shown in percent, cut towards zero: 0.25 shows as 25.
    page.SetText(1348, std::to_string(static_cast<int>(GetFontAdjust(face.c_str(), true) * 100.0f)));
    // The list holds UTF-8 and the face is in the narrow encoding, so each entry is converted
    // before the comparison. A face that is not in the list leaves the selection as it was.
    std::vector<std::string>& entries = page.find(1339)->entries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (AnsiFromUtf8(entries[i]) == face) page.Select(1339, static_cast<int>(i));
}

// Builds the controls; the other functions reach them by these numbers alone. Init fills in the
// values afterwards.
void Layout(pw::DialogPage& page) {
    page.Add(1390, pw::GroupControl("メッセージの表示速度"));
    page.Add(1253, pw::SliderControl("##speed", 0, 12));
    page.Add(1255, pw::SameLine(pw::LabelControl("")));
    page.Add(1391, pw::GroupControl("自動送り"));
    page.Add(1259, pw::LabelControl(""));
    page.Add(1260, pw::SameLine(pw::SliderControl("##auto", 0, 4)));
    page.Add(1261, pw::CheckBoxControl("音声のないメッセージを読み飛ばす"));
    page.Add(1392, pw::GroupControl("早送り"));
    page.Add(1257, pw::CheckBoxControl("未読のメッセージも早送りする"));
    page.Add(1258, pw::SameLine(pw::CheckBoxControl("早送りをできるだけ解除しない")));
    page.Add(1393, pw::GroupControl("表示"));
    page.Add(1262, pw::CheckBoxControl("ルビを表示する"));
    page.Add(1263, pw::SameLine(pw::CheckBoxControl("既読のメッセージの色を変える")));
    page.Add(1264, pw::SameLine(pw::CheckBoxControl("ボタンを自動的に隠す")));
    page.Add(1394, pw::GroupControl("ウィンドウの透明度"));
    page.Add(1325, pw::SliderControl("##alpha", 0, 255));
    page.Add(1251, pw::SameLine(pw::EditControl("##alpha_edit", 3)));
    page.Add(1395, pw::GroupControl("フォント"));
    page.Add(1340, pw::LabelControl(""));
    // The default face goes first and is skipped in the loop below, so it is listed once. The
    // reference is used up before the next Add.
    pw::PageControl& fonts = page.Add(1339, pw::DropDownControl("変更"));
    fonts.entries.push_back(Utf8FromAnsi(DefaultMessageFontFace()));
    // The faces whose metrics are known.
    for (const std::string& face : scenario::KnownMetricsFaces())
        if (AnsiFromUtf8(face) != DefaultMessageFontFace()) fonts.entries.push_back(face);
    page.Add(1137, pw::SameLine(pw::DropDownControl("##style")));
    page.Add(1348, pw::LabelControl(""));
    page.Add(1347, pw::SameLine(pw::ButtonControl("調整")));
    page.Add(1265, pw::ButtonControl("このページを初期設定に戻す"));
}

// Ties a check box to the setting it switches, which is stored as 0 or 1.
struct check_setting_t {
    int control;
    int32_t* value;
};
// Init, ResetPage, Command and Destroy all go through this table. A new check box also needs its
// control in Layout, its default in ResetPage and its name in the registry lists of ResetPage and
// Destroy.
std::array<check_setting_t, 6> Checks() {
    return {{{1257, &st::MsgSkipUnseen},
             {1258, &st::MsgSkipLowCancel},
             {1262, &st::MsgUseRuby},
             {1261, &st::MsgAutoNoVoiceToSkip},
             {1263, &st::MsgAlreadyColor},
             {1264, &st::MsgBtnAutoHide}}};
}

// Fills the controls from the settings. The transparency is set directly here and not through
// SetWindowAlpha, since the setting itself does not change.
void Init(pw::DialogPage& page) {
    page.SetValue(1325, g_wnd_color_hsv[3]);
    page.SetText(1251, std::to_string(g_wnd_color_hsv[3]));
    for (const check_setting_t& c : Checks()) page.SetCheck(c.control, *c.value != 0);
    page.SetValue(1253, st::TextSpeed);
    // Clearing the state first makes the sample start from its beginning each time the page opens,
    // without counting the time since it was last shown.
    g_sample = {};
    TickSample(page);
    ShowAutoRow(page, AutoSpeedRow(st::MsgAutoUnit));
    ShowFont(page);
    AttachHelpTexts(page, {{1257,
                            "早送りモードの時、まだ読んでいないメッセージも早送りします。\r\nCtrlキーを押して"
                            "いる時は、この設定にかかわ"
                            "らず早送りします。"},
                           {1258, "早送りモードをできるだけ解除しないようにします。"},
                           {1262, "難しい漢字にルビを振ります。\r\n次のメッセージから有効になります。"},
                           {1253, "メッセージの表示速度を調整します。"},
                           {1260, "自動送りモードの時、次のメッセージへ進める速さを調整します。"},
                           {1261, "自動送りモードの時、音声のないメッセージを読み飛ばします。"},
                           {1325, "メッセージウィンドウの透明度を調整します。"},
                           {1251, "メッセージウィンドウの透明度を調整します。"},
                           {1265, ""},
                           {1263,
                            "既に読んだことのあるメッセージを、いつもと違う色で表示します。\r\n次のメッセージ"
                            "から有効になります。"},
                           {1264, "メッセージウィンドウのボタンを、使っていないときに隠します。"},
                           {1339,
                            "メッセージウィンドウに表示する文字のフォントを変更します。\r\n表示する高さがおか"
                            "しい場合、『縦方向の位"
                            "置』を調整してください。\r\n次のメッセージから有効になります。"},
                           {1347,
                            "メッセージウィンドウに表示する文字の縦方向の位置を調整します。\r\n次のメッセージ"
                            "から有効になります。"}});
}

// Puts the defaults into the running settings, the controls and the registry together. The values
// below are written out here, so a changed default has to be changed here too.
void ResetPage(pw::DialogPage& page) {
    g_wnd_color_hsv = kDefaultWndColorHSV;
    // The packed colour is derived from the HSV parts, and the message windows have a copy of
    // their own; all three must change together, as in SetWindowAlpha.
    st::WndColor = st::HsvToArgb(g_wnd_color_hsv);
    scenario::settings::window_colour = st::WndColor;
    page.SetValue(1325, g_wnd_color_hsv[3]);
    page.SetText(1251, std::to_string(g_wnd_color_hsv[3]));
    st::MsgUseRuby = 1;
    st::MsgSkipUnseen = 0;
    st::MsgSkipLowCancel = 0;
    st::TextSpeed = 8;
    st::MsgAutoUnit = 60;
    st::MsgAutoInterval = 1000;
    st::MsgAutoNoVoiceToSkip = 0;
    st::MsgAlreadyColor = 0;
    st::MsgBtnAutoHide = 0;
    for (const check_setting_t& c : Checks()) page.SetCheck(c.control, *c.value != 0);
    page.SetValue(1253, st::TextSpeed);
    // Row 2 is the one with the unit 60 and the interval 1000 set above.
    ShowAutoRow(page, 2);
    // The stored font has to be gone before the setting is read again, and the windows and the
    // page take the font only after that. In another order they would still show the old one.
    DeleteRegistryValue(kRegCurrentUser, "main", "MessageFont");
    st::ReadMessageFontSetting();
    scenario::RefreshWindowFont();
    ShowFont(page);
    for (const char* name :
         {"MsgSkipUnseen", "MsgSkipLowCancel", "MsgUseRuby", "TextSpeed", "MsgAutoInterval", "MsgAutoUnit",
          "MsgAutoNoVoiceToSkip", "MsgAlreadyColor", "MsgBtnAutoHide", "WndColor", "WndColorHSV"})
        DeleteRegistryValue(kRegCurrentUser, "main", name);
}

// The weight of the style selected in the style list; the default's without one.
int32_t WeightOfStyle(const std::string& face, const pw::DialogPage& page) {
    // Looks the selected name up among the face's styles. The list must already belong to `face`;
    // a name the face does not have falls through to the default weight.
    const int style = page.Selection(1137);
    if (style >= 0) {
        const std::string& name = page.find(1137)->entries[static_cast<size_t>(style)];
        for (const platform::text::FaceStyle& s : platform::text::FamilyStyles(Utf8FromAnsi(face)))
            if (s.name == name) return s.weight;
    }
    return scenario::DefaultMessageFontDesc().lf.lfWeight;
}

// Applies a control's change to the running settings at once. Apart from the font and the page
// reset, the registry is written only when Destroy runs.
void Command(pw::DialogPage& page, int id) {
    switch (id) {
        case 1253:
            st::TextSpeed = page.Value(1253);
            return;
        case 1260: {
            const auto& row = kAutoSpeeds[static_cast<size_t>(std::clamp(page.Value(1260), 0, 4))];
            st::MsgAutoUnit = row.unit;
            st::MsgAutoInterval = row.interval;
            page.SetText(1259, row.label);
            return;
        }
        case 1325:
            SetWindowAlpha(page, page.Value(1325));
            return;
        case 1251: {
            uint32_t typed = 0;
            // Text that is no unsigned number counts as 0.
            if (!ParseUnsigned(page.Text(1251), &typed)) typed = 0;
            // The limit keeps a huge number positive through the conversion: 4294967295 would turn
            // into -1 and be clamped to 0, but as 2147483647 it ends at 255.
            SetWindowAlpha(page, static_cast<int32_t>(std::min<uint32_t>(typed, 0x7FFFFFFF)));
            return;
        }
        case 1339: {
            // A new face keeps the style chosen before, where it has one of that name.
            const int chosen = page.Selection(1339);
            if (chosen < 0) return;
            const std::string face = AnsiFromUtf8(page.find(1339)->entries[static_cast<size_t>(chosen)]);
            const int style = page.Selection(1137);
            const std::string remembered =
                style >= 0 ? page.find(1137)->entries[static_cast<size_t>(style)] : std::string();
            // The list must hold the new face's styles before WeightOfStyle reads the selection
            // from it. If "Bold" was chosen and the new face has no such style, nothing is
            // selected and the default weight is used; ShowFont then selects the upright style
            // nearest to it.
            ShowStyles(page, face, remembered);
            ChooseMessageFont(face, WeightOfStyle(face, page));
            ShowFont(page);
            return;
        }
        case 1137:
            ChooseMessageFont(MessageFontFace(), WeightOfStyle(MessageFontFace(), page));
            ShowFont(page);
            return;
        case 1347:
            if (ShowFontAdjustDialog() == 1) {
                scenario::RefreshWindowFont();
                ShowFont(page);
            }
            return;
        case 1265:
            if (AskResetPage()) ResetPage(page);
            return;
        default:
            // The check boxes share this branch; an id that is not in the table changes nothing.
            for (const check_setting_t& c : Checks())
                if (c.control == id) *c.value = page.IsChecked(id) ? 1 : 0;
            return;
    }
}

// Stores the page's settings. The message font is missing from the list because ChooseMessageFont
// writes it when it is chosen.
void Destroy(pw::DialogPage& page) {
    for (const check_setting_t& c : Checks()) *c.value = page.IsChecked(c.control) ? 1 : 0;
    for (const char* name :
         {"MsgSkipUnseen", "MsgSkipLowCancel", "MsgUseRuby", "TextSpeed", "MsgAutoInterval", "MsgAutoUnit",
          "MsgAutoNoVoiceToSkip", "MsgAlreadyColor", "MsgBtnAutoHide"})
        st::WriteSettingIfChanged(name);
    // The colour is saved in two forms, the packed value and the HSV parts it comes from.
    WriteRegistryDwordIfChanged("main", "WndColor", st::WndColor, st::HsvToArgb(kDefaultWndColorHSV));
    SaveWndColorHSV();
}

}  // namespace message_settings_page_local

// The slider row for a stored unit: 60 gives row 2, 90 gives row 1 (80 is the first unit not above
// it), and 5, below every unit, gives the normal row 2.
int AutoSpeedRow(int32_t unit) {
    const auto& speeds = message_settings_page_local::kAutoSpeeds;
    for (size_t i = 0; i < speeds.size(); ++i)
        if (speeds[i].unit <= unit) return static_cast<int>(i);
    return 2;
}

// The one way by which both the slider and the number field change the transparency. On a page
// without the slider nothing happens, not even to the setting.
void SetWindowAlpha(platform::window::DialogPage& page, int32_t alpha) {
    alpha = std::clamp(alpha, 0, 255);
    if (page.find(1325) == nullptr) return;
    page.SetValue(1325, alpha);
    SyncEditNumber(page, 1251, alpha);
    // Checked only after the controls are set: a typed 300 becomes 255 and has to be brought back
    // to the field even when the setting is 255 already.
    if (g_wnd_color_hsv[3] == alpha) return;
    g_wnd_color_hsv[3] = alpha;
    settings::WndColor = settings::HsvToArgb(g_wnd_color_hsv);
    scenario::settings::window_colour = settings::WndColor;
}

// The face name in the narrow encoding. It is read with a bound because a name that fills the
// whole array has no NUL behind it.
std::string MessageFontFace() {
    const FontDesc desc = scenario::UserMessageFontDesc();
    return std::string(desc.lf.lfFaceName, strnlen(desc.lf.lfFaceName, sizeof desc.lf.lfFaceName));
}

std::string DefaultMessageFontFace() {
    const FontDesc desc = scenario::DefaultMessageFontDesc();
    return std::string(desc.lf.lfFaceName, strnlen(desc.lf.lfFaceName, sizeof desc.lf.lfFaceName));
}

// Looks for the listed spellings anywhere in the name, so "Bold Italic" is refused. The expression
// is built once, at the first call.
bool AcceptsUprightStyle(const std::string& style) {
    static const std::regex slanted("斜体|イタリック|italic|Italic|ITALIC|oblique|Oblique|OBLIQUE");
    return !std::regex_search(style, slanted);
}

// Drops the slanted styles and returns the index of the remembered one among those left, or -1. An
// exact name wins over a mere beginning: "Bold" finds "Bold" even behind "Bold Condensed", and
// takes "Bold Condensed" only where there is no "Bold".
int KeepUprightStyles(std::vector<std::string>* styles, const std::string& remembered) {
    // Going from the back keeps the indices still to be visited valid after an erase.
    for (size_t i = styles->size(); i-- > 0;)
        if (!AcceptsUprightStyle((*styles)[i]))
            styles->erase(styles->begin() + static_cast<std::ptrdiff_t>(i));
    for (size_t i = 0; i < styles->size(); ++i)
        if ((*styles)[i] == remembered) return static_cast<int>(i);
    // Every name begins with the empty text, so without this line the first style would be
    // selected when none is remembered.
    if (remembered.empty()) return -1;
    for (size_t i = 0; i < styles->size(); ++i)
        if ((*styles)[i].rfind(remembered, 0) == 0) return static_cast<int>(i);
    return -1;
}

void ChooseMessageFontFace(const std::string& face) {
    ChooseMessageFont(face, scenario::DefaultMessageFontDesc().lf.lfWeight);
}

void ChooseMessageFont(const std::string& face, int32_t weight) {
    const FontDesc base = scenario::DefaultMessageFontDesc();
    // The default font is kept as the absence of a stored value.
    if (face == DefaultMessageFontFace() && weight == base.lf.lfWeight) {
        DeleteRegistryValue(kRegCurrentUser, "main", "MessageFont");
    } else {
        LOGFONTA lf = base.lf;
        lf.lfHeight = 22;
        lf.lfWeight = weight;
        lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
        std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
        // At most one byte less than the array is copied, so the NUL from the memset stays behind
        // a long name.
        std::memcpy(lf.lfFaceName, face.data(), std::min(face.size(), sizeof lf.lfFaceName - 1));
        WriteRegistryValue(kRegCurrentUser, "main", "MessageFont", 3, &lf, sizeof lf);
    }
    // Reads back what was just written or deleted, so the running font and the registry agree
    // before the windows refresh.
    settings::ReadMessageFontSetting();
    // The message windows write the next page in the new font.
    scenario::RefreshWindowFont();
}

// The handlers are passed by position. TickSample needs repeated calls while the page is open, as
// it measures the time between them.
sheet_page_t MakeMessagePage() {
    namespace l = message_settings_page_local;
    return BuildSheetPage(119, l::Layout, {l::Init, l::Command, l::TickSample, l::Destroy, {}});
}

}  // namespace quenlow::app
