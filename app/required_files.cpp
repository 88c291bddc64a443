#include "app/required_files.h"

#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/logged_path.h"
#include "olib/text_convert.h"
#include "platform/os/files.h"

namespace quenlow::app {

namespace {

// Empty when the file is there and gives its first byte; else what is wrong with it.
const char* FileFault(const std::string& path) {
    const std::wstring wide = ToWide(path.c_str(), -1, CP_THREAD_ACP);
    DataFindRecord record;
    int where = 0;
    if (!FindDataFileW(wide.c_str(), &record, &where)) return "is missing";
    if (record.size == 0) return "is empty";
    // An archive member is read through its archive, whose own faults are reported
    // when it is mounted.
    if (where != 0) return nullptr;
    namespace os = platform::os;
    _CFile file;
    uint8_t first = 0;
    if (!file.Open(record.name.c_str(), os::kGenericRead, os::kFileShareRead, os::kOpenExisting,
                   os::kFileAttributeNormal) ||
        !file.ReadExact(&first, 1))
        return "cannot be read";
    return nullptr;
}

}  // namespace

std::string RequiredFileProblem() {
    for (const required_file_t& file : kRequiredDataFiles) {
        const char* path = GetDataPathA(g_data_file_table, file.file_id, file.name);
        if (path == nullptr) return std::string("the data file \"") + file.name + "\" has no path";
        const std::string shown = LoggedPath(path);
        if (const char* fault = FileFault(path))
            return "the data file \"" + shown + "\" " + fault + "; it holds " + file.holds +
                   ", without which the game cannot be played";
    }
    return {};
}

}  // namespace quenlow::app
