// The data files the game cannot be played without, checked once at start-up: a
// missing or unreadable one is named in the start-up failure before play begins,
// rather than found out in the dungeon as skills that never work.
//
// Every other data file may be absent. Its reader then leaves its table empty and
// play goes on without it: no voices, the tuning values' defaults, frame margins
// taken from the pictures, a title skipped, and so on. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace quenlow::app {

struct required_file_t {
    int32_t file_id;  // in the data file table
    const char* name;
    const char* holds;  // for the player: what the game would be without
};

// The one list of the required files, in the order they are checked: rule tables with
// no stand-in. Without them no floor is built, no unit has a record, and no attack or
// item use (each a skill reaching over its range) works.
inline constexpr int32_t kRequiredDataTable = 5;  // "data\%s.dat"
inline constexpr required_file_t kRequiredDataFiles[] = {
    {kRequiredDataTable, "btUnit", "the units and the items"},
    {kRequiredDataTable, "btSkill", "every skill, the attack among them"},
    {kRequiredDataTable, "btRange", "the reach of every skill"},
    {kRequiredDataTable, "btFloor", "the dungeon's floors"},
};

// The first required file that is missing, empty or unreadable, as the start-up
// failure says it ("the data file \".../data/btSkill.dat\" is missing; it holds ..."); empty when
// every one is there. Loose files and archive members count alike.
std::string RequiredFileProblem();

}  // namespace quenlow::app
