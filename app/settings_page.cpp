// The page "その他" (dialog 115): the automatic cursor and its speed, help balloons,
// disguises, texture filters, image caching, pausing while inactive, scenario effects,
// the 3D field's passes, the cursor design and the battle options (the battle group
// is the battle system's). Values take effect at once (the field's passes where the
// field next prepares them: shadows at once, the rest with the next map); the texture
// filters are written at once, the rest when the page closes. The page has no boxes
// for "LimitDifferenceCG" and "BtlReopen", so it leaves both as they are.
#include <array>

#include "app/cursor.h"
#include "app/frame.h"
#include "app/settings.h"
#include "app/settings_pages.h"
#include "app/shell_state.h"
#include "app/ui_text.h"
#include "battle/system/battle_options.h"
#include "graphics/d3d_app.h"
#include "graphics/image_cache.h"
#include "graphics/settings.h"
#include "graphics/shell_services.h"
#include "olib/registry_settings.h"
#include "olib/system_report.h"
#include "platform/window/overlay/dialog_page.h"

namespace quenlow::app {

namespace settings_page_local {

namespace pw = platform::window;
namespace st = settings;
namespace gs = graphic::settings;

// Indexed by CursorSpeed, whose values run from 1 (the fastest) to 4 (the slowest); entry 0 only
// pads the table so that the speed can be the index.
constexpr const char* kSpeedNames[] = {"", "瞬時", "高速", "中速", "低速"};
// Indexed by filter kind. The labels must stay distinct, because SelectedFilterKind finds the kind
// again by comparing the text of the chosen entry.
constexpr const char* kFilterLabels[] = {"なし",       "線形",       "異方性(x2)",
                                         "異方性(x4)", "異方性(x8)", "異方性(x16)"};

// The field's passes have boxes so that a player whose renderer started them off
// (the software renderer's preset) can switch them on; a level of reflection other
// than 1 is kept while its box stays checked.
constexpr int kShadowBox = 1330, kGlareBox = 1331, kBumpBox = 1332, kReflectBox = 1333;
// The level that checking the reflection box brings back. ShowValues takes it from any level other
// than 0, so unchecking the box, which sets the level to 0, doesn't lose it.
int32_t g_reflect_level_on = 1;

// Reusing images is on by default only when the machine reports at least 2^30 bytes of physical
// memory; 512 MiB gives 0.
int32_t PageImageCacheDefault() {
    return GetTotalPhysicalMemory() >= (uint64_t{1} << 30) ? 1 : 0;
}

void RefreshBalloonLabel(pw::DialogPage& page) {
    char text[64];
    // BalloonTime is in milliseconds and is shown with one decimal, cut rather than rounded: 1500
    // gives 1500 / 1000 = 1 and (1500 / 100) % 10 = 5, so "1.5".
    std::snprintf(text, sizeof text, "表示まで %d.%d秒", st::BalloonTime / 1000,
                  (st::BalloonTime / 100) % 10);
    page.SetText(1207, text);
    page.Enable(1207, st::BalloonEnable != 0);
    page.Enable(1208, st::BalloonEnable != 0);
}

void RefreshSpeedLabel(pw::DialogPage& page) {
    // The speed comes from the settings and may lie outside the table, so it is clamped before it
    // is used as an index. Only the label is affected; CursorSpeed keeps its value.
    const int32_t speed = std::clamp(st::CursorSpeed, 1, 4);
    page.SetText(1204, std::string("速度(") + kSpeedNames[speed] + ")");
    page.Enable(1204, st::CursorAutoMove != 0);
    page.Enable(1205, st::CursorAutoMove != 0);
}

// Rebuilds one filter list from what the device can do. The selection stays at -1 when the current
// setting isn't among the kinds offered, for example x16 on a device that reaches x4; the setting
// itself is left alone.
void FillFilters(pw::DialogPage& page, int control, int32_t setting) {
    // Without a device the limit counts as 1, which leaves just the first two kinds.
    const uint32_t anisotropy = g_d3d_app ? g_d3d_app->caps.max_anisotropy : 1;
    pw::PageControl* c = page.find(control);
    c->entries.clear();
    c->selection = -1;
    for (int kind : TextureFilterKinds(anisotropy)) {
        c->entries.push_back(kFilterLabels[kind]);
        // The selection is a position in the list, not a kind, so it is taken from the entry that
        // was just added.
        if (kind == setting) c->selection = static_cast<int>(c->entries.size()) - 1;
    }
}

// The way back from a list position to a filter kind, going through the label so that it doesn't
// depend on which kinds FillFilters left out. Gives -1 when nothing is selected, and Command then
// changes nothing.
int SelectedFilterKind(const pw::DialogPage& page, int control) {
    const int selection = page.Selection(control);
    if (selection < 0) return -1;
    const std::string& label = page.find(control)->entries[static_cast<size_t>(selection)];
    for (int kind = 0; kind < 6; ++kind)
        if (label == kFilterLabels[kind]) return kind;
    return -1;
}

// Adds the controls in the order given. The ids are the link to ShowValues, Command, Destroy and
// the help texts, so a changed id has to change there too. The two empty labels get their text
// from the Refresh functions.
void Layout(pw::DialogPage& page) {
    page.Add(1390, pw::GroupControl("マウスカーソル"));
    page.Add(1203, pw::CheckBoxControl("マウスカーソル自動移動"));
    page.Add(1204, pw::LabelControl(""));
    // The slider runs against CursorSpeed: position 4 is speed 1. ShowValues and Command both
    // convert with 5 minus the value.
    page.Add(1205, pw::SameLine(pw::SliderControl("##speed", 1, 4)));
    page.Add(1211, pw::DropDownControl("マウスカーソル"));
    page.Add(1206, pw::CheckBoxControl("説明ウィンドウ"));
    page.Add(1207, pw::LabelControl(""));
    // Positions are steps of 500 ms, so 0 to 3 cover 0 to 1500 ms.
    page.Add(1208, pw::SameLine(pw::SliderControl("##balloon", 0, 3)));
    page.Add(1391, pw::GroupControl("偽装"));
    page.Add(1209, pw::DropDownControl("ウィンドウ"));
    page.Add(1210, pw::DropDownControl("フルスクリーン"));
    page.Add(1392, pw::GroupControl("画面"));
    page.Add(1214, pw::DropDownControl("フィルタ(min)"));
    page.Add(1215, pw::DropDownControl("フィルタ(max)"));
    page.Add(1352, pw::CheckBoxControl("画像を再利用し高速化する"));
    page.Add(1212, pw::CheckBoxControl("非アクティブ時に一時停止する"));
    page.Add(1213, pw::CheckBoxControl("シナリオパートのエフェクトを有効化"));
    page.Add(1318, pw::CheckBoxControl("シナリオパートでキャラを脱がせる"));
    page.Add(1394, pw::GroupControl("3Dマップ"));
    page.Add(kShadowBox, pw::CheckBoxControl("影を表示する"));
    page.Add(kGlareBox, pw::CheckBoxControl("光のグレアを表示する"));
    page.Add(kBumpBox, pw::CheckBoxControl("法線マップで凹凸を付ける"));
    page.Add(kReflectBox, pw::CheckBoxControl("映り込みを表示する"));
    page.Add(1393, pw::GroupControl("バトル"));
    page.Add(battle::kSkipBox, pw::CheckBoxControl("バトル中のスキップを常時有効"));
    page.Add(battle::kTextBox, pw::CheckBoxControl("ユニット情報の表示を常時有効"));
    page.Add(battle::kExclamationBox, pw::CheckBoxControl("遭遇時にびっくりして立ち止まる"));
    page.Add(battle::kSortList, pw::DropDownControl("整頓"));
    page.Add(1216, pw::ButtonControl("このページを初期設定に戻す"));
}

// Brings the controls in line with the settings, both when the page opens and after a reset. The
// lists at 1209 to 1211 must already have their entries, which Init sees to.
void ShowValues(pw::DialogPage& page) {
    // In full screen the box is shown checked and disabled whatever the setting says. That check
    // mark isn't the player's choice, so Destroy ignores the box there.
    page.SetCheck(1212, pause_while_inactive != 0 || !g_shell.windowed);
    page.Enable(1212, g_shell.windowed);
    page.SetCheck(1213, st::AdvEffectEnable != 0);
    page.SetCheck(1352, gs::enable_image_cache != 0);
    page.Select(1211, st::CursorImage);
    page.Select(1209, st::WindowDisguiseType);
    page.Select(1210, st::FullScreenDisguiseType);
    page.SetCheck(1206, st::BalloonEnable != 0);
    // A time between two steps shows as the lower one: 700 ms gives position 1. BalloonTime itself
    // isn't rounded here.
    page.SetValue(1208, st::BalloonTime / 500);
    RefreshBalloonLabel(page);
    page.SetCheck(1203, st::CursorAutoMove != 0);
    page.SetValue(1205, 5 - st::CursorSpeed);
    RefreshSpeedLabel(page);
    FillFilters(page, 1214, gs::texture_filter_min);
    FillFilters(page, 1215, gs::texture_filter_mag);
    page.SetCheck(kShadowBox, st::ShadowEnable != 0);
    page.SetCheck(kGlareBox, st::GlareEnable != 0);
    page.SetCheck(kBumpBox, st::BumpEnable != 0);
    page.SetCheck(kReflectBox, st::ReflectLevel != 0);
    if (st::ReflectLevel != 0) g_reflect_level_on = st::ReflectLevel;
}

// Fills the lists first and reads the stored filters next, because ShowValues selects entries and
// shows the filters from memory.
void Init(pw::DialogPage& page) {
    std::vector<std::string> designs;
    for (const cursor_design_t& design : CursorDesigns()) designs.push_back(Utf8FromAnsi(design.name));
    page.SetEntries(1211, designs);
    // The position in each list is the number stored for the disguise, so the order mustn't
    // change. The full-screen list lacks the fourth entry, the task tray.
    page.SetEntries(1209, {"偽装しない", "全面真っ黒にする", "メモ帳を装う", "タスクトレイに格納"});
    page.SetEntries(1210, {"偽装しない", "全面真っ黒にする", "メモ帳を装う"});
    // A filter stored meanwhile (by another copy of the page) wins over memory.
    uint32_t stored = 0;
    // The filter in memory is replaced only when the read succeeds; otherwise it stays as it is.
    if (ReadStrictDword("main", "TextureFilterMin", &stored))
        gs::texture_filter_min = static_cast<int32_t>(stored);
    if (ReadStrictDword("main", "TextureFilterMag", &stored))
        gs::texture_filter_mag = static_cast<int32_t>(stored);
    // Must come before ShowValues, which replaces it only when reflections are on. If they are
    // off, checking the box then gives level 1.
    g_reflect_level_on = 1;
    ShowValues(page);
    battle::init_battle_options_page(page);
    AttachHelpTexts(
        page,
        {{1206, "特定のメニューで説明が吹き出しで表示されます。"},
         {1208, "説明ウィンドウを表示するまでの時間を調整します。"},
         {1203, "メニューが表示されたときに自動的にマウスカーソルが移動します。"},
         {1205, "自動的に移動するときのマウスカーソルの速度を調整します。"},
         {1211, "マウスカーソルの見た目を変更します。"},
         {1213,
          "シナリオパートのエフェクトを有効にします。\r\n無効にするとエフェクトが抑えられ、より高速に動"
          "作するように"
          "なります。"},
         {1352,
          "画像を再利用し、高速に早送りやパートの切り替えをできるようにします。\r\nメモリが少ない環境で"
          "は効果が弱い場"
          "合があります。"},
         {1214, "画像を表示するときの補間の種類を選びます。\r\n基本的に下のものほど滑らかになります。"},
         {1215, "画像を表示するときの補間の種類を選びます。\r\n基本的に下のものほど滑らかになります。"},
         {1209, "ウィンドウモード時の偽装の種類です。\r\nゲーム中にF1を押すと偽装します。"},
         {1210, "フルスクリーン時の偽装の種類です。\r\nゲーム中にF1を押すと偽装します。"},
         {1216, ""},
         {kShadowBox, "3Dマップで人物や物の影を描きます。\r\nソフトウェアで描画する環境では初めはオフです。"},
         {kGlareBox,
          "3Dマップで明るい光の周りに光芒を描きます。\r\nソフトウェアで描画する環境では初めはオフです。"},
         {kBumpBox,
          "3Dマップの壁や床に法線マップで凹凸の陰影を付けます。\r\nソフトウェアで描画する環境では初めはオ"
          "フです。"},
         {kReflectBox,
          "3Dマップの水面や床への映り込みを描きます。\r\nオフから切り替えると次のマップから表示されます。"
          "\r\nソフトウェアで描画する環境では初めはオフです。"},
         {1212,
          "デスクトップやほかのウィンドウをクリックするなどして\r\nゲームを非アクティブにしたときに、ゲ"
          "ームの進行を一時"
          "的に停止します。"}});
}

// The values the page writes when it closes, with the page's defaults.
struct page_value_t {
    // Name of the value under "main" in the registry.
    const char* name;
    // Points at the live setting, so a write through it changes the running game at once.
    int32_t* value;
    // What ResetPage puts back, and what Destroy compares with to decide whether the value needs
    // storing.
    int32_t page_default;
};
// Built anew on each call, because some defaults are worked out at run time: the image cache from
// the memory, the field's passes from FieldPassDefault, the cursor from g_cursor_image. A value
// added here takes part in both the reset and the writing at close.
std::vector<page_value_t> PageValues() {
    return {{"BalloonEnable", &st::BalloonEnable, 1},
            {"BalloonTime", &st::BalloonTime, 500},
            {"AdvEffectEnable", &st::AdvEffectEnable, 1},
            {"EnableImageCache", &gs::enable_image_cache, PageImageCacheDefault()},
            {"ShadowEnable", &st::ShadowEnable, st::FieldPassDefault()},
            {"GlareEnable", &st::GlareEnable, st::FieldPassDefault()},
            {"BumpEnable", &st::BumpEnable, st::FieldPassDefault()},
            {"ReflectLevel", &st::ReflectLevel, st::FieldPassDefault()},
            {"CursorAutoMove", &st::CursorAutoMove, 1},
            {"CursorSpeed", &st::CursorSpeed, 4},
            {"CursorImage", &st::CursorImage, st::g_cursor_image},
            {"LimitDifferenceCG", &st::LimitDifferenceCG, 0},
            {"HSceneSkip", &st::HSceneSkip, 1},
            {"WindowDisguiseType", &st::WindowDisguiseType, 2},
            {"FullScreenDisguiseType", &st::FullScreenDisguiseType, 2}};
}

void ResetPage(pw::DialogPage& page) {
    for (const page_value_t& v : PageValues())
        if (std::string_view(v.name) != "LimitDifferenceCG") *v.value = v.page_default;
    st::LimitDifferenceCG = 0;
    // In full screen too: its stored value goes below, and a later window must not
    // pause on a choice the player reset.
    pause_while_inactive = 0;
    // The controls have to follow the reset, not just for show: Destroy reads boxes 1212, 1213 and
    // 1352 back into the settings and would otherwise bring the old choices back.
    ShowValues(page);
    // Both lists show "線形"; only filters already stored are written back as 1.
    page.Select(1214, 1);
    // Position 1 exists on any device, since TextureFilterKinds starts with kinds 0 and 1.
    page.Select(1215, 1);
    for (const char* name : {"TextureFilterMin", "TextureFilterMag"})
        if (RegValueExists("main", name)) WriteRegistryDword(1, "main", name);
    // With the settings at their defaults and nothing stored, the writes in Destroy find nothing
    // to store, so the values stay deleted after the page closes.
    for (const page_value_t& v : PageValues()) DeleteRegistryValue(kRegCurrentUser, "main", v.name);
    DeleteRegistryValue(kRegCurrentUser, "main", "PauseInactive");
}

// Applies a change to the live settings as soon as a control reports it. Boxes 1212, 1213 and 1352
// have no case here; Destroy reads them when the page closes.
void Command(pw::DialogPage& page, int id) {
    switch (id) {
        case 1203:
            st::CursorAutoMove = page.IsChecked(1203) ? 1 : 0;
            RefreshSpeedLabel(page);
            break;
        case 1205:
            // The reverse of the conversion in ShowValues: position 4 gives speed 1, position 1
            // gives speed 4.
            st::CursorSpeed = 5 - page.Value(1205);
            RefreshSpeedLabel(page);
            break;
        case 1206:
            st::BalloonEnable = page.IsChecked(1206) ? 1 : 0;
            RefreshBalloonLabel(page);
            break;
        case 1208:
            st::BalloonTime = page.Value(1208) * 500;
            RefreshBalloonLabel(page);
            break;
        case 1209:
        case 1210:
        case 1211: {
            const int chosen = page.Selection(id);
            // With nothing selected the setting keeps its value, so -1 is never stored as a type
            // or design.
            if (chosen < 0) break;
            (id == 1209   ? st::WindowDisguiseType
             : id == 1210 ? st::FullScreenDisguiseType
                          : st::CursorImage) = chosen;
            break;
        }
        case 1214:
        case 1215: {
            const int kind = SelectedFilterKind(page, id);
            if (kind < 0) break;
            // A reference, so the assignment below reaches the live filter of the list that was
            // used.
            int32_t& setting = id == 1214 ? gs::texture_filter_min : gs::texture_filter_mag;
            setting = kind;
            WriteRegistryDwordIfChanged("main", id == 1214 ? "TextureFilterMin" : "TextureFilterMag",
                                        static_cast<uint32_t>(kind), 1);
            if (g_shell.loopStarted) RunFrameGuarded(false);
            break;
        }
        case kShadowBox:
            st::ShadowEnable = page.IsChecked(id) ? 1 : 0;
            break;
        case kGlareBox:
            st::GlareEnable = page.IsChecked(id) ? 1 : 0;
            break;
        case kBumpBox:
            st::BumpEnable = page.IsChecked(id) ? 1 : 0;
            break;
        case kReflectBox:
            // Checking the box returns to the remembered level: with level 2 at opening,
            // unchecking gives 0 and checking again gives 2, not 1.
            st::ReflectLevel = page.IsChecked(id) ? g_reflect_level_on : 0;
            break;
        case 1216:
            // Returns rather than breaks, so that the battle group below doesn't hear of a reset
            // the player refused.
            if (!AskResetPage()) return;
            ResetPage(page);
            break;
        default:
            break;
    }
    // The battle group hears of its own controls and of the reset.
    if (id == battle::kSortList || id == battle::kResetButton) battle::battle_options_page_command(page, id);
}

// Collects what is still only in the controls, then writes the table. The boxes have to be read
// before the loop, because it stores the settings as they stand at that moment.
void Destroy(pw::DialogPage& page) {
    battle::take_battle_options_page(page);
    st::AdvEffectEnable = page.IsChecked(1213) ? 1 : 0;
    gs::enable_image_cache = page.IsChecked(1352) ? 1 : 0;
    // Skipped in full screen, where the box is always checked; taking it would turn pausing on
    // without the player asking.
    if (g_shell.windowed) pause_while_inactive = page.IsChecked(1212) ? 1 : 0;
    for (const page_value_t& v : PageValues())
        WriteRegistryDwordIfChanged("main", v.name, static_cast<uint32_t>(*v.value),
                                    static_cast<uint32_t>(v.page_default));
    if (g_shell.windowed)
        WriteRegistryDwordIfChanged("main", "PauseInactive", static_cast<uint32_t>(pause_while_inactive), 0);
    // Images kept so far are dropped once reuse is off.
    if (gs::enable_image_cache == 0) ClearImageFileCache();
}

}  // namespace settings_page_local

// Kind k from 2 up stands for x2^(k-1), so it needs a limit of at least 1 << (k - 1). A limit of 4
// gives 0, 1, 2, 3; a limit of 0 or 1 gives just 0 and 1.
std::vector<int> TextureFilterKinds(uint32_t max_anisotropy) {
    std::vector<int> kinds = {0, 1};
    for (int kind = 2; kind <= 5; ++kind)
        if (max_anisotropy >= (1u << (kind - 1))) kinds.push_back(kind);
    return kinds;
}

sheet_page_t MakeGamePage() {
    namespace l = settings_page_local;
    // Layout runs right here, while Init, Command and Destroy are handed over as events for
    // whoever runs the page.
    return BuildSheetPage(115, l::Layout, {l::Init, l::Command, {}, l::Destroy, {}});
}

}  // namespace quenlow::app
