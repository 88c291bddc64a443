/*
 * Looks up texts of the battle's table and returns them as strings, plain or with one argument put
 * in. Both formatting overloads start from the plain lookup and differ in the single conversion
 * they accept, "s" or "d".
 */
#include "camp/core/texts.h"

#include "battle/system/battle_texts.h"
#include "olib/checked_format.h"
#include "olib/log.h"

namespace quenlow::camp {

std::string camp_text(int32_t id) {
    const counted_string_t& text = battle::get_bt_text(0, id);
    return text.c_str() ? text.to_std_string() : std::string();
}

std::string camp_text_with(int32_t id, const std::string& argument) {
    std::string out;
    const std::string format = camp_text(id);
    // A missing text skips the formatter, so it gives an empty string without a log line.
    if (!format.empty() && !checked_format(out, format.c_str(), "s", argument.c_str()))
        WriteLogLine("camp: text %d does not fit one string; shown empty", id);
    return out;
}

std::string camp_text_with(int32_t id, int32_t argument) {
    std::string out;
    const std::string format = camp_text(id);
    if (!format.empty() && !checked_format(out, format.c_str(), "d", argument))
        WriteLogLine("camp: text %d does not fit one number; shown empty", id);
    return out;
}

}  // namespace quenlow::camp
