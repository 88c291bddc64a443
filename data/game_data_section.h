// Sections of the persistent game data.
//
// A section keeps both its parsed form and the bytes it was last saved as (a tagged
// array). Loading only copies a section's bytes in; the first reader parses them; a
// modifying accessor marks the bytes stale, and only then does saving serialise
// the section again. A section nobody changed goes back into the save byte for
// byte.
//
//     parsed = 0: the parsed form is to be rebuilt (from the bytes when has_bytes = 1)
//     has_bytes = 1: `bytes` is the section's current saved form
//
// Every accessor runs on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "olib/tagged_value.h"
#include "olib/tagged_writer.h"

namespace quenlow::data {

class game_data_section_t {
public:
    game_data_section_t() = default;
    game_data_section_t(const game_data_section_t&) = delete;
    game_data_section_t& operator=(const game_data_section_t&) = delete;
    virtual ~game_data_section_t() = default;

    // The loader's copy: has_bytes = 1, parsed = 0.
    void assign_bytes(const uint8_t* begin, const uint8_t* end);
    // The saved form, serialised first when the stored bytes are stale.
    const std::vector<uint8_t>& stored_bytes();
    // Brings the parsed form up to date.
    void ensure_parsed();
    // ensure_parsed, then the stored bytes are stale.
    void mark_changed();
    // The default form, parsed = 1, has_bytes = 0 (the next save writes the default).
    void reset();

    int32_t parsed = 0;
    int32_t has_bytes = 0;
    std::vector<uint8_t> bytes;

protected:
    // The default parsed form.
    virtual void clear_form() = 0;
    // Fills the parsed form from the section's array (called only for an array root).
    virtual void read_form(const tagged_node_t& array) = 0;
    // Writes the parsed form's elements into the open array.
    virtual void write_form(tagged_writer_t& array) const = 0;
};

// A section with a parsed form of type Form.
template <class Form>
class form_section_t : public game_data_section_t {
public:
    const Form& get() {
        ensure_parsed();
        return form_;
    }
    Form& modify() {
        mark_changed();
        return form_;
    }
    // The parsed form without marking the section changed: for a caller that marks
    // it itself once it has changed something.
    Form& form() {
        ensure_parsed();
        return form_;
    }

protected:
    Form form_{};
};

// A set of ids: "exist", "avalet", "kill". A 0 (or an element that is not an
// integer) is skipped when read.
class id_set_section_t : public form_section_t<std::set<int32_t>> {
protected:
    void clear_form() override { form_.clear(); }
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

// Ids to values: "cvalet", "vyriki", "ryriki", "bexp", saved as a flat array of
// [id, value, ...]. A key that does not convert is skipped; a repeated key
// overwrites the earlier value.
class id_value_section_t : public form_section_t<std::map<int32_t, int32_t>> {
protected:
    void clear_form() override { form_.clear(); }
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

}  // namespace quenlow::data
