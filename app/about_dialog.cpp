#include "app/about_dialog.h"

#include <cstdio>

#include "app/dialog_mode.h"
#include "app/input_link.h"
#include "app/login_params.h"
#include "app/ui_text.h"
#include "olib/module_info.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialogs.h"

namespace quenlow::app {

std::string BuildAboutText(const std::string& description, uint16_t major, uint16_t minor, uint16_t revision,
                           const std::string& copyright) {
    char version[64];
    std::snprintf(version, sizeof version, " Ver.%d.%02d", major, minor);
    std::string text = description + version;
    if (revision != 0) text.push_back(static_cast<char>(0x60 + (revision & 0x1F)));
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
    request.buttons = {{pw::kIdOk, "OK"}};
    request.default_result = pw::kIdOk;
    request.cancel_result = pw::kIdOk;
    pw::ShowDialog(request);
    EnableDialogBox(false);
    RefreshInput();
}

}  // namespace quenlow::app
