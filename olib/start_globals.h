// Process-wide values, tables, locks and containers that exist before main runs.
//
// Each global here is owned in meaning by the subsystem that uses it (named beside
// it); this file fixes only its form and its start value. Constants are constant-
// initialised, so they hold their values before any dynamic initialiser runs; the
// containers and locks start empty and are used only once main has started, so no
// global depends on another's construction order (the log stream's lock, made before
// the stream, is the one ordered pair, and both are function-local statics). At exit
// C++ static destruction releases them.
//
// Element classes of subsystems built later are only declared here; their owners
// define them. Containers of raw pointers never own their elements: an element adds
// itself when made and removes itself when destroyed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "olib/counted_string.h"
#include "olib/critical_section.h"
#include "olib/xorshift.h"
#include "platform/d3d/math.h"

// ---- classes of later subsystems --------------------------------------------------

class Collision;   // a walkable collision mesh of the 3D field
class CBalloon;    // a help or speech balloon of the engine core
class CEffect;     // the base of every effect
class D3DTexture;  // a texture of the graphics layer
class SsProject;   // a loaded articulated sprite project
namespace efEffect {
class CLight;  // an effect light
}
namespace quenlow {
struct charcodeinf_t;  // a record of the character-code table "btChCode"
namespace sound {
struct buffer_t;  // a decoded sound of the sound cache
}
namespace info {
struct unitinf_t;  // a record of the unit table "btUnit"
}
}  // namespace quenlow
struct effect_sound_task_t;  // a pending delayed effect sound

// ---- values and constant tables -----------------------------------------------------

// cos of π/2 rounded to a single, in double precision, rounded to a single:
// -4.3711388e-08 (bits 0xB33BBD2E). Collision faces whose normal's y exceeds it are
// ground.
extern const float cosHalfPi;

// Scaling by (-1, 1, 1) and (1, -1, 1): the articulated sprite player's mirrors.
extern const platform::d3d::Matrix mirror_x_matrix;
extern const platform::d3d::Matrix mirror_y_matrix;

// The corner keys the articulated sprite player looks up, in this order.
extern const std::array<std::string_view, 4> corner_tags;  // "LT", "RT", "LB", "RB"

// One corner of the puppets' round shadow: 24 bytes, the stride its users transform with.
struct quad_corner_vertex_t {
    float x, y, z;
    uint32_t word;
    float u, v;
};
static_assert(sizeof(quad_corner_vertex_t) == 24);
// A unit square in the x-z plane centred on the origin, with its texture corners.
extern const std::array<quad_corner_vertex_t, 4> quad_corner_vertices;

// One row of the speaker table of the voice settings (its end row included).
struct speaker_voice_entry_t {
    uint32_t noStoredValue;  // 1 until a stored value was read
    uint32_t voiceWord;      // volume percent and the speaker / cast bits
};
extern std::array<speaker_voice_entry_t, 4> SpeakerVoiceTable;  // every entry {1, 100}

// What the save and load menus know of one save slot.
struct save_file_time_t {
    uint32_t low;
    uint32_t high;
};
struct save_slot_info_t {
    uint32_t headWord;     // 208, as at the head of a save file
    uint32_t versionWord;  // 5
    uint32_t reserved[2];
    char text0[64];
    char text1[64];
    char text2[32];
    char text3[32];
    save_file_time_t fileTime;  // the slot file's time, 0 without a save
    uint8_t used;               // set when the slot holds a save
};
static_assert(offsetof(save_slot_info_t, text0) == 16);
static_assert(offsetof(save_slot_info_t, fileTime) == 208);
static_assert(offsetof(save_slot_info_t, used) == 216);
static_assert(sizeof(save_slot_info_t) == 220);
inline constexpr size_t kSaveSlotCount = 111;
extern std::array<save_slot_info_t, kSaveSlotCount> saveSlotInfo;

// {0, 1 - 2^-24}: never reaches 1 (bits of hi 0x3F7FFFFF).
extern const float_range_t floatRangeBelow1;
// {0, 1}: the effect runtime's unit draw.
extern const double_range_t doubleRange01;

// The script windows' frame layout; all 0 at start. A margin of 0 means half the
// width (or height) of the window's frame texture.
struct script_frame_inset_t {
    int32_t left, top, right, bottom;
};
struct script_frame_layout_t {
    int32_t horizontalMargin;
    int32_t verticalMargin;
    script_frame_inset_t inset;
    uint32_t values[10];  // set and read by the script windows
};
extern script_frame_layout_t scriptFrameLayout;

// ---- locks ------------------------------------------------------------------------

extern quenlow::critical_section_t articulatedCacheLock;  // articulatedProjectCache, articulatedFileCache
extern quenlow::critical_section_t soundCacheLock;        // soundBufferCache
extern quenlow::critical_section_t luaTextRingLock;       // the ring of texts handed to scripts

// ---- containers that start empty ----------------------------------------------------

// 32-bit FNV-1a over a text's bytes: the articulated caches' hash.
struct fnv1a_hash_t {
    size_t operator()(std::string_view text) const noexcept {
        uint32_t h = 0x811C9DC5u;
        for (unsigned char c : text) h = (h ^ c) * 16777619u;
        return h;
    }
};

using articulated_project_cache_t = std::unordered_map<std::string, std::weak_ptr<SsProject>, fnv1a_hash_t>;
using articulated_file_cache_t = std::unordered_map<std::string, std::weak_ptr<D3DTexture>, fnv1a_hash_t>;

extern std::list<Collision*> collisionList;
extern articulated_project_cache_t articulatedProjectCache;  // 8 buckets, load factor 1.0
extern articulated_file_cache_t articulatedFileCache;        // 8 buckets, load factor 1.0
extern std::list<CBalloon*> balloonList;
extern std::list<efEffect::CLight*> effectLights;

// The effect runtime's registered effects: the slots (a slot whose effect left is
// null) and the freed slot indices, last freed first reused.
struct effect_registry_t {
    std::list<uint32_t> freeIndices;
    std::vector<CEffect*> effects;
};
extern effect_registry_t effectRegistry;

// Sound name (exact case) → seconds it still blocks a repeat.
extern std::map<std::string, double> effectSERepeatGuard;

// The pending delayed effect sounds, reached through the pointer, which is null
// whenever the list does not exist (before it is made and after it is destroyed).
// Each task is deleted with the list; shared ownership lets the runtime that makes
// a task decide how it is deleted.
using effect_sound_task_list_t = std::list<std::shared_ptr<effect_sound_task_t>>;
extern effect_sound_task_list_t* effectDelayedSETasks;

// Upper-cased sound name → {time of last use (GetTimeSeconds), the decoded sound}.
struct sound_cache_entry_t {
    double lastUse = 0.0;
    std::shared_ptr<quenlow::sound::buffer_t> buffer;
};
extern std::unordered_map<quenlow::counted_string_t, sound_cache_entry_t> soundBufferCache;

// Key → the matching records of "btChCode", made on the key's first lookup. The
// records live in the table's file block: whoever unloads the table empties these.
using char_code_cache_t = std::map<int32_t, std::vector<const quenlow::charcodeinf_t*>>;
extern char_code_cache_t charCodeCacheA;
extern char_code_cache_t charCodeCacheB;

// ---- generator --------------------------------------------------------------------

// Orders the random voice lines; seeded by xorshift32_seed before main.
extern Xorshift::xorshift_t<32> voiceShuffleEngine;

// ---- globals that start empty -------------------------------------------------------

// One saved render state of the 3D field's shadow scene: the state and its value.
struct saved_render_state_t {
    uint32_t state;
    uint32_t value;
};
extern std::vector<saved_render_state_t> savedFieldRenderStates;
extern std::weak_ptr<D3DTexture> shadowTextureRef;  // the puppets' round shadow
extern std::vector<uint32_t> voiceShuffleOrder;     // emptied by the game-data reset
extern std::weak_ptr<int32_t> menuTokenRef;         // made with 0 by the first menu

// ---- helpers of the game data ---------------------------------------------------------

namespace quenlow {

// The level state of the player and of each companion.
struct level_record_t {
    int32_t level = 1;
    int32_t peak_level = 1;
    int32_t experience = 0;
};

// {1, 1, 0}, made on first use; read only. A companion without a persistent record
// reports this one.
const level_record_t& default_level_record();

// Bytes of a "btUnit" record.
inline constexpr size_t kUnitRecordSize = 76;

// True when the unit record's kind (signed 32-bit at byte 12) is 6, or is 7 with bit
// 0x10 of the byte at 24 clear. A view shorter than 25 bytes gives false.
bool is_kind_6_or_unflagged_7(std::span<const uint8_t> record);
inline bool is_kind_6_or_unflagged_7(const info::unitinf_t& record) {
    return is_kind_6_or_unflagged_7(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&record), kUnitRecordSize));
}

}  // namespace quenlow
