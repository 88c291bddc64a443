// What saving and loading use of the scene player: the resume state that a save
// stores and a load restores, and the screen snapshot that becomes a slot's
// thumbnail.
//
// The resume state: the scenario steps taken since a save point that had no label,
// and what those steps decided (8-byte records); after a load the scene replays
// them to reach the saved position. The scene player fills these (the fast-forward
// installs `start_fast_forward`): answers and pages go in as the scene takes them,
// and a save point empties them. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/d3d_texture.h"

namespace quenlow::scenario {

using replay_record_t = std::array<uint8_t, 8>;

struct save_resume_t {
    uint32_t step_count = 0;
    std::vector<replay_record_t> replay_list;
    // The last save point was set without a label.
    bool unlabeled_save_point = false;
    // The scene is replaying its steps after a load, or skipping ahead.
    bool fast_forwarding = false;
    // Auto-save slots whose thumbnail the next screen snapshot becomes, once the scene
    // stands still (`thumbnails_due`, renewed each frame).
    std::vector<int32_t> pending_thumbnails;
    bool thumbnails_due = false;
    bool scene_moving = false;
    // The last screen snapshot: picture, point-sampling flag and the caption on screen.
    TextureRef snapshot;
    uint32_t snapshot_flag = 0;
    std::string snapshot_caption;
};

save_resume_t& save_resume();

// A save point: the record starts empty, and so do the scene's page count and
// choice history it is replayed into.
void StartResumeRecord(bool labelled);
// An answer {result, code} the player gave: one record, two little-endian words.
void RecordReplayAnswer(int32_t result, int32_t code);
std::pair<int32_t, int32_t> ReplayAnswer(const replay_record_t& record);
// The pages shown since the save point, as a save stores them (`step_count` is the
// count a load read).
uint32_t ResumeStepCount();

// The header of the game's current save as the save code keeps it (the dump of
// Shift+Print Screen shows it).
struct save_info_t {
    uint32_t size = 0, version = 0, product_version = 0;
    std::string product_name, auto_save_name, file_name, label;
};
// Installed by the save code; without it the dump shows an empty header.
inline save_info_t (*current_save_info)() = nullptr;

// Starts replaying the resume state after a load (nothing until the scene replays).
inline std::function<void()> start_fast_forward;
// Writes a slot's thumbnail from a texture: 0 written, 2 failed (installed by the
// save slots; nothing written until then).
inline std::function<int32_t(int32_t slot, D3DTexture* texture, uint32_t flag, const std::string& caption)>
    write_slot_thumbnail;

}  // namespace quenlow::scenario
