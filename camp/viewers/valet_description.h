// The valet's sheet in the camp's balloon: name, youkon total and youriki points,
// level and experience, the four values with the change a proposed build-up, youriki
// raise or youkon distribution would make, resistances, special abilities and the
// skills the valet holds or would gain.
//
// The menus call `show_valet_sheet` with one of the call forms below; it chooses the
// level the sheet starts from (the stored level while a build-up list is open outside
// the dungeon) and returns a token that keeps the page and the valet's figure shown.
// The valet record is left as it was found. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenlow::camp {

class balloon_viewer_t;
class io_t;
class system_t;

// What the sheet previews (all optional).
struct valet_sheet_args_t {
    // Build-up: with `levels_set` the target level is the sheet's level + `levels`.
    int32_t levels = 0;
    bool levels_set = false;
    // The shortcut key whose mark follows the name.
    bool has_key = false;
    int32_t key_id = 0;
    int32_t key_level = 0;
    // Youkon: proposed counters; with `counters_replace` they stand for the valet's
    // own, otherwise they add to them. `stat` 1 to 3 names one stat, 4 all.
    std::optional<std::array<int32_t, 4>> counters;
    int32_t stat = 4;
    int32_t change = 0;
    bool counters_replace = false;
    // Youriki: with `rank_set` the target rank is the current rank + `rank_change`.
    int32_t rank_change = 0;
    bool rank_set = false;
    // Underlined group: 1 level, 2 youkon total, 3 youriki points.
    int32_t highlight = 0;
};

// ---- the call forms ----
valet_sheet_args_t valet_sheet_plain(int32_t highlight);
valet_sheet_args_t valet_sheet_build_up(int32_t levels, int32_t highlight);
valet_sheet_args_t valet_sheet_youriki(int32_t rank_change, int32_t highlight);
valet_sheet_args_t valet_sheet_youkon_stat(const std::array<int32_t, 4>& counters, int32_t stat,
                                           int32_t change);
valet_sheet_args_t valet_sheet_youkon_whole(const std::array<int32_t, 4>& counters, int32_t highlight);

// The build-up lists' flags: while the newest live one is set (outside the dungeon)
// the sheet starts from the valet's stored level. The build-up list keeps the flag;
// the list holds it weakly.
std::vector<std::weak_ptr<bool>>& build_up_flags();

// The sheet of the valet on the camp's balloon with the figure; the figure alone for
// an id without map entry; empty without a balloon.
std::shared_ptr<void> show_valet_sheet(system_t& camp, int32_t valet, const valet_sheet_args_t& args);
// The companion's description for a valet list's row kind (1 build-up, 2 youkon, 3
// youriki; the sheet underlines what that list changes).
std::shared_ptr<void> make_valet_balloon(system_t& camp, int32_t valet, int32_t kind);

// The sheet itself: `level` is the level argument (1 or more: shown as the level;
// -2: the stored level).
std::shared_ptr<void> describe_valet(balloon_viewer_t& balloon, io_t* io, int32_t valet, int32_t level,
                                     const valet_sheet_args_t& args);

// ---- the pieces (shared with the tests) ----
// The grade text id (0x132 to 0x137) of the largest positive and most negative values.
int32_t resistance_grade(double positive, double negative);
// The special abilities: " " and the text of each kind-138 passive's target; empty when
// none.
std::string valet_specials(int32_t valet);
// One skill entry of the sheet: its text, column and row.
struct valet_skill_entry_t {
    std::string text;
    double column = 0;
    int32_t row = 0;
};
// The skill entries for the target level and rank (the valet's now when equal).
std::vector<valet_skill_entry_t> list_skill_changes(int32_t valet, int32_t target_level, int32_t target_rank);

}  // namespace quenlow::camp
