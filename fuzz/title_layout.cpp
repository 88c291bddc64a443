// The title's layout file: records read, and the cells made from them on a page
// with an extras table, also as the track file of the same records.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "scenario/script_api/title_services.h"
#include "system/title/title_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace t = quenlow::system::title;
    fuzz_support::Folders();
    t::ReadTitleLayout(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz_support::WriteFile("program/data/fuzz_layout.dat", data, size);
    quenlow::scenario::title_tables_t& tables = quenlow::scenario::TitleTables();
    tables = {};
    tables.names = {"a", "*", "b+c"};
    tables.flags = {1, 0, 0};
    for (int32_t page : {-1, 0, 2}) {
        tables.mode = page < 0 ? -1 : 0;
        tables.current_pages = {page};
        t::CTitleState state;
        state.AddItem("fuzz_layout", "fuzz_layout");
        state.BuildCursorLinks();
        if (!state.cursor.entries.empty()) state.cursor.OnKey(0, 0, t::kVkDown);
    }
    return 0;
}
