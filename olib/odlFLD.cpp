// Record files: header checks and whole-file loads.
#include "olib/odlFLD.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "olib/critical_section.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log_stream.h"
#include "olib/text_convert.h"

namespace quenlow {

namespace {

// "data\%s" with ".dat".
constexpr int kFldDataFileId = 5;

constexpr uint32_t kFld0HeaderSize = 8;
constexpr uint32_t kFld1HeaderSize = 16;

uint32_t read_u32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// One compiler-style line on the log stream. The stream's lock is held for the
// whole line (it is recursive), so another thread's text cannot slip into it.
void report(int line, bool error, const std::string& message) {
    critical_section_guard_t guard(&logstreambuf_lock());
    get_logstream() << "olib\\odlFLD(" << line << (error ? "): error: " : "): warning: ") << message
                    << log_endl;
}

std::string shown(const char* name) {
    return name != nullptr ? name : "";
}

}  // namespace

fld_records_t fld_read_records(const uint8_t* begin, const uint8_t* end, const char* name,
                               uint32_t element_size) {
    const uint64_t size =
        (begin != nullptr && end != nullptr && end > begin) ? static_cast<uint64_t>(end - begin) : 0;

    if (size < kFld0HeaderSize) {
        report(__LINE__, true, "unknown file format. " + shown(name));
        return {};
    }
    const uint32_t magic = read_u32(begin);
    const uint32_t total = read_u32(begin + 4);
    if (total != size) {
        report(__LINE__, true,
               "file size. read size:" + std::to_string(size) + " wrote size:" + std::to_string(total) + " " +
                   shown(name));
        return {};
    }

    if (magic == kFld0Magic) {
        // A zero record size would divide by zero; no table has one.
        if (element_size == 0) {
            report(__LINE__, true, "element size. request size:0 " + shown(name));
            return {};
        }
        return {begin + kFld0HeaderSize, static_cast<uint32_t>((size - kFld0HeaderSize) / element_size)};
    }
    if (magic != kFld1Magic) {
        report(__LINE__, true, "unknown file version. " + shown(name));
        return {};
    }
    if (size < kFld1HeaderSize) {
        report(__LINE__, true,
               "header size. read size:" + std::to_string(size) +
                   " header size:" + std::to_string(kFld1HeaderSize) + " " + shown(name));
        return {};
    }

    const uint32_t recorded_size = read_u32(begin + 8);
    const int32_t recorded_count = static_cast<int32_t>(read_u32(begin + 12));
    if (element_size == 0) {
        report(__LINE__, true,
               "element size. request size:0 recorded size:" + std::to_string(recorded_size) + " " +
                   shown(name));
        return {};
    }

    const uint8_t* first = begin + kFld1HeaderSize;
    // At most 2^32 / 1 records, so the count fits a signed 64-bit value.
    int64_t count = static_cast<int64_t>((size - kFld1HeaderSize) / element_size);
    if (recorded_size != element_size && count != 0) {
        report(__LINE__, true,
               "element size. request size:" + std::to_string(element_size) +
                   " recorded size:" + std::to_string(recorded_size) + " " + shown(name));
        first = nullptr;
    }
    if (count != recorded_count) {
        report(__LINE__, false,
               "element count. read count:" + std::to_string(count) +
                   " recorded count:" + std::to_string(recorded_count) + " " + shown(name));
        // The smaller one wins; a negative recorded count leaves nothing, and the
        // count from the data bounds every result.
        count = std::max<int64_t>(0, std::min<int64_t>(count, recorded_count));
    }
    if (first == nullptr) return {};
    return {first, static_cast<uint32_t>(count)};
}

fld_table_t fld_load(const char* name, bool fld_format, uint32_t element_size) {
    fld_table_t table;
    const char* path = GetDataPathA(g_data_file_table, kFldDataFileId, name != nullptr ? name : "");
    const std::wstring wide = ToWide(path != nullptr ? path : "", -1, CP_THREAD_ACP);

    uint32_t size = 0;
    table.block = LoadFileToMemory(wide.c_str(), &size, 0);
    if (table.block && size == 0) {
        // An empty file is taken as a missing one, but not without a word.
        report(__LINE__, true, "empty file. \"" + std::string(path != nullptr ? path : "") + "\"");
        return table;
    }
    if (!table.block) return table;
    table.size = size;

    uint8_t* const data = table.block.get();
    size_t offset = 0;
    uint64_t count = 0;
    if (fld_format) {
        const fld_records_t records = fld_read_records(data, data + size, name, element_size);
        if (records.first == nullptr) return table;
        offset = static_cast<size_t>(records.first - data);
        count = records.count;
    } else {
        if (element_size == 0) {
            report(__LINE__, true, "element size. request size:0 " + shown(name));
            return table;
        }
        count = size / element_size;
    }
    if (count > 0) {
        table.first = data + offset;
        table.end = table.first + static_cast<size_t>(count) * element_size;
    }
    return table;
}

}  // namespace quenlow
