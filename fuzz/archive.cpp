// Archives: an archive file is mounted, its index merged, every member listed and
// read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "olib/file_ids.h"
#include "olib/pak.h"
#include "platform/os/sync.h"
#include "platform/os/text.h"

namespace {

// Collects a folder's entries before reading or descending, so its search is over before a nested
// one begins. With the root at depth 0, folders at depth 4 are still listed and their files read,
// but their subfolders are skipped.
void ReadAll(const std::wstring& folder, int depth) {
    DataFindRecord record;
    std::vector<std::pair<std::wstring, bool>> entries;
    const std::wstring pattern = folder.empty() ? L"*" : folder + L"\\*";
    for (bool more = PakFindEntry(&record, pattern.c_str()); more; more = PakFindEntry(&record, nullptr))
        entries.emplace_back(record.name, (record.attributes & 0x10) != 0);
    for (const auto& [name, is_folder] : entries) {
        const std::wstring path = folder.empty() ? name : folder + L"\\" + name;
        if (is_folder) {
            if (depth < 4) ReadAll(path, depth + 1);
            continue;
        }
        uint32_t size = 0;
        if (!PakReadMember(path.c_str(), nullptr, 0, &size)) continue;
        // The first call passed no buffer and only asked for the size. The buffer stops at 1 MiB,
        // so a member claiming 3 GiB cannot exhaust memory; the second call passes the capped
        // size.
        std::vector<uint8_t> buffer(std::min<uint32_t>(size, 1u << 20));
        PakReadMember(path.c_str(), buffer.data(), static_cast<uint32_t>(buffer.size()), &size);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_support::WriteFile("program/fuzz.pak", data, size);
    platform::os::Event done(true, false);
    // PakShutdown below runs whether or not this succeeds, while `done` still exists.
    if (PakOpen(platform::os::WideFromUtf8(path).c_str(), &done) && done.Wait(60000)) ReadAll(L"", 0);
    PakShutdown();
    return 0;
}
