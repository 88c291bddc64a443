// The title's page file: page counts read, and the pages stepped both ways in every
// mode it gives.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "scenario/script_api/title_services.h"
#include "system/title/title_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace t = quenlow::system::title;
    quenlow::scenario::title_tables_t& tables = quenlow::scenario::TitleTables();
    tables = {};
    tables.page_counts = t::ReadTitlePageCounts(std::string_view(reinterpret_cast<const char*>(data), size));
    for (size_t mode = 0; mode < tables.page_counts.size() && mode < 16; ++mode) {
        tables.mode = static_cast<int32_t>(mode);
        for (int32_t delta : {1, -1, -1, 1, 2}) {
            t::StepTitlePage(delta);
            t::CurrentTitlePage();
        }
    }
    tables = {};
    return 0;
}
