/*
 * Plays and draws sprites whose animations are streams of 16-bit command words held in shared
 * SpriteData. StartAnimation points the cursor at a record's commands and runs Advance, which
 * turns elapsed seconds into a current frame, a position and fired labels or sounds; Draw then
 * paints the parts that belong to that frame. Linked sprites stand in one list. Advance clears a
 * sprite's drawn mark, Draw sets it, and DrawUndrawn paints the visible sprites still without it.
 * Callbacks may destroy sprites, so the walks that advance or draw work on a copy of weak
 * references.
 */
#include "graphics/sprite.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/d3d_texture.h"
#include "graphics/render_scopes.h"
#include "graphics/settings.h"
#include "olib/file_ids.h"

namespace {

// The raw pointer lets Unlink find the entry from the destructor, when the weak reference can no
// longer be locked.
struct SpriteEntry {
    ISprite* sprite;
    std::weak_ptr<ISprite> weak;
};

std::vector<SpriteEntry>& SpriteList() {
    static std::vector<SpriteEntry> list;
    return list;
}

int32_t next_serial = 0;
// Set by StartAnimation around its Advance call, which reads it once on entry; it lets the first
// list be read even when the start time is 0.
bool starting_mark = false;

// Reads a float stored as two words of the command stream.
float WordsFloat(const uint16_t* w) {
    float f;
    std::memcpy(&f, w, 4);
    return f;
}

// Casting a float outside the int32_t range is undefined, and the negated test also sends NaN to
// 0. Fractions are cut towards zero, so -1.5 gives -1.
int32_t Trunc(float v) {
    if (!(v > -2147483520.0f && v < 2147483520.0f)) return 0;
    return static_cast<int32_t>(v);
}

}  // namespace

std::vector<std::shared_ptr<ISprite>> LiveSprites() {
    std::vector<std::shared_ptr<ISprite>> out;
    out.reserve(SpriteList().size());
    // A sprite already in its destructor fails to lock and is left out.
    for (const SpriteEntry& e : SpriteList())
        if (auto s = e.weak.lock()) out.push_back(std::move(s));
    return out;
}

ISprite::ISprite(PrivateTag) {
    serial = ++next_serial;
}

ISprite::~ISprite() {
    Unlink();
    SetData(nullptr);
}

std::shared_ptr<ISprite> ISprite::New() {
    auto sprite = std::make_shared<ISprite>(PrivateTag{});
    // Linking needs weak_from_this, which works only once a shared_ptr owns the object, so the
    // constructor cannot do it.
    sprite->Link();
    return sprite;
}

std::shared_ptr<ISprite> ISprite::CreateFromFile(const char* name, uint32_t mip_levels) {
    auto sprite = New();
    if (!sprite->Load(name, mip_levels)) return nullptr;
    return sprite;
}

std::shared_ptr<ISprite> ISprite::Copy() const {
    auto copy = std::make_shared<ISprite>(PrivateTag{});
    const int32_t own_serial = copy->serial;
    // Every field but the list entry, the serial and the data reference.
    copy->flags = flags;
    std::copy(std::begin(world_offset), std::end(world_offset), copy->world_offset);
    copy->x = x;
    copy->y = y;
    copy->z = z;
    std::copy(std::begin(step), std::end(step), copy->step);
    copy->angle = angle;
    copy->pivot_y = pivot_y;
    copy->total_time = total_time;
    copy->list_duration = list_duration;
    copy->list_time = list_time;
    copy->frame = frame;
    copy->frame_ms = frame_ms;
    copy->frame_time = frame_time;
    copy->steps_due = steps_due;
    copy->steps_done = steps_done;
    copy->in_list = in_list;
    copy->animation_name = animation_name;
    copy->loop_point = loop_point;
    copy->list_cursor = list_cursor;
    copy->cursor = cursor;
    copy->bounds = bounds;
    copy->blend_mode = blend_mode;
    copy->scale_x = scale_x;
    copy->scale_y = scale_y;
    copy->camera_pull = camera_pull;
    copy->colour = colour;
    copy->light_scale = light_scale;
    copy->speed = speed;
    copy->filter = filter;
    copy->suspended = suspended;
    copy->pixels_per_unit = pixels_per_unit;
    copy->depth_step = depth_step;
    copy->advance_callback = advance_callback;
    copy->advance_user = advance_user;
    copy->end_callback = end_callback;
    copy->end_user = end_user;
    copy->label_callback = label_callback;
    copy->label_user = label_user;
    copy->serial = own_serial;
    // The copied cursors run through command words reached from this data, so the copy holds a
    // reference of its own.
    if (data) data->AddRef();
    copy->data = data;
    copy->Link();
    return copy;
}

void ISprite::Link() {
    SpriteList().push_back({this, weak_from_this()});
}

void ISprite::Unlink() {
    auto& list = SpriteList();
    std::erase_if(list, [this](const SpriteEntry& e) { return e.sprite == this; });
}

// Takes over the caller's reference without adding one. Load calls AddRef on data it found before
// coming here, so reloading the file in use does not let its data go in between.
void ISprite::SetData(SpriteData* new_data) {
    if (data) data->Release();
    data = new_data;
}

// Ends the sprite while others may still hold pointers to it: without data, Advance and Draw
// return at once, and Load refuses a destroyed sprite. The cursors are cleared because the data
// they depend on has been released.
void ISprite::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    Unlink();
    SetData(nullptr);
    loop_point = list_cursor = cursor = nullptr;
    flags &= ~sprite_flag::kPlaying;
}

int ISprite::Load(const char* name, uint32_t mip_levels) {
    if (!name || destroyed_) return 0;
    const char* path = GetDataPathA(g_data_file_table, 6, name);
    if (!path) return 0;
    SpriteData* loaded = SpriteData::Find(path);
    if (loaded) {
        loaded->AddRef();
    } else {
        loaded = SpriteData::Make();
        // A failure returns before SetData, so the sprite keeps the data it had, and the new
        // record's reference is given up here.
        if (!LoadSpriteFile(path, loaded, mip_levels)) {
            loaded->Release();
            return 0;
        }
    }
    SetData(loaded);
    scale_x = scale_y = camera_pull = 1.0f;
    colour = 0xFFFFFFFFu;
    filter = 1;
    suspended = 0;
    return 1;
}

// ---- animations ---------------------------------------------------------------------------------------

int ISprite::FindAnimation(const char* name, int length) const {
    if (!data || !name) return -1;
    std::string key;
    // A negative length reads up to the terminator, while any other takes exactly that many
    // characters, so a name can be part of a longer string. The key is upper-cased and cut at 255
    // characters: "walk" looks up "WALK".
    for (int i = 0; i < 255 && (length < 0 ? name[i] != 0 : i < length); ++i)
        key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(name[i]))));
    auto it = data->index.find(key);
    return it == data->index.end() ? -1 : it->second;
}

const SpriteAnimation* ISprite::FindAnimationRecord(const char* name, int length) const {
    const int n = FindAnimation(name, length);
    return n < 0 ? nullptr : &data->animations[static_cast<size_t>(n)];
}

int ISprite::SetAnimation(const char* name, uint32_t new_flags, double start_time) {
    return StartAnimation(FindAnimationRecord(name), new_flags, start_time);
}

int ISprite::StartAnimation(const SpriteAnimation* record, uint32_t new_flags, double start_time) {
    if (!data || !record) return 0;
    animation_name = record->name;
    step[0] = step[1] = step[2] = 0;
    // No 16-bit word of the stream can give this value, so it stands for no frame shown yet.
    frame = 0xFFFFFFFFu;
    frame_ms = 20;
    speed = 1.0f;
    loop_point = cursor = record->commands;
    list_cursor = nullptr;
    total_time = list_duration = list_time = frame_time = 0;
    steps_due = steps_done = in_list = 0;
    flags = new_flags;
    starting_mark = true;
    // Touch no member after this call: a callback can drop the last reference, and Advance's own
    // hold ends when it returns. Its result is not passed on, so 1 means only that the animation
    // was started.
    Advance(start_time);
    starting_mark = false;
    return 1;
}

void ISprite::MoveSteps(uint32_t count) {
    if (count == 0 || !data) return;
    // Float data moves world_offset and ignores the mirror flags; other data moves x and y by
    // whole pixels.
    if (data->float_moves) {
        for (int i = 0; i < 3; ++i) world_offset[i] += static_cast<float>(count) * step[i];
        return;
    }
    const float sx = (flags & sprite_flag::kMirrorX) ? -1.0f : 1.0f;
    const float sy = (flags & sprite_flag::kMirrorY) ? -1.0f : 1.0f;
    // The product is truncated, not the single step: a step of 0.5 with a count of 3 moves 1
    // pixel.
    x += static_cast<float>(Trunc(sx * static_cast<float>(count) * step[0]));
    y += static_cast<float>(Trunc(sy * static_cast<float>(count) * step[1]));
}

// Works in three stages: pass the lists whose time is over and read the next one, tell the advance
// callback, then show the frames now due in the current list. The result is 0 when there is no
// data or a callback stopped or destroyed the sprite; reaching the end of an animation that does
// not loop still gives 1.
int ISprite::Advance(double step_seconds) {
    if (!data) return 0;
    // A callback may drop the owner's last reference; the sprite stays valid to the end.
    const std::shared_ptr<ISprite> keep = weak_from_this().lock();
    drawn = 0;
    const bool starting = starting_mark;
    // A zero step or a stopped animation ends here, but the drawn mark has been cleared by then.
    if (!((starting || step_seconds != 0) && loop_point && (flags & sprite_flag::kPlaying))) return 1;
    const double scaled = speed * step_seconds;
    // total_time counts from the start or the last wrap, list_time from the start of the current
    // list, and frame_time towards the next frame.
    total_time += scaled;
    list_time += scaled;
    frame_time += scaled;
    bool new_list = false;

    // On false the caller must return at once, since Destroy has cleared the cursors and the data.
    auto fire_label = [&](uint16_t letter) {
        if (!label_callback) return true;
        if (label_callback(this, static_cast<uint8_t>(letter), label_user) != 0) return true;
        Destroy();
        return false;
    };

    // A pass through a looping animation that shows nothing for any time would wrap for
    // ever: a second wrap with no timed list in between ends it like one that does not loop.
    bool timed_since_wrap = true;
    bool first = true;
    // A start runs the body once, whatever the start time. Otherwise one long step can pass
    // several lists: with lists of 60 ms and list_time at 130 ms, two are passed and 10 ms remain
    // for the third.
    while (starting ? first : list_time > list_duration) {
        first = false;
        // Finish the current list at once: its labels fire, its sounds are skipped.
        while (in_list && list_cursor) {
            const uint16_t w = *list_cursor;
            if (w == sprite_cmd::kListEnd) {
                in_list = 0;
                break;
            }
            if (w == sprite_cmd::kLabel) {
                const uint16_t letter = list_cursor[1];
                list_cursor += 2;
                if (!fire_label(letter)) return 0;
            } else if (w == sprite_cmd::kSound) {
                list_cursor += 2;
            } else {
                frame = w;
                ++list_cursor;
                if (steps_done < steps_due) {
                    MoveSteps(1);
                    ++steps_done;
                }
            }
        }
        // Makes up the movement the frames have not yet taken, so a finished list has applied all
        // its steps.
        if (steps_done < steps_due) MoveSteps(steps_due - steps_done);
        steps_done = 0;
        if (step_seconds > 0) {
            list_time -= list_duration;
            frame_time = list_time;
        }
        // Read commands up to the next frame list.
        for (;;) {
            const uint16_t w = *cursor;
            if (w == sprite_cmd::kEnd) {
                // The callback receives the time left over past the end. Returning 0 leaves the
                // cursor, clocks and flags as the callback left them, which matters if it started
                // another animation.
                if (end_callback && end_callback(this, list_time, end_user) == 0) return 0;
                if (destroyed_) return 0;
                cursor = loop_point;
                // The value StartAnimation sets, so each pass begins with the same duration
                // however the last one ended.
                frame_ms = 20;
                total_time = list_time;
                list_duration = 0;
                frame_time = list_time;
                if (!(flags & sprite_flag::kLooping) || !timed_since_wrap) {
                    flags &= ~sprite_flag::kPlaying;
                    return 1;
                }
                timed_since_wrap = false;
                continue;
            }
            if (w == sprite_cmd::kDuration) {
                frame_ms = cursor[1];
                cursor += 2;
                continue;
            }
            break;
        }
        uint32_t n = 0;
        if (*cursor == sprite_cmd::kFrameList) {
            list_cursor = cursor + 1;
            const uint16_t* w = list_cursor;
            while (*w != sprite_cmd::kListEnd) {
                if (*w == sprite_cmd::kLabel || *w == sprite_cmd::kSound) {
                    w += 2;
                } else {
                    ++n;
                    ++w;
                }
            }
            cursor = w + 1;
            // Labels and sounds fill two words but take no time: three frames and one label at 50
            // ms give n = 3 and 0.15 s.
            list_duration = frame_ms * n * 0.001;
            if (list_duration > 0) timed_since_wrap = true;
            in_list = 1;
            // A step left by an earlier list carries on: unless a move command follows, each frame
            // of this list moves by the same amount again.
            steps_due = (step[0] != 0 || step[1] != 0 || step[2] != 0) ? n : 0;
        } else {
            in_list = 0;
            steps_due = 0;
        }
        steps_done = 0;
        if (*cursor == sprite_cmd::kMove) {
            float move[3] = {0, 0, 0};
            if (data->float_moves) {
                // Three floats fill six words behind the command word, hence 7; the integer form
                // has two words, hence 3.
                for (int i = 0; i < 3; ++i) move[i] = WordsFloat(cursor + 1 + 2 * i);
                cursor += 7;
            } else {
                // The words are unsigned, so the cast is what brings back negative moves: 0xFFF6
                // becomes -10.
                move[0] = static_cast<int16_t>(cursor[1]);
                move[1] = static_cast<int16_t>(cursor[2]);
                cursor += 3;
            }
            const bool still = move[0] == 0 && move[1] == 0 && move[2] == 0;
            if (n == 0) {
                // A movement with no frames to spread it over happens at once.
                std::copy(std::begin(move), std::end(move), step);
                MoveSteps(1);
                step[0] = step[1] = step[2] = 0;
                steps_due = 0;
            } else {
                // A move of 12 over 4 frames gives steps of 3. A move of zero clears a step
                // carried over from an earlier list.
                for (int i = 0; i < 3; ++i) step[i] = move[i] / static_cast<float>(n);
                steps_due = still ? 0 : n;
            }
        }
        new_list = true;
    }

    // Runs after finished lists have applied their movement but before new frames are shown, and
    // gets the time already multiplied by speed. A start time of 0 does not reach it.
    if (scaled > 0 && advance_callback && advance_callback(this, scaled, advance_user) == 0) return 0;
    if (destroyed_) return 0;

    for (;;) {
        if (!in_list || !list_cursor) return 1;
        // The first frame of a new list shows at once and uses up no time. At 20 ms a frame and 50
        // ms into a new list, frame one shows, then 50 drops to 30 for frame two and to 10 for
        // frame three, where the loop stops.
        if (!new_list && frame_time <= frame_ms * 0.001) return 1;
        for (;;) {
            const uint16_t w = *list_cursor;
            if (w == sprite_cmd::kLabel) {
                const uint16_t letter = list_cursor[1];
                list_cursor += 2;
                if (!fire_label(letter)) return 0;
            } else if (w == sprite_cmd::kSound) {
                const uint16_t slot = list_cursor[1];
                list_cursor += 2;
                // The slot number comes from the command stream, so it is checked against the
                // table before it is used as an index.
                if (slot < SpriteData::kMaxSounds && data->sounds[slot]) data->sounds[slot]->play();
            } else {
                break;
            }
        }
        if (*list_cursor == sprite_cmd::kListEnd) {
            in_list = 0;
            return 1;
        }
        if (!new_list) frame_time -= frame_ms * 0.001;
        frame = *list_cursor++;
        if (steps_done < steps_due) {
            MoveSteps(1);
            ++steps_done;
        }
        new_list = false;
        // Nothing is left after the last frame, so the list closes now; a label or sound behind
        // that frame keeps it open for a later pass.
        if (*list_cursor == sprite_cmd::kListEnd) break;
    }
    in_list = 0;
    return 1;
}

void ISprite::AdvanceAll(double step_seconds) {
    auto& list = SpriteList();
    // No time passes, but clearing the marks makes the sprites count as undrawn again.
    if (step_seconds == 0) {
        for (const SpriteEntry& e : list) e.sprite->drawn = 0;
        return;
    }
    // Callbacks can add or remove sprites, which would invalidate a walk over the list itself.
    // Sprites created meanwhile wait for the next call.
    std::vector<std::weak_ptr<ISprite>> copy;
    copy.reserve(list.size());
    for (const SpriteEntry& e : list) copy.push_back(e.weak);
    for (const auto& weak : copy) {
        const auto sprite = weak.lock();
        if (!sprite || sprite->destroyed_ || sprite->suspended) continue;
        sprite->Advance(step_seconds);
    }
}

// ---- drawing ------------------------------------------------------------------------------------------

MirroredPart MirrorPart(const SpritePart& part, bool mirror_x, bool mirror_y) {
    MirroredPart m;
    m.l = static_cast<float>(part.source.left);
    m.t = static_cast<float>(part.source.top);
    m.r = static_cast<float>(part.source.right);
    m.b = static_cast<float>(part.source.bottom);
    m.w = m.r - m.l;
    m.h = m.b - m.t;
    m.dx = static_cast<float>(part.offset_x);
    m.dy = static_cast<float>(part.offset_y);
    if (mirror_x) {
        // Swapping the texture edges flips the picture, and the new offset reflects the part about
        // the sprite's origin: dx = 10 with w = 30 covers 10 to 40 and becomes -40 to -10. The
        // width was taken before the swap and stays positive.
        std::swap(m.l, m.r);
        m.dx = -m.w - m.dx;
    }
    if (mirror_y) {
        std::swap(m.t, m.b);
        m.dy = -m.h - m.dy;
    }
    return m;
}

namespace {

// With an additive blend operation, mode 2 adds the source weighted by its alpha, mode 3 darkens
// the background by the source colour (white gives black), and mode 4 multiplies the background by
// its own complement, whatever the source. Other modes are ordinary alpha blending.
void SetBlendMode(d3d::Device* device, int32_t mode) {
    uint32_t src = d3d::blend::kSrcAlpha, dest = d3d::blend::kInvSrcAlpha;
    switch (mode) {
        case 2:
            dest = d3d::blend::kOne;
            break;
        case 3:
            src = d3d::blend::kZero;
            dest = d3d::blend::kInvSrcColor;
            break;
        case 4:
            src = d3d::blend::kZero;
            dest = d3d::blend::kInvDestColor;
            break;
        default:
            break;
    }
    device->SetRenderState(d3d::rs::kSrcBlend, src);
    device->SetRenderState(d3d::rs::kDestBlend, dest);
}

}  // namespace

void ISprite::Draw(bool set_blend_states) {
    d3d::Device* device = D3DDevice();
    if (!data || !device) return;
    // Starts inside out, so the first part drawn sets all four edges.
    bounds = {INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    const float depth = (flags & sprite_flag::kOwnDepth) ? z : 0.0f;
    const bool mirror_x = (flags & sprite_flag::kMirrorX) != 0,
               mirror_y = (flags & sprite_flag::kMirrorY) != 0;
    bool first_part = true;
    float pivot = 0;
    for (const SpritePart& part : data->parts) {
        if (part.frame != frame) continue;
        D3DTexture* texture = data->textures[static_cast<size_t>(part.texture)].get();
        if (set_blend_states) {
            int32_t mode = data->texture_blend[static_cast<size_t>(part.texture)];
            // A texture's own mode 2 or 3 wins over the sprite's mode; any other gives way to it,
            // unless blend_mode is 5, which keeps the texture's mode.
            if (!(blend_mode == 5 || mode == 2 || mode == 3)) mode = blend_mode;
            SetBlendMode(device, mode);
        }
        const MirroredPart m = MirrorPart(part, mirror_x, mirror_y);
        const float l = m.l, t = m.t, r = m.r, b = m.b, w = m.w, h = m.h, dx = m.dx, dy = m.dy;
        const float base_x = std::trunc(x), base_y = std::trunc(y);
        // Edges are scaled and truncated separately, so neighbouring parts stay joined: at scale
        // 0.5 a part ending at 15 and one starting at 15 both meet at 7.
        const float left = std::trunc(dx * scale_x) + base_x, right = std::trunc((dx + w) * scale_x) + base_x;
        const float top = std::trunc(dy * scale_y) + base_y, bottom = std::trunc((dy + h) * scale_y) + base_y;
        if (filter != 0) {
            device->SetSamplerState(0, d3d::ss::kMinFilter, static_cast<uint32_t>(filter));
            device->SetSamplerState(0, d3d::ss::kMagFilter, static_cast<uint32_t>(filter));
        }
        uint32_t mip = d3d::filter::kNone;
        if (quenlow::graphic::settings::mip_map && filter >= 2)
            mip = (flags & sprite_flag::kPointMip) ? d3d::filter::kPoint : d3d::filter::kLinear;
        quenlow::graphic::scoped_sampler_state_t mip_scope(0, d3d::ss::kMipFilter, mip);
        // Taken from the first matching part only, so that all parts turn about one point. NaN
        // means that part's vertical middle; otherwise the pivot lies pivot_y scaled pixels above
        // y, or below it when mirrored.
        if (angle != 0 && first_part)
            pivot = std::isnan(pivot_y) ? (top + bottom) / 2
                                        : (mirror_y ? y + pivot_y * scale_y : y - pivot_y * scale_y);
        first_part = false;
        if (angle != 0 || part.pitch != 0 || part.yaw != 0 || part.roll != 0) {
            struct Vertex {
                float x, y, z, rhw;
                uint32_t colour;
                float u, v;
            };
            // Source edges are in texture pixels and are divided by the size; 1 stands in for a
            // missing texture or zero size to avoid dividing by zero.
            const float tw = texture && texture->width ? static_cast<float>(texture->width) : 1.0f;
            const float th = texture && texture->height ? static_cast<float>(texture->height) : 1.0f;
            Vertex v[4] = {{left, top, depth, 1.0f, colour, l / tw, t / th},
                           {right, top, depth, 1.0f, colour, r / tw, t / th},
                           {left, bottom, depth, 1.0f, colour, l / tw, b / th},
                           {right, bottom, depth, 1.0f, colour, r / tw, b / th}};
            d3d::Matrix m = d3d::Matrix::Identity();
            if (part.pitch != 0 || part.yaw != 0 || part.roll != 0) {
                const float cx = (left + right) / 2, cy = (top + bottom) / 2;
                d3d::Matrix to, rot, back;
                d3d::MatrixTranslation(&to, -cx, -cy, 0);
                // Mirroring reverses the sense of a turn. Roll changes sign when exactly one axis
                // is mirrored, since mirroring both equals a half turn.
                d3d::MatrixRotationYawPitchRoll(&rot, mirror_y ? -part.yaw : part.yaw,
                                                mirror_x ? part.pitch : -part.pitch,
                                                mirror_x != mirror_y ? part.roll : -part.roll);
                d3d::MatrixTranslation(&back, cx, cy, 0);
                m = m * to * rot * back;
            }
            if (angle != 0) {
                d3d::Matrix to, rot, back;
                d3d::MatrixTranslation(&to, -x, -pivot, 0);
                d3d::MatrixRotationZ(&rot, angle);
                d3d::MatrixTranslation(&back, x, pivot, 0);
                // Factors apply from left to right, so a part turns about its own centre first and
                // then with the whole sprite about the pivot.
                m = m * to * rot * back;
            }
            // Rewrites only x and y of each vertex; depth and rhw stay, so a yawed part gets
            // narrower without perspective.
            d3d::Vec2TransformCoordArray(v, sizeof(Vertex), v, sizeof(Vertex), m, 4);
            D3DTexture::DrawPrimitive(texture, d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1), v,
                                      sizeof(Vertex));
        } else {
            const float saved_z = D3D_ScreenZ;
            // The depth is handed over through a global, which is put back so that later drawing
            // keeps its own.
            D3D_ScreenZ = depth;
            const RectF source{l, t, r, b};
            D3DTexture::DrawRectF(texture, {left, top, right, bottom}, &source, colour, 0);
            D3D_ScreenZ = saved_z;
        }
        // These are the edges before rotation, so a turned sprite reports its unturned rectangle.
        bounds.left = std::min(bounds.left, static_cast<int32_t>(left));
        bounds.top = std::min(bounds.top, static_cast<int32_t>(top));
        bounds.right = std::max(bounds.right, static_cast<int32_t>(right));
        bounds.bottom = std::max(bounds.bottom, static_cast<int32_t>(bottom));
    }
    drawn = 1;
}

void ISprite::DrawUndrawn() {
    // Copied for the same reason as in AdvanceAll; the marks are tested during the walk, so a
    // sprite drawn meanwhile is skipped.
    std::vector<std::weak_ptr<ISprite>> copy;
    for (const SpriteEntry& e : SpriteList()) copy.push_back(e.weak);
    for (const auto& weak : copy) {
        const auto sprite = weak.lock();
        if (!sprite || !sprite->data || !(sprite->flags & sprite_flag::kVisible) || sprite->suspended ||
            sprite->drawn)
            continue;
        sprite->Draw(true);
        sprite->drawn = 1;
    }
}

// Reports the area of the last Draw. If that call found no part for the frame, the rectangle is
// still inside out, with left at INT_MAX.
void ISprite::GetBoundingRect(d3d::Rect* out) const {
    *out = data ? bounds : d3d::Rect{0, 0, -1, -1};
}
