#include "app/replay.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <tuple>

#include "battle/system/battle_document.h"
#include "battle/system/battle_system.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "engine/process.h"
#include "graphics/shell_services.h"
#include "olib/log.h"
#include "olib/log_observer.h"
#include "olib/tagged_writer.h"
#include "olib/time_utils.h"
#include "olib/xorshift.h"
#include "platform/d3d/device.h"
#include "platform/d3d/image.h"
#include "platform/input/fake_input.h"
#include "platform/input/key_codes.h"
#include "platform/window/keys.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/windowing.h"
#include "scenario/scene_services.h"
#include "sound/direct_sound.h"

namespace quenlow::app {

namespace {

struct named_key_t {
    std::string_view name;
    uint8_t code;
};

constexpr std::array<named_key_t, 16> kNamedKeys{{
    {"up", 0xC8},
    {"down", 0xD0},
    {"left", 0xCB},
    {"right", 0xCD},
    {"return", 0x1C},
    {"enter", 0x1C},
    {"escape", 0x01},
    {"space", 0x39},
    {"tab", 0x0F},
    {"shift", 0x2A},
    {"control", 0x1D},
    {"backspace", 0x0E},
    {"f11", 0x57},
    {"f12", 0x58},
    {"home", 0xC7},
    {"end", 0xCF},
}};

// Set-1 scan codes of the letter rows.
constexpr std::string_view kLetters = "qwertyuiopasdfghjklzxcvbnm";
constexpr std::array<uint8_t, 26> kLetterCodes{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                               0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                               0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};

template <class T>
bool parse_number(std::string_view text, T* out) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out, base);
    return ec == std::errc() && end == text.data() + text.size();
}

struct replay_state_t {
    replay_script_t script;
    std::string out_dir;
    std::unique_ptr<platform::input::fake_input_system_t> input;
    size_t next_key = 0;
    size_t next_event = 0;
    uint32_t segment = 0;
    uint32_t base = 0;           // the frame before the segment's frame 1
    uint32_t waiting_since = 0;  // 0: not waiting
    std::string stage;           // of the last wait met
    std::string expected;        // the process the segment's keys are meant for
    bool failed = false;
    bool close_asked = false;
    bool drawing = true;               // the script's "nodraw", then its "draw" lines
    std::array<bool, 256> down{};      // the script's keys held now, by scan code
    std::array<bool, 256> injected{};  // the virtual keys the script has set held or not
};

// A script key goes to the polled keyboard and to the held-key state that screens
// ask (Control, Escape held), where a virtual key is held while any of its keys is.
void set_script_key(replay_state_t& state, uint8_t code, bool down) {
    state.input->set_key(code, down);
    state.down[code] = down;
    const uint8_t vk = platform::input::VirtualKeyFromScanCode(code);
    if (vk == 0) return;
    bool held = false;
    for (size_t other = 0; other < state.down.size(); ++other)
        held |=
            state.down[other] && platform::input::VirtualKeyFromScanCode(static_cast<uint8_t>(other)) == vk;
    platform::window::InjectKeyHeld(vk, held);
    state.injected[vk] = true;
}

// What a log wait looks for; the log observer may run on any thread.
struct log_wait_t {
    std::mutex mutex;
    std::string needle;
    bool seen = false;
};

log_wait_t& log_wait() {
    static log_wait_t wait;
    return wait;
}

void observe_log(const char* text) {
    // The replay's own lines (a stage reached, a failure) never meet a wait.
    if (std::strncmp(text, "Replay: ", 8) == 0) return;
    log_wait_t& wait = log_wait();
    std::lock_guard lock(wait.mutex);
    if (!wait.needle.empty() && std::strstr(text, wait.needle.c_str()) != nullptr) wait.seen = true;
}

void arm_log_wait(const std::string& needle) {
    log_wait_t& wait = log_wait();
    std::lock_guard lock(wait.mutex);
    wait.needle = needle;
    wait.seen = false;
}

bool log_wait_seen() {
    log_wait_t& wait = log_wait();
    std::lock_guard lock(wait.mutex);
    return wait.seen;
}

// The game's clock during a replay: it moves by the fixed step once a frame, so that
// whatever the game times by the clock repeats exactly, however fast the machine is.
std::atomic<double> g_replay_clock{1.0};

double replay_clock() {
    return g_replay_clock.load(std::memory_order_relaxed);
}

std::unique_ptr<replay_state_t>& replay_state() {
    static std::unique_ptr<replay_state_t> state;
    return state;
}

void report(const std::string& what) {
    WriteLogLine("Replay: %s", what.c_str());
    std::fprintf(stderr, "quenlow: replay: %s\n", what.c_str());
    std::fflush(stderr);
}

std::string out_path(const std::string& name) {
    const std::string& dir = replay_state()->out_dir;
    return dir.empty() ? name : dir + "/" + name;
}

void write_results() {
    const data::battle_result_t& result = data::get_result_section();
    battle::battle_system_t* system = battle::battle_system();
    std::vector<uint8_t> backup;
    if (system) {
        tagged_writer_t root = tagged_writer_t::open_root_object();
        battle::btl_backup_data(*system, root);
        backup = root.close_scope();
    }
    std::ofstream outcome(out_path("outcome.txt"), std::ios::binary);
    outcome << "battle " << (system ? 1 : 0) << "\nresult " << result.result << "\nvalue " << result.value
            << "\nflags " << result.flags << "\n";
    // Where the run stands: the floor (it changes once a floor is left) and the player's cell.
    if (system) {
        outcome << "floor " << system->floor_info.floor_id << "\n";
        if (const auto player = system->get_active_player())
            outcome << "player " << player->area().begin.x << " " << player->area().begin.z << "\n";
    }
    std::ofstream bytes(out_path("battle.bin"), std::ios::binary);
    bytes.write(reinterpret_cast<const char*>(backup.data()), static_cast<std::streamsize>(backup.size()));
    if (!outcome || !bytes) report("cannot write the results into " + out_path(""));
}

std::string top_process_text() {
    const std::string top = TopProcessName();
    return top.empty() ? std::string("no process") : "\"" + top + "\"";
}

// A desynchronised replay: said once, the results written, the window closed.
void fail_replay(replay_state_t& state, uint32_t frame, const std::string& what) {
    state.failed = true;
    report("frame " + std::to_string(frame) + ": " + what + "; the process on top is " + top_process_text());
    write_results();
}

// The lines of the segment that begins now (the frame before `frame`'s input).
void begin_segment(replay_state_t& state, uint32_t segment, uint32_t frame) {
    state.segment = segment;
    state.base = frame - 1;
    state.waiting_since = 0;
    const auto& waits = state.script.waits;
    if (segment < waits.size() && !waits[segment].process)
        arm_log_wait(waits[segment].what);
    else
        arm_log_wait({});
}

std::string wait_text(const replay_script_t::wait_t& wait) {
    return wait.process ? "the process \"" + wait.what + "\" on top"
                        : "a log line with \"" + wait.what + "\"";
}

// Starts every segment whose wait is met by now; false when a wait ran out of time.
bool advance_segments(replay_state_t& state, uint32_t frame) {
    const auto& script = state.script;
    while (state.segment < script.waits.size()) {
        if (frame <= state.base + script.segment_last[state.segment]) return true;
        const replay_script_t::wait_t& wait = script.waits[state.segment];
        if (state.waiting_since == 0) state.waiting_since = frame;
        const bool met = wait.process ? IsTopProcess(wait.what) : log_wait_seen();
        if (!met) {
            if (frame - state.waiting_since < wait.within) return true;
            const std::string stage =
                wait.stage.empty() ? std::string() : "stage \"" + wait.stage + "\" not reached: ";
            fail_replay(state, frame,
                        stage + "waited " + std::to_string(wait.within) + " frames for " + wait_text(wait));
            return false;
        }
        if (!wait.stage.empty() && wait.stage != state.stage) {
            // The process's CPU time so far: a benchmark reads each stage's cost from it.
            timespec cpu{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
            WriteLogLine("Replay: stage %s at frame %u (CPU %.3f s)", wait.stage.c_str(), frame,
                         static_cast<double>(cpu.tv_sec) + cpu.tv_nsec / 1e9);
        }
        state.stage = wait.stage;
        state.expected = wait.process ? wait.what : std::string();
        begin_segment(state, state.segment + 1, frame);
    }
    return true;
}

// True when a key of the segment may go in: its process, if it named one, is on top.
bool key_target_holds(replay_state_t& state, uint32_t frame) {
    if (state.expected.empty() || IsTopProcess(state.expected)) return true;
    fail_replay(state, frame,
                (state.stage.empty() ? std::string() : "stage \"" + state.stage + "\": ") +
                    "a key meant for the process \"" + state.expected + "\"");
    return false;
}

}  // namespace

std::optional<uint8_t> ReplayKeyCode(std::string_view name) {
    for (const named_key_t& key : kNamedKeys)
        if (key.name == name) return key.code;
    if (name.size() == 1) {
        const char c = name[0];
        if (const size_t at = kLetters.find(c); at != std::string_view::npos) return kLetterCodes[at];
        if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x02 + (c - '1'));
        if (c == '0') return uint8_t{0x0B};
    }
    if (name.size() >= 2 && name[0] == 'f') {
        unsigned n = 0;
        if (parse_number(name.substr(1), &n) && n >= 1 && n <= 10) return static_cast<uint8_t>(0x3B + n - 1);
    }
    unsigned code = 0;
    if (name.rfind("0x", 0) == 0 && parse_number(name, &code) && code <= 0xFF)
        return static_cast<uint8_t>(code);
    return std::nullopt;
}

bool ParseReplay(std::string_view text, replay_script_t* out, std::string* error) {
    replay_script_t script;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    std::string stage;
    const auto fail = [&](const std::string& what) {
        if (error) {
            *error = "line ";
            *error += std::to_string(number);
            *error += ": ";
            *error += what;
        }
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        if (w[0] == "nodraw") {
            if (w.size() != 1) return fail("nodraw takes nothing");
            script.draw = false;
            continue;
        }
        if (w[0] == "seed") {
            if (w.size() != 2 || !parse_number(w[1], &script.seed)) return fail("seed takes one number");
            continue;
        }
        if (w[0] == "stage") {
            if (w.size() != 2) return fail("stage takes one name");
            stage = w[1];
            continue;
        }
        if (w[0] == "wait") {
            replay_script_t::wait_t wait;
            wait.stage = stage;
            size_t at = 1;
            if (at < w.size() && parse_number(w[at], &wait.within)) {
                if (wait.within == 0) return fail("a wait takes at least one frame");
                ++at;
            }
            if (at + 1 >= w.size() || (w[at] != "process" && w[at] != "log"))
                return fail("wait takes \"process <name>\" or \"log <text>\"");
            wait.process = w[at] == "process";
            if (wait.process && at + 2 != w.size()) return fail("wait process takes one name");
            for (size_t i = at + 1; i < w.size(); ++i) {
                if (i > at + 1) wait.what += ' ';
                wait.what += w[i];
            }
            script.waits.push_back(std::move(wait));
            continue;
        }
        const auto segment = static_cast<uint32_t>(script.waits.size());
        uint32_t frame = 0;
        if (!parse_number(w[0], &frame) || frame == 0) return fail("a line starts with a frame from 1");
        if (w.size() < 2) return fail("no command");
        const std::string& command = w[1];
        if (command == "down" || command == "up" || command == "press") {
            const size_t max_words = command == "press" ? 4 : 3;
            if (w.size() < 3 || w.size() > max_words) return fail(command + ": wrong number of words");
            const std::optional<uint8_t> code = ReplayKeyCode(w[2]);
            if (!code) return fail("unknown key \"" + w[2] + "\"");
            if (command == "press") {
                uint32_t hold = 2;
                if (w.size() == 4 && (!parse_number(w[3], &hold) || hold == 0))
                    return fail("press holds for at least one frame");
                if (hold > UINT32_MAX - frame) return fail("press ends after the last frame");
                script.keys.push_back({frame, *code, true, segment});
                script.keys.push_back({frame + hold, *code, false, segment});
            } else {
                script.keys.push_back({frame, *code, command == "down", segment});
            }
        } else if (command == "shot") {
            if (w.size() != 3) return fail("shot takes a file name");
            if (w[2].find('/') != std::string::npos || w[2].find("..") != std::string::npos)
                return fail("a shot is a plain file name");
            script.shots.push_back({frame, w[2], segment});
        } else if (command == "command") {
            uint32_t id = 0;
            if (w.size() != 3 || !parse_number(w[2], &id) || id > 0xFFFF) return fail("command takes an id");
            script.events.push_back({frame, true, id, false, false, segment});
        } else if (command == "vkey") {
            static const std::pair<const char*, uint32_t> kNames[] = {
                {"left", 37}, {"up", 38}, {"right", 39}, {"down", 40}, {"return", 13}, {"escape", 27}};
            uint32_t vk = 0;
            for (const auto& [name, code] : kNames)
                if (w.size() == 3 && w[2] == name) vk = code;
            if (w.size() != 3 || (vk == 0 && (!parse_number(w[2], &vk) || vk == 0 || vk > 0xFE)))
                return fail("vkey takes a virtual key");
            script.events.push_back({frame, false, vk, false, true, segment});
        } else if (command == "flag") {
            uint32_t flag = 0, on = 0;
            if (w.size() != 4 || !parse_number(w[2], &flag) || flag >= 32 || !parse_number(w[3], &on) ||
                on > 1)
                return fail("flag takes a number below 32 and 0 or 1");
            script.events.push_back({frame, false, flag, on != 0, false, segment});
        } else if (command == "draw") {
            if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) return fail("draw takes on or off");
            replay_script_t::event_t event{frame, false, 0, w[2] == "on", false, segment};
            event.draw = true;
            script.events.push_back(event);
        } else if (command == "end") {
            if (w.size() != 2) return fail("end takes nothing");
            script.end_frame = frame;
            script.end_segment = segment;
        } else {
            return fail("unknown command \"" + command + "\"");
        }
    }
    const auto in_order = [](const auto& a, const auto& b) {
        return std::tie(a.segment, a.frame) < std::tie(b.segment, b.frame);
    };
    std::stable_sort(script.keys.begin(), script.keys.end(), in_order);
    std::stable_sort(script.events.begin(), script.events.end(), in_order);
    script.segment_last.assign(script.waits.size() + 1, 0);
    const auto last = [&](uint32_t segment, uint32_t frame) {
        script.segment_last[segment] = std::max(script.segment_last[segment], frame);
    };
    for (const auto& key : script.keys) last(key.segment, key.frame);
    for (const auto& event : script.events) last(event.segment, event.frame);
    for (const auto& shot : script.shots) last(shot.segment, shot.frame);
    if (script.end_frame != 0) last(script.end_segment, script.end_frame);
    *out = std::move(script);
    return true;
}

bool StartReplayFromEnvironment() {
    const char* path = std::getenv("QUENLOW_REPLAY");
    if (!path || !*path) return true;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        report(std::string("cannot read ") + path);
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    auto state = std::make_unique<replay_state_t>();
    std::string error;
    if (!ParseReplay(text.str(), &state->script, &error)) {
        report(std::string(path) + ", " + error);
        return false;
    }
    if (const char* out = std::getenv("QUENLOW_REPLAY_OUT")) state->out_dir = out;
    // A run that needs only the pictures up to one of them ends there, as at an end line.
    if (const char* last = std::getenv("QUENLOW_REPLAY_LAST_SHOT"); last && *last) {
        auto& script = state->script;
        const auto shot = std::find_if(script.shots.begin(), script.shots.end(),
                                       [&](const replay_script_t::shot_t& s) { return s.name == last; });
        if (shot == script.shots.end()) {
            report(std::string(path) + " has no picture " + last);
            return false;
        }
        script.end_frame = shot->frame;
        script.end_segment = shot->segment;
    }
    ReseedRandomSource(state->script.seed);
    // Scripts that draw their own random numbers seed them from here during a replay.
    setenv("QUENLOW_REPLAY_SEED", std::to_string(state->script.seed).c_str(), 1);
    state->input = std::make_unique<platform::input::fake_input_system_t>();
    state->drawing = state->script.draw;
    begin_segment(*state, 0, 1);
    replay_state() = std::move(state);
    SetLogObserver(&observe_log);
    SetClockOverride(&replay_clock);
    // Screens that ask whether a key is held (the credits' skip and fast keys) hear
    // none of the real keyboard's either.
    platform::window::SetHeldKeysInjectedOnly(true);
    // Nobody plays a replay, in a window either: the desktop's pointer reaches no
    // screen, and dialogs and pages (the first run's question, the settings sheet)
    // take their answers at once instead of holding the frames.
    platform::window::SetUnattended(true);
    WriteLogLine("Replay: %s", path);
    return true;
}

bool ReplayActive() {
    return replay_state() != nullptr;
}

bool ReplayDraws() {
    return !replay_state() || replay_state()->drawing;
}

void ReplayAdvanceClock() {
    if (!replay_state()) return;
    g_replay_clock.store(replay_clock() + kReplayStep, std::memory_order_relaxed);
    // The sounds (opened on the silent output during a replay) move by the same step.
    static std::array<int16_t, 2 * kReplaySoundFrames> mixed;
    DirectSound::PullOutput(mixed.data(), kReplaySoundFrames);
}

void ReplayBeforePoll(uint32_t frame) {
    replay_state_t* state = replay_state().get();
    if (!state || state->failed || !advance_segments(*state, frame)) return;
    // An entry is due at its frame of the current segment; one of an earlier segment
    // (a frame that polled no input) is late and goes in at once.
    const auto due = [&](const auto& entry) {
        return entry.segment < state->segment ||
               (entry.segment == state->segment && state->base + entry.frame <= frame);
    };
    const auto& keys = state->script.keys;
    while (state->next_key < keys.size() && due(keys[state->next_key])) {
        const replay_script_t::key_t& key = keys[state->next_key];
        if (key.down && !key_target_holds(*state, frame)) return;
        ++state->next_key;
        set_script_key(*state, key.code, key.down);
    }
    const auto& events = state->script.events;
    while (state->next_event < events.size() && due(events[state->next_event])) {
        const replay_script_t::event_t& event = events[state->next_event];
        if (event.key && !key_target_holds(*state, frame)) return;
        ++state->next_event;
        if (event.draw) {
            state->drawing = event.on;
        } else if (!event.command && !event.key) {
            systemFlags[event.value] = event.on;
        } else if (shell_services) {
            // Handled by the message loop after this frame, as a menu choice or a key would be.
            shell_services->PostMainWindowMessage(
                event.key ? platform::window::kWmKeyDown : platform::window::kWmCommand, event.value, 0);
        }
    }
}

bool ReplayAfterDraw(platform::d3d::Device* device, uint32_t frame) {
    replay_state_t* state = replay_state().get();
    if (!state) return false;
    if (state->failed) {
        const bool ask = !state->close_asked;
        state->close_asked = true;
        return ask;
    }
    for (const replay_script_t::shot_t& shot : state->script.shots) {
        if (shot.segment != state->segment || state->base + shot.frame != frame || !device) continue;
        std::shared_ptr<platform::d3d::Surface> back;
        if (device->GetBackBuffer(0, 0, &back) != platform::d3d::kOk || !back ||
            platform::d3d::SaveSurfaceToFile(out_path(shot.name), platform::d3d::ImageFileFormat::Png,
                                             back.get(), nullptr) != platform::d3d::kOk)
            report("cannot write the picture " + out_path(shot.name));
    }
    const auto& script = state->script;
    if (script.end_frame == 0 || script.end_segment != state->segment ||
        frame != state->base + script.end_frame)
        return false;
    write_results();
    return true;
}

bool ReplayFailed() {
    return replay_state() && replay_state()->failed;
}

void StopReplay() {
    if (!replay_state()) return;
    SetLogObserver(nullptr);
    arm_log_wait({});
    // The keys the script held let go: the real keyboard's state counts again.
    for (size_t vk = 0; vk < replay_state()->injected.size(); ++vk)
        if (replay_state()->injected[vk]) platform::window::ClearInjectedKey(static_cast<uint16_t>(vk));
    replay_state().reset();
    platform::window::SetHeldKeysInjectedOnly(false);
    platform::window::SetUnattended(false);
    // From here the clock runs in real time again, on from where the replay left it
    // (never going back).
    static std::atomic<double> real_at_stop{0.0};
    real_at_stop.store(GetRealTimeSeconds(), std::memory_order_relaxed);
    SetClockOverride([] {
        return replay_clock() +
               std::max(0.0, GetRealTimeSeconds() - real_at_stop.load(std::memory_order_relaxed));
    });
}

}  // namespace quenlow::app
