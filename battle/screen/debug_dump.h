// The debug dump of the dungeon screen: a text stream that reaches the log in blocks
// of whole lines, the orders in which the dump lists units and floor objects, and the
// per-companion steps of the console's level and hit-point words.
//
// The stream collects text and hands it to the log when it is flushed (only while
// logging is enabled); ending a line flushes on its own once 16 K characters are
// held, so a long dump never keeps more than one block. Main thread only.
#pragma once

#include <cstdint>
#include <sstream>
#include <string_view>

namespace quenlow::battle {

namespace unit {
class unit_t;
class lower_t;
class valet_unit_t;
}  // namespace unit

class debug_dump_t {
public:
    debug_dump_t();
    std::ostringstream& stream() { return stream_; }
    template <class T>
    debug_dump_t& operator<<(const T& value) {
        stream_ << value;
        return *this;
    }
    // CR LF; a flush once more than 16383 characters are held.
    void end_line();
    // Hands the collected text to the log (while logging is on) and empties the
    // stream, keeping its formatting.
    void flush();
    // One entry of a wrapped list: a space and the text; a line of 151 characters or
    // more is ended. A missing or empty text writes nothing.
    void write_entry(std::string_view text);

private:
    std::ostringstream stream_;
    int64_t line_start_ = 0;
};

// The dump's unit order: the player, the companions in party order (those whose
// order flag is clear first), then every other unit by data id.
bool dump_unit_less(const unit::unit_t& a, const unit::unit_t& b);
// The dump's floor-object order: data id, then for two floor items their records,
// then object id.
bool dump_lower_less(const unit::lower_t& a, const unit::lower_t& b);

// The companion's persistent record to level 99 (within the companions' cap), its
// panel's level queued on a change.
void companion_max_level(unit::valet_unit_t& valet);
// The companion's hit points to 1.0 or to full, shown in its footer and panel.
void companion_hp_barely(unit::valet_unit_t& valet);
void companion_hp_full(unit::valet_unit_t& valet);

}  // namespace quenlow::battle
