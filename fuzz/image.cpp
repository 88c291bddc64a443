// Image files: the header read, and the picture decoded.
#include "platform/d3d/image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::d3d::ImageInfo info;
    platform::d3d::GetImageInfoFromMemory(data, size, &info);
    platform::d3d::ArgbImage image;
    platform::d3d::DecodeImage(data, size, &image, &info);
    return 0;
}
