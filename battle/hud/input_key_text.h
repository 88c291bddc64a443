// The texts that name the inputs of an action: the keyboard keys or pad buttons the
// key configuration binds to it, or a fixed text from the battle texts. The
// operation guide fills its cells with them and scripts ask for them.
//
// Actions are 358 to 368 (the guide's rows); types 0 and 1 are fixed texts, 2 the
// keyboard and 3 the pad. Texts are Shift-JIS; the pad-name rewrite list (patterns
// of battle text group 7, replacements of group 6) works on wide text and is built
// once per process. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "olib/counted_string.h"

namespace quenlow::Interface {

// Never empty ("-" when the action yields nothing). Mode 0: the action alone; 1 and
// 2 add its companion actions on the keyboard and pad, the modifier named by its
// fixed text (1) or its keys (2). `first_only` keeps the first of the action's own
// alternatives.
counted_string_t input_key_text(int32_t action, int32_t type, int32_t mode, bool first_only);
// May be empty; `grouped` puts a text of several alternatives in parentheses.
counted_string_t action_keys_text(int32_t action, int32_t type, bool grouped);
// The non-empty texts, each once, joined with " / " (in parentheses when grouped
// and more than one).
counted_string_t join_key_texts(const counted_string_t& a, const counted_string_t& b,
                                const counted_string_t& c, bool grouped);
// Applies the rewrite list in order, every match replaced.
void apply_pad_names(std::wstring& text);
// The same on a narrow text (through wide text and back), and whether a pad of a
// known kind is connected (the labels are then the pad's own).
std::string pad_labels(const std::string& text);
bool pad_connected();
// The rewrite list, built from the battle texts on first use; emptying the slot has
// the next use build it again (tests that change the texts do).
struct pad_rule_t;
std::shared_ptr<const std::vector<pad_rule_t>>& pad_rules_slot();

}  // namespace quenlow::Interface
