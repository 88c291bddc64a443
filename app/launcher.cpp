#include "app/launcher.h"

#include "app/screen_page.h"
#include "app/settings.h"
#include "app/ui_text.h"
#include "app/web_queries.h"
#include "olib/file_ids.h"
#include "olib/module_info.h"
#include "olib/pak.h"
#include "olib/url_codec.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "platform/window/dialogs.h"
#include "platform/window/shell.h"

namespace quenlow::app {

namespace launcher_local {

constexpr int kNews = 10, kSettings = 11;

}  // namespace launcher_local

std::string NewsPageAddress() {
    if (settings::ConnectNetwork && !settings::NewsServer.empty()) {
        std::string url = settings::NewsServer;
        if (url.back() != '/') url += '/';
        return url + "?" + BuildProductQuery();
    }
    const char* page = GetDataPathA(g_data_file_table, 4, "index.html");
    if (!page || !FileExistsA(page, nullptr, nullptr)) return {};
    return "file://" + platform::os::NativePath(platform::os::Utf8FromWide(ToWide(page, CP_THREAD_ACP))) +
           "?" + BuildProductQuery() + "&title=" + UrlEncode(GetFileDescription());
}

int RunLauncher() {
    namespace pw = platform::window;
    namespace l = launcher_local;
    pw::DialogRequest request;
    request.caption = Utf8FromAnsi(GetFileDescription());
    request.text = "ゲームを開始します。";
    request.buttons = {{kLauncherStart, "ゲームを開始します"},
                       {l::kNews, "お知らせ"},
                       {l::kSettings, "環境設定"},
                       {kLauncherQuit, "終了"}};
    request.default_result = kLauncherStart;
    request.cancel_result = kLauncherQuit;
    request.safe_result = kLauncherStart;  // nobody there: the game starts
    for (;;) {
        const int chosen = pw::ShowDialog(request);
        if (chosen == l::kNews) {
            const std::string address = NewsPageAddress();
            if (!address.empty()) pw::OpenWithShell(address);
            continue;
        }
        if (chosen == l::kSettings) {
            ShowScreenSettingsPage(nullptr);
            continue;
        }
        if (chosen != kLauncherStart) return kLauncherQuit;
        // The game reads its data from the archives: they must be indexed first.
        PakWaitAll();
        return kLauncherStart;
    }
}

}  // namespace quenlow::app
