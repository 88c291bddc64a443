/*
 * Walks the objects loaded in the process, collects the paths that contain the given text, then
 * reopens each one with a flag that pins it.
 */
#include "platform/os/loaded_libraries.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>
#endif

namespace platform::os {

#if defined(__SANITIZE_ADDRESS__)
void KeepLibrariesLoadedUnderLeakCheck(const char* name_part) {
    struct search_t {
        const char* part;
        std::vector<std::string> found;
    } search{name_part, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            auto* s = static_cast<search_t*>(out);
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, s->part) != nullptr)
                s->found.push_back(info->dlpi_name);
            return 0;
        },
        &search);
    // The walk holds a loader lock, so opening waits until it is over. RTLD_NOLOAD brings in
    // nothing new.
    for (const std::string& library : search.found)
        dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void KeepLibrariesLoadedUnderLeakCheck(const char*) {}
#endif

}  // namespace platform::os
