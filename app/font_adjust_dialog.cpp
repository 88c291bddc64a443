// The dialog "メッセージ文字の縦方向の位置の調整" (dialog 133): the message font's
// vertical position as a whole percentage of the text height, stored per face under
// the company's shared key; the built-in percentage removes the override.
#include <cstring>
#include <regex>

#include "app/settings.h"
#include "app/settings_pages.h"
#include "app/ui_text.h"
#include "olib/registry_settings.h"
#include "platform/window/dialogs.h"
#include "platform/window/messages.h"

namespace quenlow::app {

namespace font_adjust_dialog_local {

namespace pw = platform::window;

int32_t BuiltInPercent(const std::string& face) {
    return static_cast<int32_t>(GetFontAdjust(face.c_str(), false) * 100.0f);
}

// A signed number; false when the text holds none.
bool ParseSigned(const std::string& text, int32_t* out) {
    if (text.empty() || text == "-") return false;
    const bool negative = text[0] == '-';
    uint32_t magnitude = 0;
    if (!ParseUnsigned(negative ? text.substr(1) : text, &magnitude)) return false;
    *out = negative ? -static_cast<int32_t>(std::min<uint32_t>(magnitude, 100000))
                    : static_cast<int32_t>(std::min<uint32_t>(magnitude, 100000));
    return true;
}

}  // namespace font_adjust_dialog_local

bool AcceptsPercentText(const std::string& text) {
    static const std::regex pattern("\\-?\\d*", std::regex::ECMAScript);
    return std::regex_match(text, pattern);
}

void StoreFontAdjust(const std::string& face, int32_t percent) {
    percent = std::clamp(percent, -999, 999);
    if (percent == font_adjust_dialog_local::BuiltInPercent(face)) {
        DeleteRegistryValue(kRegCompanyRoot, "v1_font", face.c_str());
    } else {
        const float ratio = static_cast<float>(percent) / 100.0f;
        WriteRegistryValue(kRegCompanyRoot, "v1_font", face.c_str(), 4, &ratio, sizeof ratio);
    }
    settings::ReadMessageFontSetting();
}

int ShowFontAdjustDialog() {
    namespace l = font_adjust_dialog_local;
    namespace pw = platform::window;
    const std::string face = MessageFontFace();
    pw::DialogPage dialog(133, {});
    dialog.Add(1268, pw::LabelControl(Utf8FromAnsi(face)));
    dialog.Add(1346, pw::LabelControl(Utf8FromAnsi(DefaultMessageFontFace())));
    dialog.Add(1341, pw::EditControl("##percent", 4));
    dialog.Add(1344, pw::ButtonControl("標準に戻す"));
    dialog.Add(1, pw::ButtonControl("OK"));
    std::string accepted;
    int result = 2;
    pw::PageEvents events;
    events.init = [&](pw::DialogPage& page) {
        page.SetText(1341, std::to_string(static_cast<int32_t>(GetFontAdjust(face.c_str(), true) * 100.0f)));
        accepted = page.Text(1341);
        page.AttachHelpText(1344, "メッセージウィンドウに表示する文字の縦方向の位置を標準設定に戻します。");
        page.AttachHelpText(
            1341,
            "メッセージウィンドウに表示する文字の縦方向の位置を調整します。\r\n次のメッセージから有効"
            "になります。");
    };
    events.command = [&](pw::DialogPage& page, int id) {
        if (id == 1341) {
            // Only a minus and digits are taken; anything else puts the last text back.
            if (AcceptsPercentText(page.Text(1341)))
                accepted = page.Text(1341);
            else
                page.SetText(1341, accepted);
        } else if (id == 1344) {
            if (pw::MessageBox(nullptr, "標準設定に戻しますか？", "確認",
                               pw::kMbYesNo | pw::kMbIconQuestion | pw::kMbDefButton2) == pw::kIdYes) {
                accepted = std::to_string(l::BuiltInPercent(face));
                page.SetText(1341, accepted);
            }
        } else if (id == 1) {
            int32_t percent = 0;
            if (!l::ParseSigned(page.Text(1341), &percent)) return;  // stays open
            StoreFontAdjust(face, percent);
            result = 1;
            page.RequestClose();
        }
    };
    pw::PageTabs caption;
    caption.caption = "メッセージ文字の縦方向の位置の調整";
    pw::RunDialogPage(dialog, events, nullptr, &caption);
    return result;
}

}  // namespace quenlow::app
