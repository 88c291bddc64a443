/*
 * Copies the letterbox rectangle of the current render target into a newly created image file.
 * TakeScreenshot first gets the device, target and folder, so a failure there leaves nothing on
 * disk. It then has ReserveScreenshotPath create the file and writes the picture to that path. An
 * empty string reports failure at each stage.
 */
#include "app/screenshot.h"

#include <cstdio>

#include "app/settings.h"
#include "app/shell_state.h"
#include "graphics/d3d_app.h"
#include "olib/file_ids.h"
#include "platform/d3d/image.h"
#include "platform/os/errors.h"
#include "platform/os/files.h"
#include "platform/os/text.h"

namespace quenlow::app {

const char* CaptureExtension(int32_t format) {
    // The same number is cast to d3d::ImageFileFormat in TakeScreenshot, so these cases must stay
    // in step with that enum.
    switch (format) {
        case 0:
            return ".bmp";
        case 1:
            return ".jpg";
        case 3:
            return ".png";
        case 4:
            return ".dds";
        case 6:
            return ".dib";
        default:
            return ".";
    }
}

std::string ReserveScreenshotPath(const std::string& folder, const std::tm& when, const char* extension) {
    namespace os = platform::os;
    if (!os::CreateFolders(folder)) return {};
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0: 124 and 2 give "2403" for March 2024.
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d_%02d%02d%02d", (when.tm_year + 1900) % 100,
                  when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    // A bounded search: a folder with this many shots in one second is not a real one.
    for (int n = 0; n < 10000; ++n) {
        const std::string name =
            n == 0 ? std::string(stamp) : std::string(stamp) + "(" + std::to_string(n) + ")";
        const std::string path = folder + "/" + name + extension;
        os::File file;
        if (file.Open(path, os::kGenericWrite, 0, os::kCreateNew, 0)) return path;
        // Only a taken name moves on to the next number; another error would likely recur for each
        // name, so it ends the search.
        if (file.LastError() != os::kErrorFileExists && file.LastError() != os::kErrorAlreadyExists)
            return {};
    }
    return {};
}

std::string TakeScreenshot() {
    namespace d3d = platform::d3d;
    d3d::Device* device = D3DDevice();
    if (!device) return {};
    std::shared_ptr<d3d::Surface> target;
    if (!d3d::Succeeded(device->GetRenderTarget(0, &target)) || !target) return {};
    const wchar_t* folder = GetDataPathW(g_save_path_table, 0, L"ss");
    if (!folder) return {};
    const std::string native = platform::os::NativePath(platform::os::Utf8FromWide(folder));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string path = ReserveScreenshotPath(native, local, CaptureExtension(settings::CaptureFormat));
    if (path.empty()) return {};
    const d3d::Rect area{g_letterbox.left, g_letterbox.top, g_letterbox.right, g_letterbox.bottom};
    const auto format = static_cast<d3d::ImageFileFormat>(settings::CaptureFormat);
    if (d3d::SaveSurfaceToFile(path, format, target.get(), &area) != d3d::kOk) {
        // The reservation already exists on disk, so a failed save must remove it or a useless
        // file would stay behind and keep the name taken.
        platform::os::DeleteFileAt(path);
        return {};
    }
    return path;
}

}  // namespace quenlow::app
