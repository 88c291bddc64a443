// The battle texts: the "btText" document of names, message templates and fixed
// texts, looked up by group and id, and the message builder that fills a template's
// placeholders.
//
// Group 0 holds fixed texts, group 1 the names of units, items, traps and skills by
// game id, group 2 the message templates. The document is loaded on the first lookup
// (under one lock) and again after a game-data reset; a missing or malformed one
// leaves every lookup answering the empty text. Texts are Shift-JIS in counted
// strings; a returned reference stays valid until the next reset.
//
// A template is turned into a line by get_bt_plain_text (the mark-up tags stripped),
// the fillers it needs in any order, then to_narrow. Lookups and the builder run on
// the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "battle/base/bt_message.h"
#include "olib/counted_string.h"

namespace quenlow::battle {

// ---- the document ------------------------------------------------------------------------------
void load_bt_text();
// The entry's text, or the empty text.
const counted_string_t& get_bt_text(int32_t group, int32_t id);
// Index 0: the entry's text; index n above 0: the n-th text of its variant list, or
// the empty text when it has none or n is past its end.
const counted_string_t& get_bt_text_variant(int32_t group, int32_t id, int32_t index);
// How many texts the entry holds: its variant list's length (empty variants count),
// 1 for an entry with a text only, 0 for none.
int32_t get_bt_text_variant_count(int32_t group, int32_t id);
// The game-data reset's part: empties the table so that the next lookup loads again.
void reset_bt_text();
// Installs the lookups where the game data, the units and the skill logic ask for
// them, and the reset among the game-data reset's caches.
void install_battle_texts();

// ---- the builder -------------------------------------------------------------------------------
// Placeholder kinds: 0 "<unit>", 1 "<skill>", 2 "<item>" (then "<item2>"), 3 "<item2>",
// 4 "<trap>", 5 "<num>", 6 "<str>", 7 "<col>".
class bt_text_message_t final : public bt_message_t {
public:
    explicit bt_text_message_t(std::wstring text = {}) : text_(std::move(text)) {}

    // Replaces every occurrence of the kind's placeholder by the text (empty for
    // null), wrapped as colour + text + "[]" when a colour is given. Kind 2 fills
    // "<item>" for the first item and "<item2>" for every later one. A kind of 8 or
    // more does nothing.
    bt_text_message_t& fill(int32_t kind, const wchar_t* text, const wchar_t* colour);
    // The narrow forms convert from Shift-JIS first.
    bt_message_t& fill(int32_t kind, const char* text, const char* colour) override;
    bt_message_t& fill_text(int32_t kind, const counted_string_t& text, const char* colour) override;

    // The category rule of the message interface.
    bt_text_message_t& fill_name(int32_t id) override {
        bt_message_t::fill_name(id);
        return *this;
    }
    bt_text_message_t& fill_number(int32_t n);

    counted_string_t to_narrow() const override;
    const std::wstring& text() const { return text_; }
    int32_t item_count() const { return item_count_; }

private:
    std::wstring text_;
    int32_t item_count_ = 0;
};

// The group-2 template of an id and index, with "<w...>" tags replaced by their
// content and the short "<d>", "<s>", "<w>", "<i>" tags (with at most one further
// character) removed.
bt_text_message_t get_bt_plain_text(int32_t id, int32_t index = 0);

// Wide printf into caller buffers of 4096 and 64 characters; text that does not fit
// is cut, the buffer always ends in a NUL. The count written, or -1 when cut.
int format_wide4096(wchar_t* buffer, const wchar_t* format, ...);
int format_wide64(wchar_t* buffer, const wchar_t* format, ...);

}  // namespace quenlow::battle
