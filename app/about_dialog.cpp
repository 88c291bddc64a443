#include "app/about_dialog.h"

#include <cstdio>
#include <string>

#include "app/dialog_mode.h"
#include "app/input_link.h"
#include "app/login_params.h"
#include "app/ui_text.h"
#include "olib/dpi.h"
#include "olib/module_info.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/window.h"

namespace quenlow::app {

std::string BuildAboutText(const std::string& description, uint16_t major, uint16_t minor, uint16_t revision,
                           const std::string& copyright) {
    char version[64];
    std::snprintf(version, sizeof version, " Ver.%d.%02d", major, minor);
    std::string text = description + version;
    // Revisions 1 to 26 are the letters a to z; past z no letter is left, so the number
    // is written out rather than a letter of an earlier revision or a sign.
    if (revision >= 1 && revision <= 26)
        text.push_back(static_cast<char>(0x60 + revision));
    else if (revision > 26)
        text += " rev." + std::to_string(revision);
    return text + "\r\nCopyright " + copyright;
}

std::string AboutBoxText() {
    const ProductHeader header = GetProductHeader();
    std::string text =
        BuildAboutText(platform::os::Utf8FromWide(header.file_description), header.major, header.minor,
                       header.build, platform::os::Utf8FromWide(header.legal_copyright));
    // The first "nickname" pair of the last login.
    for (const login_param_t& pair : LoginParams()) {
        if (!SameLoginKey(pair.first, "nickname")) continue;
        text += "\r\n　'" + Utf8FromAnsi(pair.second) + "' でログインしています。";
        break;
    }
    return text;
}

void ShowAbout(platform::window::Window* owner) {
    namespace pw = platform::window;
    EnableDialogBox(true);
    pw::DialogRequest request;
    request.resource = 110;
    request.owner = owner;
    request.caption = Utf8FromAnsi(GetFileDescription()) + "について";
    request.text = AboutBoxText();
    request.centre_text = true;
    // The program's icon beside the text, grown with the screen's DPI scale to fill the
    // box's height.
    request.picture = pw::ProgramIcon();
    float scale_y = 1.0f;
    GetWindowDpiScale(owner, nullptr, &scale_y);
    request.picture_fills_height = scale_y != 1.0f;
    request.buttons = {{pw::kIdOk, "OK"}};
    request.default_result = pw::kIdOk;
    request.cancel_result = pw::kIdOk;
    pw::ShowDialog(request);
    EnableDialogBox(false);
    RefreshInput();
}

}  // namespace quenlow::app
