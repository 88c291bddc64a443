/*
 * Turns a word of a field script into its keyword_t value by searching one table from front to
 * back. The position of a word in the table is its enum value, so the table and the enum have to
 * be changed together. A null token or a word that is not in the table gives none_found.
 */
#include "field/keywords.h"

#include "engine/script/script_name.h"

namespace quenlow::field {

namespace {

// Kept in the order of keyword_t: "@texture" is 0, "none" is 3, "multi" is 14. A word put in the
// middle moves the ones after it, so the enum needs its new entry at the same place. The "@" is
// part of the word, which makes "multi" and "@multi" two different keywords.
constexpr const char* kWords[] = {"@texture",
                                  "@material",
                                  "@blend",
                                  "none",
                                  "copy",
                                  "alpha",
                                  "add",
                                  "sub",
                                  "anti",
                                  "alpha2",
                                  "alpha3",
                                  "mask",
                                  "copym",
                                  "copya",
                                  "multi",
                                  "step",
                                  "alpha0",
                                  "add0",
                                  "@layer",
                                  "@zenable",
                                  "true",
                                  "false",
                                  "usew",
                                  "@zwrite",
                                  "only",
                                  "@cull",
                                  "cw",
                                  "ccw",
                                  "cw_ccw",
                                  "ccw_cw",
                                  "@poket",
                                  "@clip",
                                  "@trans",
                                  "@water",
                                  "@reflect",
                                  "@reflect_caster",
                                  "@bump",
                                  "@bumpmap",
                                  "@cubemap",
                                  "@normalmap",
                                  "@multi",
                                  "@scroll",
                                  "@anime",
                                  "@caster",
                                  "@receiver",
                                  "@zbias",
                                  "@trace",
                                  "@effect_only",
                                  "@normal_light",
                                  "@fog_disable",
                                  "@light_disable",
                                  "@title",
                                  "@bg_image",
                                  "@bg_color",
                                  "@bg_form",
                                  "flat",
                                  "pipe",
                                  "sphere",
                                  "landscape",
                                  "@sky",
                                  "@camera",
                                  "@camera_pos",
                                  "@camera_axis",
                                  "@camera_angle",
                                  "@camera_zoom",
                                  "@camera_speed",
                                  "@camera_offset",
                                  "@perspective",
                                  "@light",
                                  "@light_diffuse",
                                  "@light_specular",
                                  "@light_ambient",
                                  "@light_dir",
                                  "@ambient",
                                  "@specular",
                                  "@fog",
                                  "@shadow",
                                  "@shadowmap",
                                  "@glare"};
// Catches a word added on one side only. It compares the counts, not the order, so two swapped
// words still compile and would then stand for each other.
static_assert(sizeof kWords / sizeof kWords[0] == static_cast<size_t>(keyword_t::count));

}  // namespace

// The script word "none" is a keyword of its own and returns its table value, 3; none_found means
// that nothing matched.
keyword_t find_keyword(const char* token) {
    if (!token) return keyword_t::none_found;
    // Words are compared whole and without regard to case, so "@BLEND" gives 2, and "@reflect" is
    // not taken for "@reflect_caster". No word stands twice in the table, so the first match is
    // the only one.
    for (size_t i = 0; i < sizeof kWords / sizeof kWords[0]; ++i)
        if (script::equal_ignoring_case(token, kWords[i])) return static_cast<keyword_t>(i);
    return keyword_t::none_found;
}

}  // namespace quenlow::field
