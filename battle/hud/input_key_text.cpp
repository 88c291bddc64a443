/*
 * Builds the text that names an action's inputs. input_key_text picks the companion actions for
 * the mode, asks action_keys_text for each text and puts them together; action_keys_text maps an
 * action to entries of the key configuration or falls back to a fixed battle text. Texts stay
 * narrow except where an expression has to run: the cut to the first alternative and the pad
 * rewriting work on wide text, which is converted back at the end.
 */
#include "battle/hud/input_key_text.h"

#include <algorithm>
#include <locale>
#include <memory>
#include <regex>
#include <utility>
#include <vector>

#include "battle/screen/key_config.h"
#include "battle/system/battle_texts.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "olib/log.h"
#include "olib/text_convert.h"

namespace quenlow::Interface {

// Outside the unnamed namespace because the header declares it for the slot.
struct pad_rule_t {
    std::wregex pattern;
    std::wstring replacement;
};

std::shared_ptr<const std::vector<pad_rule_t>>& pad_rules_slot() {
    static std::shared_ptr<const std::vector<pad_rule_t>> rules;
    return rules;
}

namespace {

constexpr int32_t kTypeKeyboard = 2;
constexpr int32_t kTypePad = 3;
constexpr uint32_t kEscapeKey = 1;
constexpr uint8_t kDefaultDirections[4] = {0xCB, 0xC8, 0xCD, 0xD0};  // left, up, right, down

using data::KEYCFG::key_config_text;

counted_string_t text_of(const std::string& s) {
    return counted_string_t::from_std_string(s);
}

// One fixed locale for every expression, so that what `\s` matches does not follow
// the process's global locale.
std::wregex compile(const std::wstring& pattern) {
    // The locale has to be set before the pattern is assigned, because the pattern is compiled
    // under it and a later imbue would leave an expression that matches nothing.
    std::wregex expression;
    expression.imbue(std::locale::classic());
    expression.assign(pattern, std::regex::ECMAScript);
    return expression;
}

// The reference points into the list the slot owns, so the slot must not be emptied while it is in
// use. A list without rules is stored too and is not built again.
const std::vector<pad_rule_t>& pad_name_rules() {
    auto& slot = pad_rules_slot();
    if (slot) return *slot;
    auto rules = std::make_shared<std::vector<pad_rule_t>>();
    for (int32_t i = 0; i < 10; ++i) {
        const std::string pattern = battle::get_bt_text(7, i).to_std_string();
        const std::string replacement = battle::get_bt_text(6, i).to_std_string();
        if (pattern.empty() || replacement.empty()) continue;
        try {
            rules->push_back({compile(ToWide(pattern)), ToWide(replacement)});
        } catch (const std::regex_error& error) {
            // A broken pattern in the data loses its rule, not the program.
            WriteLogLine("pad name rule %d does not compile: %s", static_cast<int>(i), error.what());
        }
    }
    slot = rules;
    return *slot;
}

// Needs at least one character after the slash: "X / C / V" becomes "X", while a lone "/" stays.
const std::wregex& first_alternative_cut() {
    static const std::wregex cut = compile(L"\\s*/.+");
    return cut;
}

// Characters, a double-byte character counting as one.
size_t character_count(const std::string& text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i, ++count) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < text.size()) ++i;
    }
    return count;
}

counted_string_t direction_keys_text(bool grouped) {
    const auto& config = data::KEYCFG::get_key_config();
    bool defaults = true;
    for (int i = 0; i < 4; ++i) defaults = defaults && config.directions1[i] == kDefaultDirections[i];
    if (defaults) return battle::get_bt_text_variant(0, 361, kTypeKeyboard);
    // Entries 50 to 53 run left, up, right, down, while the text is put in the order up, left,
    // down, right.
    const std::string up = key_config_text(1, 51).to_std_string();
    const std::string left = key_config_text(1, 50).to_std_string();
    const std::string down = key_config_text(1, 53).to_std_string();
    const std::string right = key_config_text(1, 52).to_std_string();
    const std::string names[4] = {up, left, down, right};
    // Four one-character names are run together, so W, A, S and D give "WASD"; one longer name is
    // enough to switch all four to the " / " form.
    bool single = true;
    for (const std::string& n : names) single = single && character_count(n) == 1;
    if (single) return text_of(up + left + down + right);
    std::string joined = up + " / " + left + " / " + down + " / " + right;
    return text_of(grouped ? "(" + joined + ")" : joined);
}

}  // namespace

counted_string_t join_key_texts(const counted_string_t& a, const counted_string_t& b,
                                const counted_string_t& c, bool grouped) {
    std::vector<std::string> taken;
    for (const counted_string_t* part : {&a, &b, &c}) {
        const std::string s = part->to_std_string();
        // Duplicates are dropped before the parentheses are decided: "X", "" and "X" leave one
        // text, which gets none even when grouped.
        if (s.empty() || std::find(taken.begin(), taken.end(), s) != taken.end()) continue;
        taken.push_back(s);
    }
    std::string joined;
    for (size_t i = 0; i < taken.size(); ++i) joined += (i == 0 ? "" : " / ") + taken[i];
    if (grouped && taken.size() > 1) joined = "(" + joined + ")";
    return text_of(joined);
}

counted_string_t action_keys_text(int32_t action, int32_t type, bool grouped) {
    if (type != kTypeKeyboard && type != kTypePad) return battle::get_bt_text_variant(0, action, type);
    const int32_t device = type == kTypeKeyboard ? 1 : 2;
    const auto entry = [device](int32_t n) { return key_config_text(device, n); };
    switch (action) {
        case 359:
            return key_config_text(device, 2);
        case 360:
            return entry(3);
        case 361:
            return type == kTypeKeyboard ? direction_keys_text(grouped)
                                         : battle::get_bt_text_variant(0, action, type);
        case 362:
            return entry(1);
        case 363:
            return entry(4);
        case 364:
            return entry(5);
        case 365:
            // The Escape key's name is added on the keyboard whatever is bound; when entry 6 has
            // the same name, the join keeps it once.
            return type == kTypeKeyboard
                       ? join_key_texts(entry(6), battle::get_bt_text(5, kEscapeKey), {}, grouped)
                       : entry(6);
        case 366:
            return join_key_texts(entry(11), entry(12), entry(13), grouped);
        case 367:
            return join_key_texts(entry(7), entry(8), {}, grouped);
        case 368:
            return join_key_texts(entry(9), entry(10), {}, grouped);
        default:
            return battle::get_bt_text_variant(0, action, type);
    }
}

void apply_pad_names(std::wstring& text) {
    // Rules build on one another: a later pattern sees what an earlier one wrote, and $ sequences
    // in a replacement refer to the match.
    for (const pad_rule_t& rule : pad_name_rules())
        text = std::regex_replace(text, rule.pattern, rule.replacement);
}

std::string pad_labels(const std::string& text) {
    std::wstring w = ToWide(text);
    apply_pad_names(w);
    return ToMultiByte(w);
}

bool pad_connected() {
    const DIApplication* input = DIApplication::current;
    const DIApplicationState* state = input != nullptr ? input->DeviceState() : nullptr;
    return state != nullptr && (state->devices & kInputPad) != 0;
}

counted_string_t input_key_text(int32_t action, int32_t type, int32_t mode, bool first_only) {
    int32_t alternative = 0, modifier = 0;
    if (mode != 0 && (type == kTypeKeyboard || type == kTypePad)) {
        // Action 360 is shown with 362 as its alternative and 359 as its modifier: if 362 reads
        // "Z", 360 "X" and 359 "Shift", the result is "Z / X + Shift".
        if (action == 360) {
            alternative = 362;
            modifier = 359;
        } else if (action == 362 || action == 363 || action == 364) {
            modifier = 361;
        }
    }
    const counted_string_t base = action_keys_text(action, type, modifier != 0);
    // An action without a text gives the dash alone, with no companions.
    if (base.to_std_string().empty()) return text_of("-");
    const bool pad = type == kTypePad && pad_connected();
    const int32_t modifier_type = mode == 1 ? 0 : type;
    const std::string alternative_text =
        alternative != 0 ? action_keys_text(alternative, type, false).to_std_string() : std::string();
    const std::string modifier_text =
        modifier != 0 ? action_keys_text(modifier, modifier_type, true).to_std_string() : std::string();
    if (first_only || pad) {
        std::wstring w = ToWide(base.to_std_string());
        // The cut comes before the companions are joined on, because later it would start at the
        // alternative's slash and take the base away: base "X / C" with alternative "Z" has to
        // give "Z / X".
        if (first_only) w = std::regex_replace(w, first_alternative_cut(), L"");
        if (!alternative_text.empty()) w = ToWide(alternative_text) + L" / " + w;
        if (!modifier_text.empty()) w += L" + " + ToWide(modifier_text);
        // Runs last so that the companions' names are rewritten too.
        if (pad) apply_pad_names(w);
        return text_of(ToMultiByte(w));
    }
    std::string s = base.to_std_string();
    if (!alternative_text.empty()) s = alternative_text + " / " + s;
    if (!modifier_text.empty()) s += " + " + modifier_text;
    return text_of(s);
}

}  // namespace quenlow::Interface
