/*
 * Composes the balloon texts for help, commands, items and skills. Each `describe_` function opens
 * a page, puts a name in the title row, adds body and value lines below it, and returns the page's
 * token, which the caller must hold because nothing else keeps the page open. The value lines come
 * from `main_value_line`, `passive_summary` and `skill_effect_summary`, which build strings and
 * know nothing of the balloon. Wording is read from the text tables, and an empty string stands
 * for "nothing to say" throughout: such a part is left out and takes no row.
 */
#include "camp/viewers/descriptions.h"

#include <cmath>
#include <cstdlib>
#include <regex>
#include <utility>
#include <vector>

#include "battle/logic/action_helpers.h"
#include "battle/system/battle_texts.h"
#include "camp/core/texts.h"
#include "camp/viewers/balloon_viewer.h"
#include "data/camp_io.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "olib/checked_format.h"
#include "olib/log.h"

namespace quenlow::camp {

namespace descriptions_local {

// In quarter lines: the body starts one full line below the title, and the value row leaves room
// for two body lines.
constexpr int32_t kTitleRow = 1, kBodyRow = 5, kValueRow = 13;
constexpr double kSummaryColumn = 89.0;

std::string text_of(int32_t group, int32_t id, int32_t variant = 0) {
    const counted_string_t& text =
        variant == 0 ? battle::get_bt_text(group, id) : battle::get_bt_text_variant(group, id, variant);
    // A text without characters becomes an empty string, which callers test to see whether the
    // text exists.
    return text.c_str() ? text.to_std_string() : std::string();
}

// A text of group 0 as the format of the given letters; empty (logged) when it does
// not fit them.
template <class... Args>
std::string table_format(int32_t id, const char* letters, Args... args) {
    std::string out;
    const std::string format = camp_text(id);
    // A missing format gives an empty result without a log line; the log is for formats that exist
    // but do not match.
    if (format.empty()) return out;
    if (!checked_format(out, format.c_str(), letters, args...))
        WriteLogLine("camp: text %d does not fit \"%s\"; shown empty", id, letters);
    return out;
}

std::string colour_tag(uint32_t c) {
    char tag[16];
    // The alpha byte is dropped: 0xFF3F7FFF becomes "[3f7fff]".
    std::snprintf(tag, sizeof tag, "[%02x%02x%02x]", (c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu);
    return tag;
}

std::string number_text(double value) {
    // Halves go to the even neighbour in the default rounding mode, so 2.5 gives "2". The value
    // must not be NaN, which has no integer form; callers test for it first.
    return std::to_string(static_cast<long long>(std::nearbyint(value)));
}

// Appends a text part unless the text is empty; the row below it.
int32_t add_part(balloon_viewer_t& balloon, const balloon_viewer_t::page_ref_t& page, int32_t row,
                 const std::string& text, bool split, double column) {
    // Returning the row unchanged lets the next part move up into the place of an empty one.
    if (text.empty()) return row;
    return balloon.add_text_left(page, row, text, split, false, column);
}

// Ordered texts with a count of how often each was added.
struct tally_t {
    std::vector<std::pair<std::string, int32_t>> entries;
    // A repeated text raises the count of its first entry, so entries keep the order in which they
    // were first added.
    void add(const std::string& text) {
        if (text.empty()) return;
        for (auto& [t, n] : entries)
            if (t == text) {
                ++n;
                return;
            }
        entries.emplace_back(text, 1);
    }
};

// Each pair is a condition id, compared with parameter 0 of a passive, and the id of its text in
// group 0. The order of this table, and not that of the item's passives, sets the order of the
// condition lines.
constexpr std::pair<int32_t, int32_t> kConditionPairs[] = {
    {0x24000014, 0x139}, {0x24000001, 0x13A}, {0x24000002, 0x13B}, {0x24000003, 0x13C},
    {0x24000004, 0x13D}, {0x24000006, 0x13E}, {0x24000005, 0x13F}, {0x24000008, 0x140},
    {0x2400000B, 0x141}, {0x2400000D, 0x142}, {0x2400000F, 0x143}};

int32_t round_away(double v) {
    // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3, unlike `number_text`.
    return static_cast<int32_t>(std::round(v));
}

std::string printf_text(const char* format, int32_t a, int32_t b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Replaces each match of the pattern held in text 0xE7 by a space. The pattern is read on the
// first call and kept, so a later change of the text table has no effect on it.
std::string clean_text(const std::string& text) {
    static const std::string source = camp_text(0xE7);
    if (source.empty()) return text;
    try {
        // A static whose construction throws is tried again on the next call, so an unusable
        // pattern is logged on each call that gets here.
        static const std::regex pattern(source);
        return std::regex_replace(text, pattern, " ");
    } catch (const std::regex_error&) {
        WriteLogLine("camp: text 231 is not a usable pattern; texts kept as they are");
        return text;
    }
}

// Equipment whose description comes from its seals rather than the id's own text.
bool has_own_text(const data::item_t& item) {
    if (!item.is_equipment()) return false;
    if ((item.flags & data::kItemSpecialSeal) != 0 && !text_of(1, item.id, 5).empty()) return true;
    for (int32_t s = 0; s < item.seal_slots(); ++s) {
        // A seal of kind 1 looks for text variant 4 and one of kind 2 for variant 5; values of 0
        // or less are passed over.
        const int32_t kind = item.seals[static_cast<size_t>(s)];
        if (kind > 0 && !text_of(1, item.id, kind + 3).empty()) return true;
    }
    return false;
}

// What throwing a consumable does, by its class (empty when nothing is said).
std::string consumable_throw_line(const data::item_t& item) {
    // Reads the item's record without a test, so `item.info` must not be null; `describe_command`
    // checks it beforehand.
    const int32_t item_class = item.info->item_class();
    if (item_class == 0x21000063) {
        // Keeps the low 16 bits of the item id and sets bits 0x40 and 0x10000000: low bits 0x0005
        // give 0x10000045, and so do 0x0045.
        const int32_t id = (item.id & 0xFFBF) | 0x10000040;
        const info::skillinf_t* skill = find_skillinf_by_value(id);
        // The id is compared again, so a record found under another id counts as none.
        if (skill == nullptr || skill->skill_id() != id || skill->word28() != 4) return {};
        const int32_t condition = skill->read_i32(32);
        // This condition has a complete sentence of its own; the others are put by name into text
        // 0x8B.
        if (condition == 0x24000014) return clean_text(camp_text(0x8C));
        return clean_text(table_format(0x8B, "s", text_of(1, condition).c_str()));
    }
    if (item.kind() == 10 && item_class == 0x21000062) return clean_text(camp_text(0x8A));
    if (item_class == 0x21000060 || item_class == 0x21000061)
        return clean_text(item.description().to_std_string());
    return {};
}

}  // namespace descriptions_local

std::shared_ptr<void> describe_help(balloon_viewer_t& balloon, int32_t text_id) {
    using namespace descriptions_local;
    balloon_viewer_t::page_ref_t page = balloon.open_page();
    add_part(balloon, page, kTitleRow, camp_text(text_id), false, 0.0);
    // The body is variant 1 of the same text id as the title.
    add_part(balloon, page, kBodyRow, text_of(0, text_id, 1), true, 0.0);
    return page.token;
}

std::shared_ptr<void> describe_texts(balloon_viewer_t& balloon, const std::string& title,
                                     const std::string& body, bool title_emphasis, bool body_emphasis) {
    balloon_viewer_t::page_ref_t page = balloon.open_page();
    if (!title.empty())
        balloon.add_text_left(page, descriptions_local::kTitleRow, title, false, title_emphasis, 0.0);
    if (!body.empty())
        balloon.add_text_left(page, descriptions_local::kBodyRow, body, true, body_emphasis, 0.0);
    return page.token;
}

std::string shortcut_mark(int32_t id, int32_t level) {
    const data::shortcut_slots_t& slots = data::get_shortcut_section();
    // Both id and level must match, and the first such slot wins. The digit is the slot's position
    // counted from 1, with the tenth shown as 0: index 0 gives 1 and index 9 gives 0.
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].a == id && slots[i].b == level)
            return descriptions_local::table_format(0xB6, "d", static_cast<int32_t>((i + 1) % 10));
    return {};
}

// Builds the main figure of equipment, then its stat bonuses, then its element rates. `comparison`
// is the difference to show: 0 gives the plain form, while another value colours the line by its
// sign and is added to the total.
std::string main_value_line(const data::item_t& item, int32_t comparison, io_t* io) {
    using namespace descriptions_local;
    const info::unitinf_t* record = item.info;
    if (record == nullptr) return {};
    const int32_t kind = record->kind();
    std::string line;
    if (kind == 7 || kind == 8) {
        // Without `io` the base values stay zero and the contribution is worked out from those.
        io_t::stat_quad_t base{};
        if (io) io->base_status(base);
        const data::stat_quad_t c = item.stat_contribution(base, nullptr);
        const auto own = static_cast<int32_t>(c[3]);
        // The two shares are added before the fraction is cut off: 3.6 and 1.6 give 5. With an own
        // value of 20 the format then receives 25, 20, "+" and 5.
        const auto bonus = static_cast<int32_t>(c[0] + c[1]);
        const int32_t total = own + bonus;
        const int32_t label = kind == 8 ? 0x102 : ((record->stack_limit_field() & 0x10) != 0 ? 0x103 : 0x101);
        line = camp_text(label);
        if (comparison == 0) {
            line += table_format(0xFF, "ddsd", total, own, bonus < 0 ? "-" : "+", std::abs(bonus));
        } else {
            // With a total of 25 and a comparison of -4, the line shows 21 in the colour for a
            // loss.
            const std::string tag = colour_tag(comparison > 0 ? 0xFF3F7FFFu : 0xFFFF3F3Fu);
            line += table_format(0x100, "sdddsd", tag.c_str(), total + comparison, own, bonus, tag.c_str(),
                                 comparison);
        }
    } else if (kind == 6) {
        // This kind ends here, without bonuses or element rates.
        return camp_text(0x101) + std::to_string(static_cast<int32_t>(record->base_value()));
    } else if (!item.is_equipment()) {
        return {};
    }
    // The bonus list: four descriptors, each a flat amount or a fraction of one value.
    std::array<double, 4> flat{}, fraction{};
    // Four bits per descriptor: 8 marks it as used, 4 makes it a fraction instead of a flat
    // amount, and the low two bits pick one of four values. For example, 0xD is a fraction of
    // value 1 and 0x9 a flat amount of value 1; descriptors with the same target add up.
    const uint32_t layout = record->stat_descriptors();
    for (int32_t f = 0; f < 4; ++f) {
        const uint32_t field = (layout >> (4 * f)) & 0xFu;
        if ((field & 8u) == 0) continue;
        const auto at = static_cast<std::size_t>(field & 3u);
        ((field & 4u) != 0 ? fraction : flat)[at] += record->descriptor_value(f);
    }
    bool written = false;
    for (std::size_t i = 0; i < 4; ++i) {
        // The casts cut towards zero, so a sum below one point or one percent counts as none and
        // its entry is skipped.
        const auto amount = static_cast<int32_t>(flat[i]);
        const auto percent = static_cast<int32_t>(fraction[i] * 100.0);
        if (amount == 0 && percent == 0) continue;
        written = true;
        line += camp_text(0x157 + static_cast<int32_t>(i));
        // The percentage comes before the flat amount, as in "+10%+5". Negative numbers bring
        // their own sign.
        if (percent != 0) line += (percent >= 0 ? "+" : "") + std::to_string(percent) + "%";
        if (amount != 0) line += (amount >= 0 ? "+" : "") + std::to_string(amount);
        line += " ";
    }
    std::array<int32_t, 3> element{};
    const data::passive_map_t passives = item.record_passives();
    for (auto [it, end] = passives.equal_range(10); it != end; ++it) {
        const info::passiveinf_t* p = it->second.first.record;
        if (p == nullptr || p->parameter(1) != 1) continue;
        const int32_t target = p->parameter(0);
        // A record counted n times (a stack of a carried passive item) counts n times.
        if (target >= 0 && target < 3)
            for (uint32_t n = 0; n < it->second.second; ++n)
                element[static_cast<std::size_t>(target)] += static_cast<int32_t>(p->rate() * 100.0f);
    }
    auto element_part = [](const std::string& name, int32_t v) {
        return name + camp_text(0x104) + (v >= 0 ? "+" : "") + std::to_string(v) + "% ";
    };
    // Three equal rates are merged under the joined names when a stat bonus precedes them;
    // otherwise each rate that is not zero gets its own entry.
    if (element[0] != 0 && element[0] == element[1] && element[1] == element[2] && written) {
        line += element_part(text_of(3, 0) + text_of(3, 1) + text_of(3, 2), element[0]);
    } else {
        for (int32_t e = 0; e < 3; ++e)
            if (element[static_cast<std::size_t>(e)] != 0)
                line += element_part(text_of(3, e), element[static_cast<std::size_t>(e)]);
    }
    if (kind != 7 && kind != 8) line += " ";
    return line;
}

// Collects one text per passive effect, with equal texts merged and counted. The order of the
// steps below is the order of the lines in the description, so moving a step moves its line.
std::vector<std::pair<std::string, int32_t>> passive_lines(const data::item_t& item) {
    using namespace descriptions_local;
    const data::passive_map_t passives = item.record_passives();
    tally_t tally;
    auto each = [&](int32_t kind, auto&& visit) {
        // A record counted n times (a stack of a carried passive item) is visited n times.
        for (auto [it, end] = passives.equal_range(kind); it != end; ++it)
            if (const info::passiveinf_t* p = it->second.first.record)
                for (uint32_t n = 0; n < it->second.second; ++n) visit(*p);
    };
    // Says the text one time however many such passives the item carries, in contrast to `each`.
    auto once = [&](int32_t kind, int32_t text) {
        if (passives.count(kind) != 0) tally.add(camp_text(text));
    };
    auto group1 = [](int32_t id) { return text_of(1, id); };
    each(21, [&](const info::passiveinf_t&) { tally.add(camp_text(0x110)); });
    // Plain copies, not structured bindings: clang 14 cannot capture those in a lambda.
    if (passives.count(2) != 0)
        for (const auto& pair : kConditionPairs) {
            const int32_t condition = pair.first, text = pair.second;
            each(2, [&](const info::passiveinf_t& p) {
                if (p.parameter(0) == condition) tally.add(text_of(0, text, 7));
            });
        }
    for (const auto& pair : kConditionPairs) {
        const int32_t condition = pair.first, text = pair.second;
        each(62, [&](const info::passiveinf_t& p) {
            if (p.parameter(0) != condition) return;
            // Recolours the condition's text to red. The pattern needs at least one character
            // between the brackets, so a bare "[]" is left alone: "[3f7fff]X[]" becomes
            // "[ff0000]X[]".
            static const std::regex tag("\\[[^\\]]+\\]");
            tally.add(std::regex_replace(text_of(0, text, 7), tag, "[ff0000]"));
        });
    }
    for (const auto& pair : kConditionPairs) {
        const int32_t condition = pair.first, text = pair.second;
        each(3, [&](const info::passiveinf_t& p) {
            if (p.parameter(0) == condition) tally.add(text_of(0, text, 12));
        });
    }
    once(19, 0x10D);
    each(57, [&](const info::passiveinf_t& p) {
        if (p.value() <= 0 && p.rate() <= 0) return;
        const std::string name = group1(p.parameter(0));
        if (!name.empty()) tally.add(table_format(0x10E, "s", name.c_str()));
    });
    once(64, 0x12D);
    once(20, 0x10F);
    once(82, 0x12E);
    each(8, [&](const info::passiveinf_t& p) {
        if (p.parameter(1) != 1) return;
        // The percentage decides between the two texts, and the flat amount does so when the
        // percentage rounds to 0. The lowering text is given the number with its sign turned: -15
        // percent alone gives text 0x11C with "15%".
        const int32_t percent = round_away(p.rate() * 100.0), flat = round_away(p.value());
        if (percent == 0 && flat == 0) return;
        std::string number;
        int32_t text = 0x11B;
        if (percent > 0) {
            number = flat == 0 ? printf_text("%d%%", percent) : printf_text("%d%%%-d", percent, flat);
        } else if (percent < 0) {
            text = 0x11C;
            number = flat == 0 ? printf_text("%d%%", -percent) : printf_text("%d%%%-d", -percent, -flat);
        } else {
            text = flat > 0 ? 0x11B : 0x11C;
            number = printf_text("%d%%", std::abs(flat));
        }
        tally.add(table_format(text, "s", number.c_str()));
    });
    each(97, [&](const info::passiveinf_t& p) {
        const float a = p.value(), b = p.rate();
        if (a == 0 && b == 0) return;
        // Uses the same two formats as kind 8 above, with a name where that one puts a number. A
        // value and a rate of opposite signs give both lines.
        const std::string name = p.parameter(0) == 1 ? group1(0x21000062) : camp_text(0x109);
        if (a > 0 || b > 0) tally.add(table_format(0x11B, "s", name.c_str()));
        if (a < 0 || b < 0) tally.add(table_format(0x11C, "s", name.c_str()));
    });
    each(9, [&](const info::passiveinf_t& p) {
        if (p.rate() > 0) tally.add(camp_text(0x11D));
        if (p.rate() < 0) tally.add(camp_text(0x11E));
    });
    for (const auto& [kind, up, down] : {std::tuple{63, 0x11F, 0x120}, std::tuple{72, 0x121, 0x122}})
        each(kind, [&, up = up, down = down](const info::passiveinf_t& p) {
            if (p.rate() == 0) return;
            // The target 0x80000000 has a fixed name, text 0x105; others are looked up in group 1.
            const std::string name = p.parameter(0) == static_cast<int32_t>(0x80000000u)
                                         ? camp_text(0x105)
                                         : group1(p.parameter(0));
            // A passive whose target has no name says nothing.
            if (!name.empty()) tally.add(table_format(p.rate() > 0 ? up : down, "s", name.c_str()));
        });
    each(115, [&](const info::passiveinf_t& p) {
        const float a = p.value(), b = p.rate();
        if (a == 0 && b == 0) return;
        // The name may be empty here; the format is still filled in, so the line appears without
        // it.
        const std::string name = p.parameter(2) == 1 ? group1(0x21000062) : std::string();
        if (a > 0 || b > 0) tally.add(table_format(0x127, "s", name.c_str()));
        if (a < 0 || b < 0) tally.add(table_format(0x128, "s", name.c_str()));
    });
    each(10, [&](const info::passiveinf_t& p) {
        if (p.parameter(1) > 0) tally.add(camp_text(0x119));
        if (p.parameter(1) < 0) tally.add(camp_text(0x11A));
    });
    each(15, [&](const info::passiveinf_t& p) {
        if (p.value() > 0) tally.add(camp_text(0x118));
    });
    each(105, [&](const info::passiveinf_t& p) {
        // The value speaks for the first name and the rate for the second, so one passive can give
        // two lines.
        const std::string first = camp_text(0x106), second = camp_text(0x107);
        if (p.value() > 0) tally.add(table_format(0x125, "s", first.c_str()));
        if (p.value() < 0) tally.add(table_format(0x126, "s", first.c_str()));
        if (p.rate() > 0) tally.add(table_format(0x125, "s", second.c_str()));
        if (p.rate() < 0) tally.add(table_format(0x126, "s", second.c_str()));
    });
    each(13, [&](const info::passiveinf_t& p) {
        if (p.value() < 0) tally.add(camp_text(0x123));
        if (p.value() > 0) tally.add(camp_text(0x124));
    });
    each(79, [&](const info::passiveinf_t& p) {
        const float a = p.value(), b = p.rate();
        // True when the value is not negative, the rate is not positive and they are not both
        // zero: (3, 0) and (0, -0.5) qualify, (0, 0) and (3, 0.5) do not.
        if ((a > 0 && b <= 0) || (a >= 0 && b < 0)) tally.add(camp_text(0x12C));
    });
    once(12, 0x117);
    once(16, 0x115);
    once(65, 0x114);
    once(14, 0x116);
    once(107, 0x113);
    if ((item.unit_flags() & 0x4u) != 0) tally.add(camp_text(0x10C));
    // Both flag bits, 0x20 and 0x1, must be set; either one alone says nothing.
    if ((item.flags & 0x21u) == 0x21u) tally.add(camp_text(0x112));
    return tally.entries;
}

std::string passive_summary(const data::item_t& item) {
    const std::vector<std::pair<std::string, int32_t>> lines = passive_lines(item);
    if (lines.empty()) return {};
    std::string summary = camp_text(0x10A);
    bool first = true;
    for (const auto& [text, count] : lines)
        for (int32_t n = 0; n < count; ++n) {
            if (!first) summary += camp_text(0x10B);
            first = false;
            summary += text;
        }
    return summary;
}

std::string skill_effect_summary(const info::skillinf_t& skill, bool hide_numbers) {
    using namespace descriptions_local;
    // The first record with a recognised effect decides the result, even if its numbers leave the
    // string empty; records before it without such an effect are skipped.
    for (const info::skillinf_t* record : battle::logic::skill_action_records(skill)) {
        const int32_t type = record->read_i32(0x1C);
        const uint16_t flags = record->read_u16(0x20);
        int32_t text = 0;
        uint32_t colour = 0;
        bool forced = false;
        if (type == 3) {
            switch (record->read_i32(0x24)) {
                case 1:
                    text = 0x157, colour = 0xFF3F7F3Fu;
                    break;
                case 2:
                    text = 0x158, colour = 0xFFFF4020u;
                    break;
                case 3:
                    text = 0x159, colour = 0xFF3F7F3Fu;
                    break;
                case 4:
                    // `forced` makes the multiplier appear even when it is 1; for the other
                    // effects a multiplier of 1 is left out.
                    text = 0x15A, colour = 0xFF4020FFu, forced = true;
                    break;
                default:
                    continue;
            }
        } else if (type == 2 && (flags & 0x0830u) == 0) {
            // The flags are tested in order of precedence, so a record with both 0x1000 and 0x04
            // gets the text for 0x1000.
            if ((flags & 0x1000u) != 0)
                text = 0x151, colour = 0xFF3F7F3Fu;
            else if ((flags & 0x04u) != 0)
                text = 0x156, colour = 0xFF3F7F3Fu;
            else if ((flags & 0x08u) != 0)
                text = 0x157, colour = 0xFF3F7F3Fu;
            else if ((flags & 0x02u) != 0)
                text = 0x15A, colour = 0xFF4020FFu, forced = true;
            else
                text = 0x158, colour = 0xFFFF4020u;
        } else {
            continue;
        }
        const double nan = std::nan("");
        // Hidden numbers become NaN, which the tests below tell apart from a real 0 or 1; the flat
        // amount becomes 0 and so drops out.
        const double m = hide_numbers ? nan : record->read_f32(0x34);
        const double s = hide_numbers ? nan : record->read_f32(0x38);
        const double t = hide_numbers ? 0.0 : record->read_f32(0x3C);
        std::string segment;
        // This flag is read from the skill itself and not from the action record that supplied the
        // effect.
        if ((skill.raw[0x22] & 0x4u) != 0)
            segment += colour_tag(0xFF037251u) + camp_text(0x155) + "[]" + camp_text(0xB);
        if (std::isnan(m) || m != 0.0) {
            segment += colour_tag(colour) + camp_text(text) + "[]";
            // NaN differs from 1.0, so a hidden multiplier enters this branch as well and is
            // written as 1.
            if (forced || m != 1.0 || std::isnan(t))
                segment += camp_text(0xB) + number_text(std::isnan(m) ? 1.0 : m);
        }
        if (!std::isnan(t) && t != 0.0) segment += camp_text(t > 0 ? 9 : 10) + number_text(t);
        if (!std::isnan(s) && s != 1.0) segment += camp_text(0xB) + number_text(s);
        return segment;
    }
    return {};
}

std::string proper_item_name(const data::item_t& item, bool marks) {
    return data::item_display_name(item, descriptions_local::has_own_text(item) ? 3 : 2, 6, 11, 4, 9, marks,
                                   marks, false)
        .to_std_string();
}

std::shared_ptr<void> describe_item(balloon_viewer_t& balloon, data::item_t& item, int32_t comparison,
                                    io_t* io) {
    using namespace descriptions_local;
    balloon_viewer_t::page_ref_t page = balloon.open_page();
    // The empty page is still opened on purpose of the token: as the newest page it covers the one
    // beneath, so the balloon stays blank for an empty slot.
    if (item.id == 0) return page.token;
    const bool identified = item.is_identified();
    std::string name = data::item_display_name(item, 0, 5, 10, 3, 8, true, true, false).to_std_string();
    // An unidentified item shows its display name and nothing more; values, passives and the
    // shortcut mark come after this return.
    if (!identified) {
        add_part(balloon, page, kTitleRow, name, true, 0.0);
        return page.token;
    }
    const std::string proper = proper_item_name(item, true);
    name += table_format(0xB7, "s", proper.c_str());
    // Equipment is matched by its plus value as the level, and other items by level 0.
    name += shortcut_mark(item.id, item.is_equipment() ? item.plus_value : 0);
    add_part(balloon, page, kTitleRow, name, true, 0.0);
    add_part(balloon, page, kBodyRow, item.description().to_std_string(), true, 2.0);
    if (item.kind() == 10)
        if (const info::skillinf_t* skill = find_skillinf_by_value(item.id))
            if (const std::string summary = skill_effect_summary(*skill, false); !summary.empty())
                balloon.add_text_right(page, kTitleRow, summary, kSummaryColumn);
    // The row returned depends on whether there was a value line: one line moves the next part to
    // row 17, an empty one leaves it at 13.
    const int32_t row = add_part(balloon, page, kValueRow, main_value_line(item, comparison, io), true, 2.0);
    if (!item.is_equipment()) {
        const int32_t limit = item.stack_limit();
        if (limit > 1)
            add_part(
                balloon, page, row,
                table_format(item.info && item.info->item_class() == 0x21000062 ? 0xFE : 0xFD, "d", limit),
                true, 2.0);
        return page.token;
    }
    add_part(balloon, page, row, passive_summary(item), true, 2.0);
    return page.token;
}

// The texts come from `skill_id`, while `key_id` and `key_level` serve to find the shortcut slot.
std::shared_ptr<void> describe_skill(balloon_viewer_t& balloon, int32_t skill_id, int32_t key_id,
                                     int32_t key_level, const info::skillinf_t* record, io_t* io) {
    using namespace descriptions_local;
    balloon_viewer_t::page_ref_t page = balloon.open_page();
    std::string name = text_of(1, skill_id);
    if (const std::string second = text_of(1, skill_id, 2); !second.empty())
        name += table_format(0xB7, "s", second.c_str());
    name += shortcut_mark(key_id, key_level);
    add_part(balloon, page, kTitleRow, name, true, 0.0);
    counted_string_t body;
    if (io) io->skill_text(body, skill_id, record);
    // The note further down starts right below the body, however many lines that takes, or in the
    // body's own row when it is empty.
    const int32_t after =
        add_part(balloon, page, kBodyRow, body.c_str() ? body.to_std_string() : std::string(), true, 2.0);
    if (record) {
        // Tests the skill's own record; the summary then hides the numbers of whichever action
        // record it picks.
        const bool hidden = record->read_i32(0x1C) == 2 && (record->read_u16(0x20) & 0x40u) != 0;
        if (const std::string summary = skill_effect_summary(*record, hidden); !summary.empty())
            balloon.add_text_right(page, kTitleRow, summary, kSummaryColumn);
        counted_string_t note;
        if (io) io->skill_note(note, record);
        add_part(balloon, page, after, note.c_str() ? note.to_std_string() : std::string(), true, 2.0);
    }
    return page.token;
}

std::shared_ptr<void> describe_command(balloon_viewer_t& balloon, int32_t text_id, data::item_t& item,
                                       io_t* io) {
    using namespace descriptions_local;
    balloon_viewer_t::page_ref_t page = balloon.open_page();
    add_part(balloon, page, kTitleRow, camp_text(text_id), true, 0.0);
    add_part(balloon, page, kBodyRow, text_of(0, text_id, 1), true, 0.0);
    // The commands 99 to 101 go on to show what the item does. The others stop here, as do items
    // without a record, which the lines below would read, and unidentified ones, whose values stay
    // hidden.
    if (text_id < 99 || text_id > 101 || item.info == nullptr || !item.is_identified()) return page.token;
    switch (item.kind()) {
        case 6:
        case 7:
            add_part(balloon, page, kValueRow, main_value_line(item, 0, io), true, 2.0);
            break;
        case 8:
            add_part(balloon, page, kValueRow, main_value_line(item, 0, io), true, 2.0);
            // Row 17 is one full line below the value row, under the single line written there.
            add_part(balloon, page, 17, clean_text(camp_text(0x88)), true, 2.0);
            break;
        case 9:
            add_part(balloon, page, kValueRow, clean_text(camp_text(0x89)), true, 2.0);
            break;
        case 10:
        case 11:
            add_part(balloon, page, kValueRow, consumable_throw_line(item), true, 2.0);
            break;
        default:
            break;
    }
    return page.token;
}

}  // namespace quenlow::camp
