/*
 * Draws the developer text of a scene core in a band at the bottom of the design area and switches
 * it by words typed while the Application key is held. The controller sits among the core's input
 * nodes; when a typed word changes whether a part should show, it calls that part's show or hide,
 * and showing the text part puts it among the core's draw nodes. Each draw asks the live suppliers
 * for their lines afresh. The core owns the overlay through `debug`, while parts and suppliers are
 * referred to weakly.
 */
#include "engine/debugdraw.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_font.h"
#include "graphics/di_application.h"
#include "graphics/draw_device.h"
#include "graphics/font_faces.h"
#include "graphics/render_scopes.h"
#include "graphics/shell_services.h"

namespace quenlow::debugdraw {

namespace {

constexpr uint32_t kBandColour = 0x80000000u;
constexpr uint32_t kTextColour = 0xFF00FF00u;
constexpr int32_t kFontHeight = 13;

void clear_typed_keys() {
    if (app::shell_services) app::shell_services->ClearTypedKeys();
}

void play(const char* name) {
    if (app::shell_services) app::shell_services->PlaySoundEffect(name, 1.0f);
}

bool application_key_held() {
    DIApplication* input = DIApplication::current;
    return input && input->IsKeyDown(kApplicationKey);
}

// A source that never has a line: what raw_push hands out for an empty function.
class dummy_supplier_t : public supplier_t {
public:
    const char* line(int32_t) override { return nullptr; }
};

// Must match kXyzRhw | kDiffuse: four floats and a 32-bit colour without padding. draw passes the
// size as the vertex stride.
struct band_vertex_t {
    float x, y, z, rhw;
    uint32_t colour;
};
static_assert(sizeof(band_vertex_t) == 20);

}  // namespace

// ---- text_draw_t -------------------------------------------------------------------------

text_draw_t::text_draw_t(core::core_t& core) : draw::node_t(256, 0.0f), core_(core) {}

text_draw_t::~text_draw_t() {
    release_font();
}

void text_draw_t::show() {
    core_.draw_nodes.add(std::static_pointer_cast<draw::node_t>(shared_from_this()));
}

// The font goes too; the first draw with lines after the next show makes it again.
void text_draw_t::hide() {
    core_.draw_nodes.expire(this);
    lines_.clear();
    release_font();
}

void text_draw_t::release_font() {
    if (font_) font_->Release();
    font_ = nullptr;
}

void text_draw_t::add_supplier(std::weak_ptr<supplier_t> supplier) {
    while (!suppliers_.empty() && suppliers_.back().expired()) suppliers_.pop_back();
    // An expired entry between live ones stays, and collect_lines skips it: adding D to [dead, A,
    // dead, B, dead] gives [A, dead, B, D].
    auto live =
        std::find_if(suppliers_.begin(), suppliers_.end(), [](const auto& s) { return !s.expired(); });
    suppliers_.erase(suppliers_.begin(), live);
    suppliers_.push_back(std::move(supplier));
}

std::vector<std::string> text_draw_t::collect_lines() {
    std::vector<std::string> lines;
    for (const auto& weak : suppliers_) {
        auto supplier = weak.lock();
        if (!supplier) continue;
        for (int32_t i = 0;; ++i) {
            const char* text = supplier->line(i);
            if (!text) break;
            // An empty line is skipped without ending the supplier. The text is copied because a
            // supplier may reuse its buffer, as raw_push_supplier_t does.
            if (*text) lines.emplace_back(text);
        }
    }
    return lines;
}

void text_draw_t::draw(const draw::context_t&) {
    lines_ = collect_lines();
    graphic::draw_device_i* device = graphic::draw_device;
    d3d::Device* d3d_device = D3DDevice();
    if (lines_.empty() || !device || !d3d_device) return;
    const d3d::Rect vp = device->design_area_rect();
    const int32_t count = static_cast<int32_t>(lines_.size());

    // The half pixel lines the edges up with pixel borders, since pixel centres lie at whole
    // coordinates for these pre-transformed vertices.
    const float left = static_cast<float>(vp.left) - 0.5f, right = static_cast<float>(vp.right) - 0.5f;
    const float bottom = static_cast<float>(vp.bottom) - 0.5f;
    // One more pixel leaves a row of band above the text: with bottom 720 and 3 lines, top is
    // 676.5 and the highest line starts at 678.
    const float top = static_cast<float>(vp.bottom - kLineHeight * count) - 1.5f;
    const band_vertex_t band[4] = {{left, top, 0.0f, 1.0f, kBandColour},
                                   {right, top, 0.0f, 1.0f, kBandColour},
                                   {right, bottom, 0.0f, 1.0f, kBandColour},
                                   {left, bottom, 0.0f, 1.0f, kBandColour}};
    {
        graphic::scoped_fvf_t fvf(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse);
        graphic::scoped_texture_unbind_t texture;
        graphic::scoped_render_state_t blend(d3d::rs::kAlphaBlendEnable, 1);
        d3d_device->DrawPrimitiveUP(d3d::Primitive::TriangleFan, 2, band, sizeof(band_vertex_t));
    }

    // Made only once there are lines to draw. On failure `font_` stays null, so the next draw with
    // lines tries again.
    if (!font_) {
        FontDesc desc = FacePresets()[1].records[0];
        desc.lf.lfHeight = kFontHeight;
        D3DFont* font = nullptr;
        if (d3d::Failed(D3DFont::New(&font, &desc, 0)) || !font) {
            if (font) font->Release();
            return;
        }
        font_ = font;
    }
    // The first line is the lowest and later ones stack upward: with bottom 720, three lines go to
    // 706, 692 and 678, and the used height becomes 42.
    int32_t y = vp.bottom - kLineHeight;
    for (const std::string& line : lines_) {
        font_->defaultColor = kTextColour;
        font_->pendingColor = 0;
        font_->Draw(vp.left + 1, y, nullptr, 0, line.data(), line.data() + line.size());
        y -= kLineHeight;
    }
    used_height_ = std::max(0, vp.bottom - (y + kLineHeight));
}

// ---- implement_t --------------------------------------------------------------------------

void implement_t::evaluate(debugdraw::node_t& node) {
    const bool want = on && node.visible;
    // Calls show or hide only on a change, so a shown part is not added to the draw nodes twice.
    if (want == node.shown) return;
    node.shown = want;
    if (want)
        node.show();
    else
        node.hide();
}

void implement_t::evaluate_all() {
    for (auto& [key, weak] : nodes)
        if (auto node = weak.lock()) evaluate(*node);
}

void implement_t::on_input(inputter::state_t& state) {
    if (!state.window_active || !application_key_held()) return;
    if (app::TypedKeysEndWith("debugdraw")) {
        // Cleared at once, or the same word would switch the overlay back at the next sub-step
        // while the key is still held.
        clear_typed_keys();
        on = !on;
        evaluate_all();
        play(on ? "se001" : "se002");
        return;
    }
    if (!on || !app::TypedKeysEndWith("visible")) return;
    for (auto& [key, weak] : nodes) {
        // The key 't' is matched by "t_visible".
        if (!app::TypedKeysEndWith(std::string(1, key) + "_visible")) continue;
        clear_typed_keys();
        auto node = weak.lock();
        if (!node) return;
        const bool was_visible = node->visible;
        node->visible = !was_visible;
        play(was_visible ? "se002" : "se001");
        evaluate(*node);
        return;
    }
    // The word ended in "visible" but named no known part; it is dropped so that later steps do
    // not search for it again.
    clear_typed_keys();
}

// ---- debug_t --------------------------------------------------------------------------------

debug_t::debug_t(core::core_t& core)
    : controller(std::make_shared<implement_t>()), text(std::make_shared<text_draw_t>(core)) {
    // The map holds the part weakly; `text` is what keeps it alive.
    controller->nodes['t'] = text;
}

std::shared_ptr<debug_t> debug_t::of(core::core_t& core) {
    // The cast from `void` relies on `debug` holding nothing but a debug_t.
    if (auto existing = std::static_pointer_cast<debug_t>(core.debug)) return existing;
    auto made = std::make_shared<debug_t>(core);
    core.debug = made;
    core.inputters.add(made->controller);
    return made;
}

void debug_t::add_supplier(std::weak_ptr<supplier_t> supplier) {
    text->add_supplier(std::move(supplier));
}

std::shared_ptr<supplier_t> debug_t::raw_push(fill_t fill) {
    if (!fill) {
        // The dummy has no lines, so it is shared and never registered.
        static const auto dummy = std::make_shared<dummy_supplier_t>();
        return dummy;
    }
    auto made = std::make_shared<raw_push_supplier_t>(std::move(fill));
    add_supplier(made);
    return made;
}

bool debug_t::text_showing() const {
    if (!application_key_held()) return false;
    auto it = controller->nodes.find('t');
    if (it == controller->nodes.end()) return false;
    auto node = it->second.lock();
    return node && node->shown;
}

const char* debug_t::raw_push_supplier_t::line(int32_t index) {
    if (index != 0) return nullptr;
    text_ = basic_string_t<char>();
    fill_(text_);
    return text_.c_str();
}

}  // namespace quenlow::debugdraw
