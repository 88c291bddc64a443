// The dialog "メッセージ文字の縦方向の位置の調整" (dialog 133): the message font's
// vertical position as a whole percentage of the text height, stored per face under
// the company's shared key; the built-in percentage removes the override.
#include <cmath>
#include <cstring>
#include <regex>

#include "app/settings.h"
#include "app/settings_pages.h"
#include "app/shell_state.h"
#include "app/ui_text.h"
#include "graphics/d3d_font.h"
#include "graphics/font_desc.h"
#include "olib/registry_settings.h"
#include "platform/text/font.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialogs.h"
#include "scenario/message/message_fonts.h"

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

// The preview's size: as wide as the design area's scale asks, and never so narrow
// that the two samples run into each other.
constexpr uint32_t kPreviewHeight = 72;

uint32_t PreviewWidth() {
    const float scale = std::min(static_cast<float>(settings::ScreenWidth) / 1280.0f,
                                 static_cast<float>(settings::ScreenHeight) / 720.0f);
    return std::max<uint32_t>(static_cast<uint32_t>(scale * 427.0f), 560);
}

// The sample text for one face, centred on `x_centre`, moved down by `ratio` of the
// text height `h` from the upper guide line `top`.
void DrawFontSample(const FontDesc& desc, int32_t x_centre, int32_t top, int32_t h, float ratio,
                    platform::text::CoverageBitmap& cover) {
    FontDesc copy = desc;
    copy.lf.lfQuality = 4;
    copy.lf.lfHeight = -h;
    const int32_t offset = GetBaselineOffset(&copy);
    const std::string face(copy.lf.lfFaceName, strnlen(copy.lf.lfFaceName, sizeof copy.lf.lfFaceName));
    platform::text::FontSpec spec;
    spec.face = Utf8FromAnsi(face);
    spec.height = -h;
    spec.weight = copy.lf.lfWeight > 0 ? copy.lf.lfWeight : 400;
    const std::shared_ptr<platform::text::Font> font = platform::text::Font::Open(spec);
    if (!font) return;
    const std::u32string sample = U"Aaあぁアァ亜宇＿";
    float width = 2.0f * font->padding();
    for (char32_t c : sample) width += font->Advance(c);
    float x = static_cast<float>(x_centre - static_cast<int32_t>(width * 0.5f));
    const float y = static_cast<float>(top + offset + (ratio == 0.0f ? 0 : static_cast<int32_t>(h * ratio)));
    for (char32_t c : sample) {
        font->Draw(c, x, y, cover);
        x += font->Advance(c);
    }
}

// The edit's percentage as a ratio; 0 when it holds no number.
float EditRatio(const std::string& text) {
    int32_t percent = 0;
    if (!ParseSigned(text, &percent)) return 0.0f;
    return static_cast<float>(std::clamp(percent, -999, 999)) / 100.0f;
}

void ShowPreview(platform::window::DialogPage& page) {
    platform::window::PageControl* picture = page.find(1345);
    if (picture == nullptr) return;
    DrawFontPreview(picture->picture_width, picture->picture_height, EditRatio(page.Text(1341)),
                    &picture->pixels);
    ++picture->version;
}

}  // namespace font_adjust_dialog_local

void DrawFontPreview(uint32_t width, uint32_t height, float ratio, std::vector<uint32_t>* pixels) {
    namespace l = font_adjust_dialog_local;
    pixels->assign(size_t{width} * height, 0xFFFFFFFFu);
    if (width == 0 || height == 0) return;
    const int32_t h = static_cast<int32_t>(g_text_size_unit * 1.1);
    const int32_t centre = static_cast<int32_t>(height) / 2;
    const int32_t bottom = centre + h / 2, top = bottom - h;
    platform::text::CoverageBitmap cover;
    cover.Resize(width, height);
    const FontDesc standard = scenario::DefaultMessageFontDesc();
    l::DrawFontSample(standard, static_cast<int32_t>(width * 3 / 4), top, h, standard.offsetRatio, cover);
    l::DrawFontSample(scenario::UserMessageFontDesc(), static_cast<int32_t>(width / 4), top, h, ratio, cover);
    for (size_t i = 0; i < pixels->size(); ++i) {
        const uint32_t ink = 255u - std::min<uint32_t>(cover.levels[i], 63u) * 255u / 63u;
        (*pixels)[i] = 0xFF000000u | ink << 16 | ink << 8 | ink;
    }
    // The guide lines the glyphs should sit between.
    for (int32_t y : {bottom, top})
        if (y >= 0 && y < static_cast<int32_t>(height))
            std::fill_n(pixels->begin() + static_cast<std::ptrdiff_t>(y) * width, width, 0xFFFF0000u);
}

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
    dialog.Add(1345, pw::PictureControl(l::PreviewWidth(), l::kPreviewHeight));
    // Only a minus and digits are taken; anything else is taken back as it is typed.
    dialog.Add(1341, pw::EditControl("##percent", 3)).accepts = AcceptsPercentText;
    // The up arrow lowers the number: it moves the text up.
    dialog.Add(1342, pw::SameLine(pw::UpDownControl(1341, 999, -999)));
    dialog.Add(1344, pw::ButtonControl("標準に戻す"));
    dialog.Add(1, pw::ButtonControl("OK"));
    std::string accepted;
    int result = 2;
    pw::PageEvents events;
    events.init = [&](pw::DialogPage& page) {
        page.SetText(1341, std::to_string(static_cast<int32_t>(GetFontAdjust(face.c_str(), true) * 100.0f)));
        accepted = page.Text(1341);
        l::ShowPreview(page);
        page.AttachHelpText(
            1342,
            "メッセージウィンドウに表示する文字の縦方向の位置を調整します。\r\n次のメッセージから有効"
            "になります。");
        page.AttachHelpText(1344, "メッセージウィンドウに表示する文字の縦方向の位置を標準設定に戻します。");
        page.AttachHelpText(
            1341,
            "メッセージウィンドウに表示する文字の縦方向の位置を調整します。\r\n次のメッセージから有効"
            "になります。");
    };
    events.command = [&](pw::DialogPage& page, int id) {
        if (id == 1341) {
            // A text given from outside the edit is held to the same rule.
            if (AcceptsPercentText(page.Text(1341)))
                accepted = page.Text(1341);
            else
                page.SetText(1341, accepted);
            l::ShowPreview(page);
        } else if (id == 1344) {
            if (pw::MessageBox(nullptr, "標準設定に戻しますか？", "確認",
                               pw::kMbYesNo | pw::kMbIconQuestion | pw::kMbDefButton2) == pw::kIdYes) {
                accepted = std::to_string(l::BuiltInPercent(face));
                page.SetText(1341, accepted);
                l::ShowPreview(page);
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
