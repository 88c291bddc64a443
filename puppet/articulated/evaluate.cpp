// Keyframe evaluation: part states bound to an animation, evaluated per frame into
// quads in figure coordinates, coloured and put in drawing order.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "olib/float_utils.h"
#include "puppet/articulated/articulated.h"

namespace quenlow::articulated {

namespace d3d = platform::d3d;

namespace {

// A rotation key of 90 becomes about -1.571 radians. The minus sign goes with the -1 factor on
// kPosY, so turning and moving use the same flipped axis.
constexpr float kDegreesToRadians = -3.14159265358979323846f / 180.0f;  // and y points down

// Emptied PartValues arrays kept with their capacity: evaluation allocates only for a
// figure larger than any before it.
struct ValuesPool {
    // Guards free only. Arrays are filled and cleared outside it, so a thread holds it just long
    // enough to pop or push one array.
    std::mutex lock;
    std::vector<std::vector<PartValues>> free;
};

ValuesPool& Pool() {
    static ValuesPool pool;
    return pool;
}

// Pooled arrays come back empty, so resize builds each element anew and no value survives from the
// figure that used the array before.
std::vector<PartValues> TakeValues(size_t count) {
    std::vector<PartValues> values;
    {
        ValuesPool& pool = Pool();
        std::lock_guard guard(pool.lock);
        if (!pool.free.empty()) {
            values = std::move(pool.free.back());
            pool.free.pop_back();
        }
    }
    values.resize(count);
    return values;
}

void GiveBack(std::vector<PartValues> values) {
    // Cleared before the lock is taken, so other threads do not wait while the colour blends owned
    // by the values are freed. clear() keeps the capacity, which is what the pool is for.
    values.clear();
    ValuesPool& pool = Pool();
    std::lock_guard guard(pool.lock);
    pool.free.push_back(std::move(values));
}

// Part codes are ordered differently from BlendMode: multiply is 1 here and 4 there. An unknown
// code becomes kBlendNone.
int32_t BlendModeOfPart(int32_t alpha_blend_type) {
    switch (alpha_blend_type) {
        case 0:
            return kBlendMix;
        case 1:
            return kBlendMul;
        case 2:
            return kBlendAdd;
        case 3:
            return kBlendSub;
        default:
            return kBlendNone;
    }
}

d3d::Matrix Scaling(float x, float y, float z) {
    d3d::Matrix m;
    d3d::MatrixScaling(&m, x, y, z);
    return m;
}
d3d::Matrix Translation(float x, float y, float z) {
    d3d::Matrix m;
    d3d::MatrixTranslation(&m, x, y, z);
    return m;
}

// Rounds to nearest: 0.5 gives 127.5 + 0.5, so 128. The limits are needed because blending can
// leave 0 to 1 (kBlendAdd goes above, kBlendSub below), and a larger number would spill into the
// next channel in ToArgb.
uint32_t ChannelByte(float x) {
    if (x >= 1.0f) return 255;
    if (x <= 0.0f) return 0;
    return static_cast<uint32_t>(float_to_i32(x * 255.0f + 0.5f));
}

// Input order is r, g, b, a, output has alpha on top: {1, 0, 0, 0.5} gives 0x80FF0000.
uint32_t ToArgb(const std::array<float, 4>& c) {
    return ChannelByte(c[3]) << 24 | ChannelByte(c[0]) << 16 | ChannelByte(c[1]) << 8 | ChannelByte(c[2]);
}

}  // namespace

// ---- binding ----------------------------------------------------------------------------

void CArticulated::BindParts(const AnimationRef& ref) {
    // draw_list_ points into parts_, so both are emptied together. With an empty ref the figure
    // keeps no parts and Evaluate has nothing to do.
    frame_dirty_ = true;
    for (PartState& s : parts_) s.color_blend.reset();
    parts_.clear();
    draw_list_.clear();
    if (ref.empty()) return;

    const std::vector<PartAnime>& animes = ref.animation->part_animes;
    parts_.reserve(animes.size());  // parents are pointed at: the list never moves
    // Marks list entries, not states: an entry can be handled and still get no state.
    std::vector<char> handled(animes.size(), 0);
    // Parents before children. A pass that handles nothing ends the binding: what is
    // left waits on a parent chain that loops, and gets no state.
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t i = 0; i < animes.size(); ++i) {
            if (handled[i]) continue;
            // Negative means no parent; any other value must be an index into animes.
            const int32_t parent = animes[i].parent;
            if (parent >= 0 && !handled[static_cast<size_t>(parent)]) continue;
            handled[i] = 1;
            progress = true;
            // An entry without a part still counts as handled, so its children are not held back.
            // They find no matching state below and are bound without a parent.
            if (!animes[i].part) continue;
            PartState state;
            state.part = animes[i].part;
            // Points into the animation's own list, so the animation must outlive the binding.
            state.part_anime = &animes[i];
            state.index = static_cast<int32_t>(parts_.size());
            // The parent is found by its part, because positions in parts_ follow binding order
            // and may differ from the indices in animes.
            if (parent >= 0)
                for (PartState& p : parts_)
                    if (p.part == animes[static_cast<size_t>(parent)].part) state.parent = &p;
            parts_.push_back(std::move(state));
        }
    }
}

// ---- evaluation -------------------------------------------------------------------------

void CArticulated::FindPartCell(PartState& state, const Keyframe& key) {
    // Keys are compared by address, so a part that stays on one key does the name lookup once and
    // not every frame.
    if (&key == state.last_cell_key) return;
    state.last_cell_key = &key;
    // Without a mapId the id stays -1, which fails the range test below and leads to the search
    // through all maps.
    int32_t map_id = -1;
    if (key.value.GetObject())
        if (auto id = ValueToInt(key.value.Find("mapId"))) map_id = static_cast<int32_t>(*id);
    // For a key whose value is plain text and not an object, this is that text itself, so it
    // serves as the cell name.
    const std::string name = ValueToText(key.value, "name");

    if (state.cell && state.cell_map_index == map_id && state.cell->name == name) return;
    // Same map, other name: one lookup in the map already held. If the name is not there, the
    // search goes on through the pack.
    if (state.cell_map && state.cell_map_index == map_id) {
        if (const kit::Cell* cell = shared::FindCell(*state.cell_map, name)) {
            state.cell = cell;
            return;
        }
    }
    const std::vector<const CellMap*>& maps = current_.pack->cell_maps;
    // Changes the state only when the cell is found, so cell, cell_map and cell_map_index always
    // move together. Null entries in the map list are passed over.
    auto take = [&](size_t index) {
        const CellMap* map = maps[index];
        const kit::Cell* cell = map ? shared::FindCell(*map, name) : nullptr;
        if (!cell) return false;
        state.cell = cell;
        state.cell_map = map;
        state.cell_map_index = static_cast<int32_t>(index);
        return true;
    };
    // The map named by the key wins. Failing that, the first map in pack order that has the name
    // is taken, and its own index is stored in place of the requested one.
    if (map_id >= 0 && static_cast<size_t>(map_id) < maps.size() && take(static_cast<size_t>(map_id))) return;
    for (size_t i = 0; i < maps.size(); ++i)
        if (take(i)) return;
    // Found nowhere: the part keeps the cell it had.
}

void CArticulated::EvaluatePart(PartState& s, PartValues& v, int32_t frame) {
    // The parent's values are already final here, because parts_ keeps parents in front of
    // children and Evaluate walks it in order.
    const PartValues* pv = s.parent ? s.parent->values : nullptr;
    // With inherit_type 0 the part uses whatever rates its parent settled on, so a chain of such
    // parts shares the rates of the nearest ancestor with another type, or of the root.
    s.inherit_rates =
        s.parent && s.part->inherit_type == 0 ? s.parent->inherit_rates : s.part->inherit_rates.data();

    for (const Attribute& attribute : s.part_anime->attributes) {
        const KeyLookup k = LookUpKey(attribute, frame);
        if (!k.key) continue;
        // Same test as in KeyFloat and KeyBool; the structured values need it here because they
        // have separate parse and interpolate calls.
        const bool blend = k.next && k.rate != 0;
        // Leaves out as it was when the value does not convert, so the default in PartValues
        // stands.
        auto number = [&](float& out, float factor = 1.0f) {
            if (auto f = KeyFloat(k)) out = *f * factor;
        };
        auto flag = [&](bool& out) {
            if (auto b = KeyBool(k)) out = *b;
        };
        // The override is created by the first size key met, and the second one then adds its side
        // to the same object.
        auto size = [&]() -> SizeOverride& {
            if (!v.size) v.size.emplace();
            return *v.size;
        };
        switch (attribute.kind) {
            case kit::kCell:
                FindPartCell(s, *k.key);
                break;
            case kit::kPosX:
                number(v.pos_x);
                break;
            case kit::kPosY:
                // A key of 12 puts the part at -12, as y grows downwards in figure coordinates.
                number(v.pos_y, -1.0f);
                break;
            case kit::kPosZ:
                number(v.pos_z);
                break;
            case kit::kRotX:
                number(v.rot_x, kDegreesToRadians);
                break;
            case kit::kRotY:
                number(v.rot_y, kDegreesToRadians);
                break;
            case kit::kRotZ:
                number(v.rot_z, kDegreesToRadians);
                break;
            case kit::kSclX:
                number(v.scale_x);
                break;
            case kit::kSclY:
                number(v.scale_y);
                break;
            case kit::kAlph:
                number(v.alpha);
                break;
            case kit::kPrio:
                number(v.priority);
                break;
            case kit::kFlph:
                flag(v.flip_h);
                break;
            case kit::kFlpv:
                flag(v.flip_v);
                break;
            case kit::kHide:
                if (k.in_range) flag(v.hidden);  // before its first key a part stays hidden
                break;
            case kit::kVcol:
                v.color_blend = std::make_unique<ColorBlend>(
                    blend ? InterpolateColorBlend(*k.key, *k.next, k.rate) : ParseColorBlend(k.key->value));
                break;
            case kit::kVert:
                v.offsets = blend ? InterpolateVertexOffsets(*k.key, *k.next, k.rate)
                                  : ParseVertexOffsets(k.key->value);
                break;
            case kit::kPvtx:
                number(v.pivot_x);
                break;
            case kit::kPvty:
                number(v.pivot_y);
                break;
            case kit::kSizx:
                number(size().width);
                break;
            case kit::kSizy:
                number(size().height);
                break;
            case kit::kIflh:
                flag(v.image_flip_h);
                break;
            case kit::kIflv:
                flag(v.image_flip_v);
                break;
            default:
                break;
        }
    }

    // Read after the loop, since a cell key may have just changed s.cell. NaN marks a side without
    // an override, so a figure can override the width alone and keep the cell's height.
    const float width = v.size && !std::isnan(v.size->width) ? v.size->width : s.cell ? s.cell->w : 0.0f;
    const float height = v.size && !std::isnan(v.size->height) ? v.size->height : s.cell ? s.cell->h : 0.0f;

    d3d::Matrix rotation;
    d3d::MatrixRotationYawPitchRoll(&rotation, v.rot_y, v.rot_x, v.rot_z);
    // Vectors are rows, so the leftmost factor acts first: scale, rotate, move, then the parent's
    // whole transform. Children multiply by this local matrix, not by vertex_matrix, so they are
    // unaffected by the part's pivot and flips.
    v.local = Scaling(v.scale_x, v.scale_y, 1) * rotation * Translation(v.pos_x, v.pos_y, v.pos_z);
    if (pv) v.local = v.local * pv->local;

    d3d::Matrix m;
    d3d::MatrixIdentity(&m);
    // Mirrors inside the quad's own box: with width 100, x = 10 goes to -40, then 40, then 90. It
    // precedes the pivot shift, so the quad keeps its place.
    if (v.image_flip_h)
        m = m * Translation(-width / 2, 0, 0) * Scaling(-1, 1, 1) * Translation(width / 2, 0, 0);
    if (v.image_flip_v)
        m = m * Translation(0, -height / 2, 0) * Scaling(1, -1, 1) * Translation(0, height / 2, 0);
    const float cell_px = s.cell ? s.cell->pivot_x : 0.0f, cell_py = s.cell ? s.cell->pivot_y : 0.0f;
    // Pivots are fractions of the size measured from the centre. With both at 0, px is 0.5 and a
    // width of 100 shifts by -50; a cell pivot_x of 0.5 gives px = 1 and puts the right edge on
    // the origin. The y pivot counts upwards, hence the minus signs.
    const float px = 0.5f + cell_px + v.pivot_x, py = 0.5f - cell_py - v.pivot_y;
    m = m * Translation(-width * px, -height * py, 0);
    // After the pivot shift, so these flips mirror about the pivot, and an off-centre quad changes
    // sides.
    if (v.flip_h) m = m * Scaling(-1, 1, 1);
    if (v.flip_v) m = m * Scaling(1, -1, 1);
    s.vertex_matrix = m * v.local;

    s.blend_mode = BlendModeOfPart(s.part->alpha_blend_type);
    // Moved into the state because UpdateVertexColors needs it after the pass's values are gone.
    if (v.color_blend) s.color_blend = std::move(v.color_blend);
    s.alpha = v.alpha * (s.parent ? s.parent->alpha : 1.0f);

    const bool hidden = pv && s.inherit_rates[static_cast<size_t>(kit::kHide)] > 0.5f ? pv->hidden : v.hidden;
    // Leaves only now, because children still read the local matrix and alpha of a part that is
    // not drawn.
    if (!s.part->show || !s.cell_map || hidden) return;

    s.deformed = v.offsets ? 1 : 0;
    ComputePartColors(s);

    float ul = 0, vt = 0, ur = 0, vb = 0;
    if (s.cell) {
        const float us = s.cell_map->u_scale, vs = s.cell_map->v_scale;
        ul = s.cell->x * us;
        vt = s.cell->y * vs;
        ur = (s.cell->x + s.cell->w) * us;
        vb = (s.cell->y + s.cell->h) * vs;
    }
    std::array<ArticulatedVertex, 5>& vx = s.vertices;
    // A rotated cell lies turned by a quarter in the texture: the quad's left top corner reads the
    // left bottom of the rectangle, and its right top corner the left top.
    if (s.cell && s.cell->rotated) {
        vx[0].u = ul, vx[0].v = vb;
        vx[1].u = ul, vx[1].v = vt;
        vx[2].u = ur, vx[2].v = vb;
        vx[3].u = ur, vx[3].v = vt;
    } else {
        vx[0].u = ul, vx[0].v = vt;
        vx[1].u = ur, vx[1].v = vt;
        vx[2].u = ul, vx[2].v = vb;
        vx[3].u = ur, vx[3].v = vb;
    }
    vx[4].u = ul + (ur - ul) / 2;
    vx[4].v = vt + (vb - vt) / 2;

    std::array<d3d::Vector3, 5>& p = s.positions;
    p[0] = {0, 0, 0};
    p[1] = {width, 0, 0};
    p[2] = {0, height, 0};
    p[3] = {width, height, 0};
    // Offsets are added before the transform, so they are scaled and turned with the part. The
    // fifth point is the centre of the sphere around the four moved corners.
    if (s.deformed) {
        for (size_t i = 0; i < 4; ++i) {
            p[i].x += v.offsets->d[i * 2];
            p[i].y += v.offsets->d[i * 2 + 1];
        }
        float radius = 0;
        d3d::ComputeBoundingSphere(p.data(), 4, sizeof(d3d::Vector3), &p[4], &radius);
    }
    d3d::Vec3TransformCoordArray(p.data(), sizeof(d3d::Vector3), p.data(), sizeof(d3d::Vector3),
                                 s.vertex_matrix, s.deformed ? 5 : 4);
    draw_list_.push_back(&s);
}

void CArticulated::Evaluate() {
    frame_dirty_ = false;
    draw_list_.clear();
    if (parts_.empty()) {
        geometry_dirty_ = false;
        return;
    }
    geometry_dirty_ = true;
    // Sized once for the whole pass, so the pointers stored in the states stay valid.
    std::vector<PartValues> values = TakeValues(parts_.size());
    for (size_t i = 0; i < parts_.size(); ++i) {
        parts_[i].values = &values[i];
        EvaluatePart(parts_[i], values[i], frame_);
    }

    if (draw_list_.size() >= 2) {
        const kit::Animation& a = *current_.animation->source;
        // The animation's own sort mode counts only when it overrides the pack's settings. With a
        // mode other than 0 and 1 the parts stay in binding order.
        const int32_t mode = a.override_settings ? a.sort_mode : current_.pack->source->sort_mode;
        if (mode == 0) {
            // Whole priorities are compared: 1.2 and 1.7 tie and keep binding order, while 1.9995
            // counts as 2 thanks to the 0.001.
            std::stable_sort(draw_list_.begin(), draw_list_.end(),
                             [](const PartState* x, const PartState* y) {
                                 return std::floor(x->values->priority + 0.001f) <
                                        std::floor(y->values->priority + 0.001f);
                             });
        } else if (mode == 1) {
            // Priority is overwritten with the depth of the part's transformed origin. This is
            // harmless to later frames, as the values last for this pass only.
            for (PartState* s : draw_list_) {
                d3d::Vector3 origin;
                d3d::Vec3TransformCoord(&origin, d3d::Vector3{0, 0, 0}, s->vertex_matrix);
                s->values->priority = origin.z;
            }
            std::stable_sort(draw_list_.begin(), draw_list_.end(),
                             [](const PartState* x, const PartState* y) {
                                 return x->values->priority < y->values->priority;
                             });
        }
    }
    for (PartState& s : parts_) s.values = nullptr;  // the pass's values go back to the pool
    GiveBack(std::move(values));
}

// ---- colours ------------------------------------------------------------------------------

std::array<float, 4> BlendColor(uint32_t argb, int32_t mode, const CornerColor& c, float f) {
    // The corner is weighted by its rate first. With rate 0.25, a corner red of 1 over a base red
    // of 0.4 gives 0.25 + 0.75 * 0.4 = 0.55 when mixing and 0.65 when adding. Results are not
    // limited here; ToArgb does that.
    const float k[4] = {c.rate * c.r, c.rate * c.g, c.rate * c.b, c.rate * c.a};
    const float in[4] = {static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                         static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                         static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
    std::array<float, 4> out;
    for (size_t i = 0; i < 4; ++i) {
        switch (mode) {
            case kBlendAdd:
                out[i] = k[i] + in[i];
                break;
            case kBlendSub:
                out[i] = in[i] - k[i];
                break;
            case kBlendMul:
                out[i] = k[i] * in[i];
                break;
            default:
                out[i] = k[i] + (1.0f - c.rate) * in[i];
                break;
        }
    }
    // Part alpha is applied after the blend, so it fades the corner's share of alpha too.
    out[3] *= f;
    return out;
}

void CArticulated::ComputePartColors(PartState& s) {
    const size_t n = s.deformed ? 5 : 4;
    const float f = s.alpha;
    if (!s.color_blend) {
        uint32_t c = color_;
        if (f != 1.0f) {
            // Alpha 255 at f = 0.5 gives 127.5 + 0.5, so 128. The clamp keeps an f outside 0 to 1
            // from reaching the colour bits.
            const int32_t a = std::clamp(float_to_i32(static_cast<float>(c >> 24) * f + 0.5f), 0, 255);
            c = (c & 0x00FFFFFFu) | static_cast<uint32_t>(a) << 24;
        }
        for (size_t i = 0; i < n; ++i) s.vertices[i].color = c;
        return;
    }
    const ColorBlend& cb = *s.color_blend;
    if (cb.target != 1) {
        const uint32_t c = ToArgb(BlendColor(color_, cb.blend_mode, cb.corners[0], f));
        for (size_t i = 0; i < n; ++i) s.vertices[i].color = c;
        return;
    }
    // Summed before ToArgb, so the centre colour is the mean of unrounded, unlimited corner
    // colours.
    std::array<float, 4> sum{};
    for (size_t i = 0; i < 4; ++i) {
        const std::array<float, 4> c = BlendColor(color_, cb.blend_mode, cb.corners[i], f);
        s.vertices[i].color = ToArgb(c);
        for (size_t j = 0; j < 4; ++j) sum[j] += c[j];
    }
    if (s.deformed) {
        for (float& x : sum) x *= 0.25f;
        s.vertices[4].color = ToArgb(sum);
    }
}

// Recolours the listed parts without evaluating again. It works from the alpha, colour blend and
// deformed flag that EvaluatePart left in each state, so it must follow an Evaluate.
void CArticulated::UpdateVertexColors() {
    for (PartState* s : draw_list_) ComputePartColors(*s);
}

}  // namespace quenlow::articulated
