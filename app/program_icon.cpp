/*
 * Loads and decodes the icon picture and hands it to the window layer; when a step fails, a debug
 * line is written and an empty picture is handed over instead.
 */
#include "app/program_icon.h"

#include "olib/file.h"
#include "olib/file_ids.h"
#include "platform/d3d/image.h"
#include "platform/d3d/pixels.h"
#include "platform/os/debug_output.h"
#include "platform/window/window.h"

namespace quenlow::app {

namespace {

constexpr int32_t kPictureTable = 18;  // "bmp\%s"
// An icon is small; anything larger is not one.
constexpr uint32_t kLargestIconFile = 1u << 20;

platform::window::IconPicture ReadProgramIcon() {
    platform::window::IconPicture icon;
    const char* path = GetDataPathA(g_data_file_table, kPictureTable, "icon.png");
    uint32_t size = 0;
    // A null path gives an empty block, so it ends in the same check as a file that did not load.
    const local_block_t bytes = path ? LoadFileToMemoryA(path, &size, kLargestIconFile) : local_block_t{};
    platform::d3d::ArgbImage image;
    // The order matters: decoding needs the bytes, and the image's size counts only once decoding
    // has succeeded.
    if (!bytes || platform::d3d::Failed(platform::d3d::DecodeImage(bytes.get(), size, &image, nullptr)) ||
        image.width == 0 || image.height == 0) {
        platform::os::DebugOutput(
            "The program's icon bmp\\icon.png cannot be read: the desktop's default shows\n");
        return icon;
    }
    icon.width = image.width;
    icon.height = image.height;
    icon.argb = std::move(image.pixels);
    return icon;
}

}  // namespace

void InstallProgramIcon() {
    platform::window::SetProgramIcon(ReadProgramIcon());
}

}  // namespace quenlow::app
