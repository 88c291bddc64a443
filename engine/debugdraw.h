// The developer overlay of a scene core: text lines from any part of the scene drawn
// at the bottom of the screen.
//
// A core gets its overlay with `debug_t::of` (made on first use and kept in the
// core's `debug`). Parts of the scene register suppliers of lines; the overlay
// refers to them weakly, so a line source lives as long as its owner keeps it. The
// overlay switches on and off when "debugdraw" is typed while the Application key is
// held; each overlay part (filed under a one-character key, "t" for the text) hides
// and shows with "<key>_visible" typed the same way. Switched off it draws nothing.
// The overlay lives with its core and must not be kept beyond it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/inputter.h"
#include "menu/draw/node.h"
#include "olib/counted_string.h"

class D3DFont;

namespace quenlow::core {
class core_t;
}

namespace quenlow::debugdraw {

// DirectInput code of the Application key.
inline constexpr uint32_t kApplicationKey = 0xDD;
inline constexpr int32_t kLineHeight = 14;

// A source of text lines: line 0, 1, ... and null after its last.
class supplier_t {
public:
    supplier_t() = default;
    supplier_t(const supplier_t&) = delete;
    supplier_t& operator=(const supplier_t&) = delete;
    virtual ~supplier_t() = default;
    virtual const char* line(int32_t index) = 0;
};

// An overlay part that can be shown.
class node_t {
public:
    node_t() = default;
    node_t(const node_t&) = delete;
    node_t& operator=(const node_t&) = delete;
    virtual ~node_t() = default;
    virtual void show() {}
    virtual void hide() {}

    bool visible = true;  // the user's choice
    bool shown = false;   // show was called last
};

// Draws the lines of every live supplier over a half-transparent black band.
class text_draw_t : public node_t, public draw::node_t, public std::enable_shared_from_this<text_draw_t> {
public:
    explicit text_draw_t(core::core_t& core);
    ~text_draw_t() override;

    void show() override;
    void hide() override;
    void draw(const draw::context_t& context) override;

    // Drops expired references at both ends, then appends.
    void add_supplier(std::weak_ptr<supplier_t> supplier);
    // The non-empty lines of every live supplier, in registration order.
    std::vector<std::string> collect_lines();
    std::size_t supplier_count() const { return suppliers_.size(); }
    // The height the last draw used.
    int32_t used_height() const { return used_height_; }
    bool has_font() const { return font_ != nullptr; }

private:
    void release_font();

    core::core_t& core_;
    std::vector<std::weak_ptr<supplier_t>> suppliers_;
    std::vector<std::string> lines_;
    D3DFont* font_ = nullptr;
    int32_t used_height_ = 0;
};

// The overlay controller of one core: reads the typed words while the Application
// key is held and switches the overlay and its parts.
class implement_t : public inputter::node_t {
public:
    implement_t() { priority = static_cast<int32_t>(0x80000001u); }
    implement_t(const implement_t&) = delete;
    implement_t& operator=(const implement_t&) = delete;

    void on_input(inputter::state_t& state) override;
    // Shows or hides a node when its shown state differs from (on and visible).
    void evaluate(debugdraw::node_t& node);
    void evaluate_all();

    bool on = false;
    std::map<char, std::weak_ptr<debugdraw::node_t>> nodes;
};

// The overlay of a core.
class debug_t {
public:
    class raw_push_supplier_t;
    using fill_t = std::function<void(basic_string_t<char>& line)>;

    // The core's overlay, made and registered in its input container on first use.
    static std::shared_ptr<debug_t> of(core::core_t& core);
    explicit debug_t(core::core_t& core);

    void add_supplier(std::weak_ptr<supplier_t> supplier);
    // A one-line source over `fill`; an empty function gives a shared dummy source.
    // The line shows while the caller keeps the returned object.
    std::shared_ptr<supplier_t> raw_push(fill_t fill);
    // The Application key is held and the text part is shown (so keys typed for the
    // overlay are not game input).
    bool text_showing() const;

    std::shared_ptr<implement_t> controller;
    std::shared_ptr<text_draw_t> text;
};

class debug_t::raw_push_supplier_t : public supplier_t {
public:
    explicit raw_push_supplier_t(fill_t fill) : fill_(std::move(fill)) {}
    const char* line(int32_t index) override;

private:
    fill_t fill_;
    basic_string_t<char> text_;
};

}  // namespace quenlow::debugdraw
