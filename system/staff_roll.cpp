/*
 * Plays a staff roll of scrolling lines and pictures timed to the music. CStaffRoll turns
 * fixed-size records into entries with start and end times, worked out from their height on the
 * roll; its Draw moves them from the pending lists to the showing ones and drops them when their
 * time is over. CStaffProcess runs the rolls: Update adds extra time and the closing fade, and
 * Draw paints them and notes when all are finished, which the next Update reads. Both work on the
 * state from StaffState, which the process's destructor resets.
 */
#include "system/staff_roll.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/d3d_app.h"
#include "graphics/d3d_font.h"
#include "graphics/draw_device.h"
#include "graphics/render_scopes.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/registry_settings.h"
#include "platform/window/keys.h"
#include "platform/window/messages.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/script_api/title_services.h"
#include "sound/music_window.h"

namespace quenlow::system {

namespace staff_roll_local {

namespace pw = platform::window;

constexpr int32_t kFontHeights[5] = {60, 48, 28, 20, 16};
constexpr int32_t kFontCells[5] = {256, 256, 256, 128, 128};
// The Gothic preset: the face of the game's default (message) font.
constexpr int32_t kDefaultFace = 1;

struct record_t {
    uint32_t type = 0;
    int32_t value = 0;
    char align = 0;
    std::string text;  // a full field without its NUL ends with the field
};

// Needs kStaffRecordSize readable bytes at p. The numbers at 0 and 4 are copied out, so a record
// need not be aligned; the alignment letter is at 8 and the text starts at 9.
record_t ReadRecord(const uint8_t* p) {
    record_t r;
    std::memcpy(&r.type, p, 4);
    std::memcpy(&r.value, p + 4, 4);
    r.align = static_cast<char>(p[8]);
    const char* text = reinterpret_cast<const char*>(p + 9);
    r.text.assign(text, strnlen(text, kStaffRecordSize - 9));
    return r;
}

double LayoutScale() {
    return scenario::scene_screen.scale;
}

// The picture file of a name (file id 18), or empty.
std::string PicturePath(const std::string& name) {
    if (!g_data_file_table) return {};
    const char* path = GetDataPathA(g_data_file_table, 18, name.c_str());
    return path ? std::string(path) : std::string();
}

TextureRef LoadPicture(const std::string& path) {
    D3DTexture* made = nullptr;
    if (path.empty() || !D3DDevice() ||
        d3d::Failed(
            D3DTexture::NewFromFile(path.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &made)) ||
        !made) {
        if (made) made->Release();
        return {};
    }
    return TextureRef::Adopt(made);
}

int32_t TextWidth(D3DFont* font, const std::string& text) {
    int32_t w = 0, h = 0;
    font->Measure(text.data(), text.data() + text.size(), &w, &h);
    return w;
}

bool SkipInput() {
    return pw::IsKeyHeld(pw::kVkEscape) || pw::IsKeyHeld(pw::kVkRButton);
}

// Entries whose start has come begin to show; those whose end has come go.
template <class T>
void Advance(std::list<T>& pending, std::list<T>& showing, double now) {
    // Pending entries need not be in order of time, so all are looked at. The iterator steps on
    // before splice moves its node to the other list. An entry whose end has also passed, after a
    // jump in time, is erased in the same call and never drawn.
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->start <= now)
            showing.splice(showing.end(), pending, it++);
        else
            ++it;
    }
    std::erase_if(showing, [now](const T& entry) { return entry.end <= now; });
}

class staffroll_service_t final : public scenario::staffroll_services_i {
public:
    bool begin_staffroll(const std::string& file, bool black) override { return BeginStaffroll(file, black); }
    void end_staffroll() override { EndStaffroll(); }
};

}  // namespace staff_roll_local

uint32_t StaffMusicPosition() {
    if (staff_music_clock) return staff_music_clock();
    return static_cast<uint32_t>(::SendMusicMessage(::kMusicPlayTimeMessage, 0, 0));
}

bool StaffMusicPlays() {
    // A stand-in clock always runs; the music window reports 0 while nothing plays
    // (no sound device, no music, or the music paused).
    return staff_music_clock != nullptr || ::SendMusicMessage(::kMusicPlayTimeMessage, 0, 0) != 0;
}

// ---- one roll ---------------------------------------------------------------------------------

CStaffRoll::CStaffRoll() : start_music(StaffMusicPosition()) {
    using namespace staff_roll_local;
    if (!D3DDevice()) return;
    for (int i = 0; i < 5; ++i) {
        const auto height = static_cast<int32_t>(std::lround(kFontHeights[i] * LayoutScale()));
        fonts[i].font =
            D3DFont::MakeShared(std::max(height, 1), kDefaultFace, false, kFontCells[i], std::nanf(""));
        if (fonts[i].font && fonts[i].font->shared) fonts[i].line_height = fonts[i].font->shared->lineHeight;
    }
}

CStaffRoll::~CStaffRoll() = default;

bool CStaffRoll::Load(const std::string& name) {
    uint32_t size = 0;
    local_block_t block;
    if (g_data_file_table && !name.empty())
        if (const char* path = GetDataPathA(g_data_file_table, 5, name.c_str()))
            block = LoadFileToMemoryA(path, &size, 0);
    // LoadRecords turns size 0 down and logs it, so each way of not getting the file ends there.
    // The records copy their text, so the block can go when this returns.
    if (!block) size = 0;
    return LoadRecords(block.get(), size);
}

bool CStaffRoll::LoadRecords(const uint8_t* data, size_t size) {
    using namespace staff_roll_local;
    if (!data || size == 0 || size % kStaffRecordSize != 0) {
        WriteLogLine("SSRData load error(size:%lu %lu)", static_cast<unsigned long>(size),
                     static_cast<unsigned long>(kStaffRecordSize));
        return false;
    }
    std::vector<record_t> records;
    records.reserve(size / kStaffRecordSize);
    for (size_t at = 0; at < size; at += kStaffRecordSize) records.push_back(ReadRecord(data + at));
    const double scale = LayoutScale();
    auto line_height = [&](uint32_t type) { return static_cast<double>(fonts[type - 10].line_height); };
    // The total height.
    double total = 0;
    // A pass of its own, because the time of an entry is a share of the whole height. It stops at
    // the first type 101 record, the end of the roll.
    for (const record_t& r : records) {
        if (r.type >= 10 && r.type <= 14) total += line_height(r.type);
        if (r.type == 100 || r.type == 101) total += r.value * scale;
        if (r.type == 101) break;
    }
    // Also true for a negative total. The end time of 0 makes the roll finished at its first Draw.
    if (!(total > 0)) {
        // Nothing has height: no place on the roll can be timed.
        WriteLogLine("staffroll: the roll has no height");
        end_time = 0;
        return true;
    }
    const double screen = scenario::scene_screen.client_height;
    const int32_t left = scenario::scene_screen.left, right = scenario::scene_screen.right;
    const auto margin = static_cast<int32_t>(10 * scale);
    double y = 0, offset = 0, duration = 0;
    // Turns a height on the roll into a time. With a duration of 60000, a total of 3000 and an
    // offset of 500, height 600 gives 60000 * 600 / 3000 + 500 = 12500. It sees offset and
    // duration as they are when called, so record types 0 and 1 must come before the entries they
    // time.
    auto at = [&](double height) { return duration * height / total + offset; };
    for (const record_t& r : records) {
        switch (r.type) {
            case 0:
                offset = static_cast<double>(r.value) - static_cast<double>(start_music);
                break;
            case 1:
                duration = r.value;
                // A roll started late is shortened so that it still ends at the same music
                // position: value 2000 with the music at 5000 makes the offset -3000, and a
                // duration of 60000 becomes 57000 with offset 0.
                if (offset < 0) {
                    duration += offset;
                    offset = 0;
                }
                break;
            case 10:
            case 11:
            case 12:
            case 13:
            case 14: {
                staff_line_t line;
                line.font = static_cast<int32_t>(r.type - 10);
                // A line travels two screen heights, from the bottom edge of the view to one
                // screen above it, so its end lies that much further down the roll.
                line.start = at(y);
                line.end = at(y + 2 * screen);
                line.text = r.text;
                if (D3DFont* font = fonts[line.font].font.get()) {
                    const int32_t width = TextWidth(font, r.text);
                    if (r.align == 'C')
                        line.x = left + (right - left - width) / 2;
                    else if (r.align == 'L')
                        line.x = left + margin;
                    else if (r.align == 'R')
                        line.x = right - width - margin;
                    else
                        WriteLogLine("font pos err(%c)", r.align);
                }
                // Added with or without a font, exactly as in the first pass; otherwise y would
                // not meet the total at record 101.
                y += line_height(r.type);
                pending_lines.push_back(std::move(line));
                break;
            }
            case 20:
            case 21:
            case 22:
            case 23:
            case 24:
            case 25: {
                staff_picture_t picture;
                picture.path = PicturePath(r.text);
                picture.texture = LoadPicture(picture.path);
                // A picture that will not load costs just itself. Pictures add nothing to y, so
                // the timing of the rest is unchanged.
                if (!picture.texture) {
                    WriteLogLine("staffroll visual load error(%s)", r.text.c_str());
                    break;
                }
                picture.type = r.type;
                picture.width = static_cast<int32_t>(picture.texture->image_width * scale);
                picture.height = static_cast<int32_t>(picture.texture->image_height * scale);
                const int32_t w = picture.width;
                if (r.type == 20 || r.type == 23)
                    picture.x = (right - w - left) / 2 + left;
                else if (r.type == 21)
                    picture.x = left + margin;
                else if (r.type == 22)
                    picture.x = right - w - margin;
                else if (r.type == 24)
                    picture.x = left;
                else
                    picture.x = right - w;
                picture.start = at(y);
                // Types 20 to 22 scroll with the lines; 23 to 25 stand still and stay until a type
                // 26 record sets their end.
                if (r.type <= 22) {
                    picture.end = at(2 * screen + y);
                } else {
                    picture.fade_in = r.value;
                    picture.end = kStaffNever;
                }
                pending_pictures.push_back(std::move(picture));
                break;
            }
            case 26: {
                const std::string path = PicturePath(r.text);
                // Found by path, so a type 26 record must come after the picture it ends; during
                // loading nothing has left the pending list yet.
                for (staff_picture_t& picture : pending_pictures)
                    if (picture.type >= 23 && picture.type <= 25 && picture.path == path) {
                        picture.end = at(y);
                        picture.fade_out = r.value;
                        break;
                    }
                break;
            }
            case 100:
                y += r.value * scale;
                break;
            case 101:
                // Both passes add the same values in the same order, so the sums match exactly at
                // the first type 101 record, and end_time becomes duration plus offset. If more
                // height follows, a further 101 finds y past the total and is only logged.
                y += r.value * scale;
                // Heights from data can pass any integer's range: logged as the whole
                // numbers they are.
                if (y != total)
                    WriteLogLine("font time error(%.0f - %.0f)", std::trunc(y) + 0.0,
                                 std::trunc(total) + 0.0);
                else
                    end_time = at(y);
                break;
            default:
                WriteLogLine("EndingData Error!");
                break;
        }
    }
    return true;
}

double CStaffRoll::Now() const {
    // A music position below the one at the start wraps: the roll counts as ended.
    const uint32_t played = StaffMusicPosition() - start_music;
    return std::min(end_time, static_cast<double>(played) + extra);
}

bool CStaffRoll::Draw() {
    const double now = Now();
    const bool finished = end_time <= now;
    const double screen = scenario::scene_screen.client_height;
    const double scale = staff_roll_local::LayoutScale();
    // With start 1000, end 5000 and a view 720 high, time 1000 gives 720, 3000 gives 0 and 5000
    // gives -720. Advance keeps only entries that have started and not yet ended, so start and end
    // differ and the division is never by zero.
    auto scrolled = [&](double start, double end) {
        return (now - end) / (start - end) * 2 * screen - screen;
    };

    staff_roll_local::Advance(pending_pictures, pictures, now);
    for (const staff_picture_t& p : pictures) {
        D3DTexture* texture = p.texture.get();
        if (p.type <= 22) {
            const auto y = static_cast<float>(scrolled(p.start, p.end));
            const RectF dest{static_cast<float>(p.x), y, static_cast<float>(p.x + p.width), y + p.height};
            D3DTexture::DrawRectF(texture, dest, nullptr, 0xFFFFFFFFu, 0.0f);
            continue;
        }
        double alpha = 255;
        // With a fade_in of 500, 100 after the start gives 100 / 500 * 255 = 51. A fade of 0 fails
        // its comparison, so nothing is divided by zero; where both fades overlap, the fade-in
        // wins.
        if (now - p.start < p.fade_in)
            alpha = (now - p.start) / p.fade_in * 255;
        else if (p.end - now < p.fade_out)
            alpha = (p.end - now) / p.fade_out * 255;
        const auto top = static_cast<float>(scenario::scene_screen.top);
        const RectF dest{static_cast<float>(p.x + 1), top + 1, static_cast<float>(p.x + p.width - 1),
                         top + static_cast<float>(p.height) - 1};
        const RectF source{1, 1, static_cast<float>(texture->image_width) - 1,
                           static_cast<float>(texture->image_height) - 1};
        const auto a = static_cast<uint32_t>(std::clamp(alpha, 0.0, 255.0));
        D3DTexture::DrawRectF(texture, dest, &source, a << 24 | 0xFFFFFFu, 0.0f);
    }

    staff_roll_local::Advance(pending_lines, lines, now);
    const uint32_t ink = StaffState().black ? 0xFFFFFFFFu : 0xFF000000u;
    lines_drawn = 0;
    for (const staff_line_t& line : lines) {
        D3DFont* font = fonts[line.font].font.get();
        const double y = scrolled(line.start, line.end);
        // A line stays in the list until it is a whole screen above the view; past 100 scaled
        // units above the top it is neither drawn nor counted.
        if (!font || y < -100 * scale) continue;
        const char* begin = line.text.data();
        const char* end = begin + line.text.size();
        const auto iy = static_cast<int32_t>(y);
        ++lines_drawn;
        // Grey one pixel right and down first, then the ink over it: in the other order the shadow
        // would cover the text.
        for (const auto& [dx, colour] : {std::pair{1, 0xFF808080u}, std::pair{0, ink}}) {
            font->defaultColor = colour;
            font->pendingColor = 0;
            font->Draw(line.x + dx, iy + dx, nullptr, 0, begin, end);
        }
    }
    return finished;
}

// ---- the process --------------------------------------------------------------------------------

staff_state_t& StaffState() {
    static staff_state_t state;
    return state;
}

CStaffProcess::CStaffProcess() : CProcess("Staffroll") {}

CStaffProcess::~CStaffProcess() {
    staff_state_t& state = StaffState();
    state.rolls.clear();
    state.finished = false;
    state.fade = kStaffNoFade;
}

int32_t CStaffProcess::Update(double step) {
    namespace pw = platform::window;
    staff_state_t& state = StaffState();
    // With music, Control adds 10000 a second on top of the music's own clock; without it 11000
    // stands for both. A step of 0.02 adds 200 or 220.
    const bool fast = state.skip_allowed && pw::IsKeyHeld(pw::kVkControl);
    // Without music the roll's time would stand still (no key leaves the first
    // showing): it runs on the game's clock instead, eleven times as fast with Control.
    const double added = StaffMusicPlays() ? (fast ? step * 10000 : step) : step * (fast ? 11000 : 1000);
    for (auto& roll : state.rolls) roll->extra += added;
    const bool skip = state.skip_allowed && staff_roll_local::SkipInput();
    if (state.fade == kStaffNoFade) {
        // The finished flag comes from the last Draw, so a roll's end starts the fade in the
        // Update after it. Once begun, the fade runs on even if the key is let go.
        if (!skip && !state.finished) return 1;
        state.fade = 0;
    }
    state.fade += fast ? step * 10 : step;
    if (state.fade >= kStaffFadeSeconds) {
        // The last frame stays as the scene's background; then the process goes.
        scenario::CaptureLayer(nullptr, nullptr, 1.0f, 0);
        // This object is destroyed at the end of the block, and its destructor resets the state.
        // The state itself is static and outlives it, but no member may be touched after this.
        std::unique_ptr<CStaffProcess> self = std::move(state.process);
    }
    return 1;
}

int32_t CStaffProcess::Draw() {
    staff_state_t& state = StaffState();
    d3d::Device* device = D3DDevice();
    if (!device) return 1;
    graphic::flat_draw_scope_t flat;
    graphic::begin_flat_draw(flat);
    namespace tss = d3d::tss;
    const graphic::scoped_render_state_t states[] = {{d3d::rs::kAlphaTestEnable, 0}, {d3d::rs::kZEnable, 0}};
    const graphic::scoped_texture_stage_state_t stage0[] = {
        {0, tss::kColorOp, d3d::top::kModulate}, {0, tss::kColorArg1, d3d::ta::kTexture},
        {0, tss::kColorArg2, d3d::ta::kDiffuse}, {0, tss::kAlphaOp, d3d::top::kModulate},
        {0, tss::kAlphaArg1, d3d::ta::kTexture}, {0, tss::kAlphaArg2, d3d::ta::kDiffuse}};
    // The whole back buffer is cleared, letterbox bars included.
    const d3d::Viewport kept = g_d3d_app->viewport;
    // Clear reaches only the current viewport, so it is widened to the screen for the clear and
    // put back before anything else is drawn.
    if (graphic::draw_device)
        D3D_SetViewport(
            {0, 0, graphic::draw_device->screen_width(), graphic::draw_device->screen_height(), 0.0f, 1.0f});
    device->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF000000u, 1.0f, 0);
    D3D_SetViewport(kept);
    const uint32_t background = state.black ? 0xFF000000u : 0xFFFFFFFFu;
    D3D_ColorFill(nullptr, background);
    bool finished = true;
    // Draw stands before the &&: the other way round, one unfinished roll would keep the later
    // ones from being drawn. With no rolls, finished stays true.
    for (auto& roll : state.rolls) finished = roll->Draw() && finished;
    state.finished = finished;
    if (state.fade != kStaffNoFade) {
        const auto alpha =
            static_cast<uint32_t>(std::clamp(state.fade * 255 / kStaffFadeSeconds, 0.0, 255.0));
        D3D_ColorFill(nullptr, alpha << 24 | (background & 0xFFFFFFu));
    }
    // Must follow the assignment above, which would undo it. A key seen here starts the fade in
    // the next Update even if it is up again by then.
    if (state.skip_allowed && staff_roll_local::SkipInput()) state.finished = true;
    graphic::end_flat_draw(flat);
    return 1;
}

bool BeginStaffroll(const std::string& name, bool black) {
    staff_state_t& state = StaffState();
    state.process.reset();
    state.process = std::make_unique<CStaffProcess>();
    state.black = black;
    state.finished = false;
    state.fade = kStaffNoFade;
    state.rolls.clear();
    // A value of 0 is taken as the first showing: it cannot be skipped, and the 1 written now
    // makes later ones skippable, even if this one is broken off.
    const uint32_t skip = ReadRegistryDword("main", "StaffSkip");
    state.skip_allowed = skip != 0;
    if (skip == 0) WriteRegistryDword(1, "main", "StaffSkip");
    ++staff_roll_count;
    auto roll = std::make_unique<CStaffRoll>();
    // On failure the process stays without rolls, so its next Draw reports finished and Update
    // then fades it out and removes it.
    if (!roll->Load(name)) {
        WriteLogLine("staffroll begin error(new CStaffRoll)");
        return false;
    }
    state.rolls.push_back(std::move(roll));
    return true;
}

void EndStaffroll() {
    StaffState().process.reset();
}

void InstallStaffrollService() {
    // Static, so the installed pointer stays valid until the program ends.
    static staff_roll_local::staffroll_service_t service;
    scenario::InstallStaffrollServices(&service);
}

}  // namespace quenlow::system
