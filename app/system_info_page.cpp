// The page "動作環境" (dialog 117): the machine the game runs on, for support
// requests; a detail view shows the whole log of this run and a button copies it.
#include <cstdio>
#include <memory>
#include <utility>

#include "app/control_font.h"
#include "app/settings_pages.h"
#include "app/ui_text.h"
#include "graphics/d3d_app.h"
#include "graphics/font_faces.h"
#include "olib/file.h"
#include "olib/log.h"
#include "olib/system_report.h"
#include "platform/window/clipboard.h"
#include "sound/direct_sound.h"

namespace quenlow::app {

namespace system_info_page_local {

namespace pw = platform::window;

constexpr const char* kNone = "none";

// The controls of the summary view, which ShowDetail hides while the log is shown. A control added
// to that view in Layout belongs here too, or it stays visible over the log; group titles are
// handled by their own id range.
constexpr int kInfoControls[] = {1217, 1220, 1218, 1219, 1356, 1221, 1222, 1223, 1224, 1225, 1226, 1227};

// The log of this run; false when it cannot be loaded.
bool LoadLogText(std::string* text) {
    // On failure the caller's text is left as it was, so callers start with an empty string.
    const wchar_t* path = GetLogPath();
    if (!path) return false;
    uint32_t size = 0;
    local_block_t block = LoadFileToMemory(path, &size, 0);
    if (!block) return false;
    text->assign(reinterpret_cast<const char*>(block.get()), size);
    return true;
}

std::string ByteSize(uint64_t count) {
    char text[64] = {};
    FormatByteSize(text, sizeof text, count);
    return text;
}

// The drive numbers of the combo's items, in item order.
std::vector<int> g_drives;
// The detail view's fixed-pitch face, so that the log's columns stand.
ControlFont g_log_font;
// The detail view's grey text on a dark ground.
constexpr uint32_t kLogText = 0xFFC8C8C8u, kLogGround = 0xFF1E1E1Eu;

void Layout(pw::DialogPage& page) {
    const struct {
        int id;
        const char* title;
    } rows[] = {{1217, "プロセッサ"}, {1218, "クロック"}, {1219, "メモリ"}, {1220, "OS"}};
    // Titles take consecutive ids: four from the table, then drive, video and sound, which makes
    // 1400 to 1406. ShowDetail walks exactly this range, so a new group means changing its upper
    // bound as well.
    int title = 1400;
    for (const auto& row : rows) {
        page.Add(title++, pw::GroupControl(row.title));
        page.Add(row.id, pw::LabelControl(""));
    }
    page.Add(title++, pw::GroupControl("ドライブ"));
    page.Add(1356, pw::DropDownControl("##drive"));
    page.Add(1221, pw::LabelControl(""));
    page.Add(1222, pw::LabelControl(""));
    page.Add(1223, pw::LabelControl(""));
    page.Add(title++, pw::GroupControl("ビデオカード"));
    page.Add(1224, pw::LabelControl(""));
    page.Add(1225, pw::LabelControl(""));
    page.Add(title++, pw::GroupControl("サウンドカード"));
    page.Add(1226, pw::LabelControl(""));
    page.Add(1227, pw::LabelControl(""));
    page.Add(1228, pw::CheckBoxControl("詳細表示(&V)"));
    page.Add(1229, pw::ButtonControl("コピー(&C)"));
    page.Add(1230, pw::ReadOnlyTextBoxControl(kLogText, kLogGround));
}

std::string KnownOrNone(const std::string& text) {
    return text.empty() ? kNone : text;
}

// A version of 0 is one the driver did not give.
std::string KnownDriverVersion(uint64_t version) {
    return version == 0 ? std::string() : FormatDriverVersion(version);
}

// The combo gives an item index, not a drive number, and g_drives translates it. With only C and D
// present it holds 2 and 3, so item 1 reads drive 3.
void ShowDrive(pw::DialogPage& page, const machine_reader_t& machine) {
    const int selection = page.Selection(1356);
    // The tests run in this order because a negative selection must be caught before it is cast to
    // an unsigned index, and the index must be in range before g_drives is read. Without a usable
    // drive the three labels are blanked, so nothing of an earlier drive remains.
    if (selection < 0 || static_cast<size_t>(selection) >= g_drives.size() || g_drives[selection] >= 26) {
        for (int id : {1221, 1222, 1223}) page.SetText(id, "");
        return;
    }
    const DriveInfo info = machine.drive(g_drives[static_cast<size_t>(selection)]);
    page.SetText(1221, Utf8FromAnsi(info.volumeLabel));
    page.SetText(1222, ByteSize(info.freeBytes));
    page.SetText(1223, ByteSize(info.totalBytes));
}

void ShowDetail(pw::DialogPage& page, bool detail) {
    for (int id : kInfoControls) page.Show(id, !detail);
    for (int id = 1400; id <= 1406; ++id) page.Show(id, !detail);  // the group titles
    page.Show(1230, detail);
}

void Init(pw::DialogPage& page, const machine_reader_t& machine) {
    // The check box and the visible view must start out agreeing, because Command later derives
    // the view from the box alone.
    page.SetCheck(1228, false);
    ShowDetail(page, false);
    g_log_font.Apply(&page, 1230, FacePresets()[2].records[0], 12);
    std::string log;
    // The result is not needed: if the log cannot be loaded the text stays empty and the detail
    // box is blank.
    LoadLogText(&log);
    page.SetText(1230, Utf8FromAnsi(log));
    if (const SystemReport* report = machine.report()) {
        page.SetText(1217, Utf8FromAnsi(report->cpuName));
        page.SetText(1220, Utf8FromAnsi(report->osName));
        page.SetText(1218, FormatProcessorClock(report->cpuClock));
        page.SetText(1219, ByteSize(report->memory.totalPhys));
        std::vector<std::string> items;
        g_drives.clear();
        int selected = -1;
        for (int i = 0; i < 26; ++i) {
            // An entry whose low 16 bits are all zero gets no item. Items and g_drives grow
            // together, one push each, which keeps the item index valid for both.
            if ((report->drives[i] & 0xFFFF) == 0) continue;
            char item[16];
            std::snprintf(item, sizeof item, " %c: ", 'A' + i);
            items.push_back(item);
            g_drives.push_back(i);
            // The index is taken after the push, so it names the item just added. If several
            // drives have this bit the last one wins; if none has it, item 0 is selected below.
            if (report->drives[i] & 4) selected = static_cast<int>(items.size()) - 1;
        }
        page.SetEntries(1356, items);
        page.Select(1356, selected >= 0 ? selected : 0);
    }
    ShowDrive(page, machine);
    // What is known, and "none" where nothing is: a blank card or a version of noughts
    // would read as a device that is there.
    std::string video, video_version, sound_card, sound_version;
    if (g_d3d_app) {
        video = Utf8FromAnsi(g_d3d_app->identifier.description);
        video_version = KnownDriverVersion(g_d3d_app->identifier.driver_version);
    }
    if (!sound_driver_list.empty()) {
        // Only the first driver in the list is shown, however many there are.
        const sound_driver_info_t& sound = sound_driver_list.front();
        sound_card = Utf8FromAnsi(sound.description);
        // The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32
        // would be undefined. The joined number then has the layout FormatDriverVersion expects.
        sound_version = KnownDriverVersion(uint64_t{sound.version_high} << 32 | sound.version_low);
    }
    page.SetText(1224, KnownOrNone(video));
    page.SetText(1225, KnownOrNone(video_version));
    page.SetText(1226, KnownOrNone(sound_card));
    page.SetText(1227, KnownOrNone(sound_version));
    AttachHelpTexts(page,
                    {{1228, "動作環境の表示方法を変更します。"},
                     {1229,
                      "現在の動作環境などをクリップボードにコピーします。\r\nサポートメールを送る際にCtrl+"
                      "Vで貼り付けます。"}});
}

// Handles the page's three active controls: the view check box, the copy button and the drive
// combo. Other ids are ignored.
void Command(pw::DialogPage& page, int id, const machine_reader_t& machine) {
    if (id == 1228) {
        ShowDetail(page, page.IsChecked(1228));
    } else if (id == 1229) {
        std::string log;
        // The file is read again instead of taking the text box's content, which was loaded when
        // the page was set up. If that fails the clipboard is not touched.
        if (!LoadLogText(&log)) return;
        log.push_back('\0');
        pw::SetClipboardBytes(log);
    } else if (id == 1356) {
        ShowDrive(page, machine);
    }
}

}  // namespace system_info_page_local

// The clock counts hundredths of a megahertz. 320000 gives "3.20GHz" and 99999 gives "999.99MHz";
// the gigahertz form drops the remaining digits without rounding, so 359999 gives "3.59GHz".
std::string FormatProcessorClock(uint32_t clock) {
    char text[32];
    if (clock >= 100000)
        std::snprintf(text, sizeof text, "%u.%02uGHz", clock / 100000, (clock / 1000) % 100);
    else
        std::snprintf(text, sizeof text, "%u.%02uMHz", clock / 100, clock % 100);
    return text;
}

// Splits the number into four 16-bit fields, highest first, and pads all but the first with zeros:
// the fields 31, 15, 1 and 2 give "31.15.01.0002".
std::string FormatDriverVersion(uint64_t version) {
    char text[48];
    std::snprintf(text, sizeof text, "%u.%02u.%02u.%04u", static_cast<unsigned>(version >> 48),
                  static_cast<unsigned>((version >> 32) & 0xFFFF),
                  static_cast<unsigned>((version >> 16) & 0xFFFF), static_cast<unsigned>(version & 0xFFFF));
    return text;
}

sheet_page_t MakeSystemInfoPage(machine_reader_t machine) {
    namespace l = system_info_page_local;
    // Both callbacks hold the same reader through the shared pointer, so it lives as long as
    // either of them. The font and the drive list are not held this way: they are shared by the
    // whole namespace, and the font applied in Init is released by the page's fourth callback.
    auto shared = std::make_shared<const machine_reader_t>(std::move(machine));
    return BuildSheetPage(
        117, l::Layout,
        {[shared](platform::window::DialogPage& page) { l::Init(page, *shared); },
         [shared](platform::window::DialogPage& page, int id) { l::Command(page, id, *shared); },
         {},
         [](platform::window::DialogPage&) { l::g_log_font.Release(); },
         {}});
}

}  // namespace quenlow::app
