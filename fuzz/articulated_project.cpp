// Articulated-sprite projects: the input holds the project file, then every anime
// pack, then every cell map, separated by NUL bytes; the reader hands each file the
// piece of its kind. Every key of a loaded project is then evaluated along its curve.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/articulated/project.h"

namespace {

bool ends_with(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace pa = platform::articulated;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view pieces[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t stop = i < 2 ? input.find('\0', start) : std::string_view::npos;
        pieces[i] = start <= input.size()
                        ? input.substr(start, stop == std::string_view::npos ? stop : stop - start)
                        : std::string_view();
        start = stop == std::string_view::npos ? input.size() + 1 : stop + 1;
    }
    const pa::FileReader read = [&](const std::string& path, std::string& bytes) {
        const int kind = ends_with(path, ".sspj")   ? 0
                         : ends_with(path, ".ssae") ? 1
                         : ends_with(path, ".ssce") ? 2
                                                    : -1;
        if (kind < 0) return false;
        bytes.assign(pieces[kind]);
        return true;
    };
    std::string error;
    std::unique_ptr<pa::Project> project = pa::LoadProject("fuzz/project.sspj", read, &error);
    if (!project) return 0;
    float sum = 0;
    for (const pa::AnimePack& pack : project->anime_packs)
        for (const pa::Animation& animation : pack.animations)
            for (const pa::PartAnime& part : animation.part_animes)
                for (const pa::Attribute& attribute : part.attributes)
                    for (const pa::Keyframe& key : attribute.keys)
                        for (float t : {0.0f, 0.5f, 1.0f})
                            sum += pa::CurveValue(key.ip_type, key.curve, t, 0.0f, 1.0f);
    volatile float sink = sum;
    (void)sink;
    return 0;
}
