// The base of the camp's viewers (balloon, status block, money blocks): a draw node
// in the camp core's draw container that holds every widget of the viewer, and the
// list of drawables the viewer keeps alive. The core refers to the node weakly, so the
// viewer's picture goes with the viewer. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/pre_shared.h"
#include "menu/draw/group.h"

class D3DFont_UserIcon;

namespace quenlow::widget {
class font_text_t;
}

namespace quenlow::camp {

class system_t;

// The viewers' root node: a group at an offset with an alpha.
class viewer_root_t : public draw::has_children_t {
public:
    explicit viewer_root_t(draw::priority_id priority) : draw::has_children_t(priority) {}
};

class base_viewer_t : public pre_shared::enable_pre_shared_from_this<base_viewer_t> {
public:
    base_viewer_t(const std::shared_ptr<base_viewer_t>& self, system_t* camp, int32_t priority);
    virtual ~base_viewer_t();
    base_viewer_t(const base_viewer_t&) = delete;
    base_viewer_t& operator=(const base_viewer_t&) = delete;

    // Builds the viewer's contents anew (the status block's first build registers it
    // for player switches); nothing by default.
    virtual void rebuild() {}

    // ---- texts (labels of size 20, white, black outline, at a position relative to
    // the viewer; alignment -1 starts the text there, 1 ends it there) ----
    std::shared_ptr<widget::font_text_t> add_string(float x, float y, std::string text,
                                                    int32_t alignment = -1);
    // The text of group 0 with the id.
    std::shared_ptr<widget::font_text_t> add_bt_label(int32_t id, float x, float y);
    std::shared_ptr<widget::font_text_t> add_bt_label_right(int32_t id, float x, float y);
    // "%d" of the value, right-aligned.
    std::shared_ptr<widget::font_text_t> add_number(int32_t value, float x, float y);
    std::shared_ptr<widget::font_text_t> add_format_right(float x, float y, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // Drops every text the helpers added.
    void clear_texts();
    // A menu frame from (0, 0) to (width, height) under the texts, kept with the viewer.
    void add_frame(float width, float height);

    std::shared_ptr<viewer_root_t> root;
    std::vector<std::shared_ptr<void>> owned;  // the root first
    std::vector<std::shared_ptr<widget::font_text_t>> texts;
    system_t* system;
};

// The viewers' token queues (newest at the back): drops expired tokens from the back
// and tells whether what is shown (the token of serial `shown`) is no longer the
// newest live one, so that the viewer must show again.
template <class T>
bool token_view_stale(std::deque<std::weak_ptr<T>>& tokens, int32_t shown) {
    if (tokens.empty()) return false;
    while (!tokens.empty() && tokens.back().expired()) tokens.pop_back();
    if (tokens.empty()) return true;
    const std::shared_ptr<T> newest = tokens.back().lock();
    return newest && newest->serial != shown;
}

}  // namespace quenlow::camp
