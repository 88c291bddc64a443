// The start-time globals: their definitions and start values.
#include "olib/start_globals.h"

#include <bit>
#include <cstring>

#include "olib/log_stream.h"

// ---- values and constant tables ---------------------------------------------------

// The bits rather than the computation, so that the value does not depend on the
// maths library: cos((double)(float)(π/2)) = -4.371139000186241e-08 rounds to these.
constinit const float cosHalfPi = std::bit_cast<float>(0xB33BBD2Eu);

constinit const platform::d3d::Matrix mirror_x_matrix = {{
    {-1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
}};
constinit const platform::d3d::Matrix mirror_y_matrix = {{
    {1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, -1.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
}};

constinit const std::array<std::string_view, 4> corner_tags = {"LT", "RT", "LB", "RB"};

constinit const std::array<quad_corner_vertex_t, 4> quad_corner_vertices = {{
    {-0.5f, 0.0f, -0.5f, 0u, 0.0f, 0.0f},
    {0.5f, 0.0f, -0.5f, 0u, 1.0f, 0.0f},
    {-0.5f, 0.0f, 0.5f, 0u, 0.0f, 1.0f},
    {0.5f, 0.0f, 0.5f, 0u, 1.0f, 1.0f},
}};

constinit std::array<speaker_voice_entry_t, 4> SpeakerVoiceTable = {{{1, 100}, {1, 100}, {1, 100}, {1, 100}}};

namespace {

constexpr std::array<save_slot_info_t, kSaveSlotCount> make_save_slots() {
    std::array<save_slot_info_t, kSaveSlotCount> slots{};
    for (save_slot_info_t& slot : slots) {
        slot.headWord = 208;
        slot.versionWord = 5;
    }
    return slots;
}

}  // namespace

constinit std::array<save_slot_info_t, kSaveSlotCount> saveSlotInfo = make_save_slots();

constinit const float_range_t floatRangeBelow1 = {0.0f, std::bit_cast<float>(0x3F7FFFFFu)};
constinit const double_range_t doubleRange01 = {0.0, 1.0};

constinit script_frame_layout_t scriptFrameLayout = {};

// ---- locks --------------------------------------------------------------------------

quenlow::critical_section_t articulatedCacheLock;
quenlow::critical_section_t soundCacheLock;
quenlow::critical_section_t luaTextRingLock;

namespace {

// The log stream's lock first, then the stream: both exist before main and before
// any thread logs. (The stream's own file forces them too; either order of the two
// files gives the same result, as both are function-local statics.)
[[maybe_unused]] const bool g_log_stream_forced = [] {
    logstreambuf_lock();
    get_logstream();
    return true;
}();

}  // namespace

// ---- containers ---------------------------------------------------------------------

std::list<Collision*> collisionList;
articulated_project_cache_t articulatedProjectCache(8);
articulated_file_cache_t articulatedFileCache(8);
std::list<CBalloon*> balloonList;
std::list<efEffect::CLight*> effectLights;
effect_registry_t effectRegistry;
std::map<std::string, double> effectSERepeatGuard;

// Null until the list below is made; constant-initialised, so a reader during
// static initialisation finds null rather than an unmade list.
constinit effect_sound_task_list_t* effectDelayedSETasks = nullptr;

namespace {

// Owns the delayed-sound list; its pointer is published only while the list exists.
class delayed_tasks_holder_t {
public:
    delayed_tasks_holder_t() { effectDelayedSETasks = &tasks_; }
    ~delayed_tasks_holder_t() {
        effectDelayedSETasks = nullptr;
        // Tasks are released before the list, in list order.
        while (!tasks_.empty()) tasks_.pop_front();
    }
    delayed_tasks_holder_t(const delayed_tasks_holder_t&) = delete;
    delayed_tasks_holder_t& operator=(const delayed_tasks_holder_t&) = delete;

private:
    effect_sound_task_list_t tasks_;
};

delayed_tasks_holder_t g_delayed_tasks;

}  // namespace

std::unordered_map<quenlow::counted_string_t, sound_cache_entry_t> soundBufferCache;
char_code_cache_t charCodeCacheA;
char_code_cache_t charCodeCacheB;

// ---- generator ----------------------------------------------------------------------

Xorshift::xorshift_t<32> voiceShuffleEngine = [] {
    Xorshift::xorshift_t<32> engine(1u);
    xorshift32_seed(engine);
    return engine;
}();

// ---- globals that start empty -------------------------------------------------------

std::vector<saved_render_state_t> savedFieldRenderStates;
std::weak_ptr<D3DTexture> shadowTextureRef;
std::vector<uint32_t> voiceShuffleOrder;
std::weak_ptr<int32_t> menuTokenRef;

// ---- helpers of the game data ---------------------------------------------------------

namespace quenlow {

const level_record_t& default_level_record() {
    static const level_record_t record;
    return record;
}

bool is_kind_6_or_unflagged_7(std::span<const uint8_t> record) {
    if (record.size() < 25) return false;
    int32_t kind = 0;
    std::memcpy(&kind, record.data() + 12, sizeof(kind));
    if (kind == 6) return true;
    return kind == 7 && (record[24] & 0x10) == 0;
}

}  // namespace quenlow
