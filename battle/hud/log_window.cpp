/*
 * Keeps a short queue of message lines, oldest first, and animates it on running steps. Rows run
 * from 0 at the top to 5, where a new line enters, and place turns a row into a height. push_line
 * assigns the rows; advance then lets expired lines rise and fade from the top and fits the dark
 * band to what remains. The window ends itself when the queue is empty, so the first line has to
 * be pushed before the first running step.
 */
#include "battle/hud/log_window.h"

#include <algorithm>

#include "engine/core.h"

namespace quenlow::Interface {

namespace {
constexpr double kLineHeight = 24.0;
}

dynamic_log_t::dynamic_log_t(core::core_t* scene_core)
    : draw::has_children_t(kLogWindowPriority), core(scene_core) {
    bone = draw::make_offset_matrix(0.0f, 720.0f);
    alpha = 0.0;
    background = std::make_shared<widget::gradation_box_t>(widget::rect_t{0, -144, 1280, 0}, widget::dir_up,
                                                           0x80000000u, 0x00000000u, 1.0, 24.0f);
    add(background);
}

void dynamic_log_t::place(line_t& line) {
    line.text->set_position(0.0f, static_cast<float>((line.row - 5.0) * kLineHeight));
}

void dynamic_log_t::push_line(const std::string& text, std::weak_ptr<void> guard, uint64_t serial) {
    // Walks from the newest line up, capping the rows at 4, 3, 2 and so on. The minimum leaves
    // alone a line that has already risen higher.
    double bound = 5.0;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        bound -= 1.0;
        it->row = std::min(it->row, bound);
        if (it->life > 0.0) it->life = 2.0;
        place(*it);
    }
    while (lines.size() >= 5) lines.pop_front();
    line_t line;
    line.guard = std::move(guard);
    line.text = std::make_shared<widget::font_text_t>(20, platform::d3d::Vector2{0, 0}, 0xFFFFFFFFu, 1.0);
    line.text->set_align(-1, 2);
    line.text->set_text(text);
    line.serial = serial;
    place(line);
    add(line.text);
    lines.push_back(std::move(line));
    // Rows and lives belong to the slots; only what a slot shows moves up. A line
    // already fading keeps its place.
    for (size_t k = lines.size() - 1; serial != 0 && k > 0; --k) {
        line_t& above = lines[k - 1];
        line_t& below = lines[k];
        // With serials 7, 9, 9 shown, a push of 8 swaps twice and stops at 7, giving 7, 8, 9, 9.
        if (above.serial <= serial || above.life <= 0.0) break;
        std::swap(above.text, below.text);
        std::swap(above.guard, below.guard);
        std::swap(above.serial, below.serial);
        place(above);
        place(below);
    }
}

void dynamic_log_t::advance(const inputter::state_t& state) {
    if (!owner || !state.running) return;
    if (lines.empty()) {
        suicide();
        return;
    }
    const double dt = state.step;
    if (dt > 0.0)
        for (auto& line : lines) line.life -= dt;
    int32_t i = 0;
    double next_row = 1.0;
    bool live_seen = false;
    double target_alpha = 0.0;
    double top = 0.0;
    for (auto it = lines.begin(); it != lines.end();) {
        line_t& line = *it;
        const double text_y = (line.row - 5.0) * kLineHeight;
        if (line.life > 0.0 || !line.guard.expired()) {
            ++i;
            next_row = line.row + 1.0;
            target_alpha = 1.0;
            live_seen = true;
            top = std::min(top, text_y);
            ++it;
            continue;
        }
        // With no live line above, the target is the count of lines kept so far, so a second
        // expired line waits at row 1 until the first is gone.
        const double target_row = live_seen ? next_row : static_cast<double>(i);
        line.row = std::max(line.row - dt, target_row);
        double offset = 0.0;
        if (line.row >= 1.0) {
            target_alpha = 1.0;
        } else {
            const double a = std::min(line.text->alpha - dt, 1.0);
            line.text->set_alpha(a);
            if (a <= 0.0) {
                it = lines.erase(it);
                continue;
            }
            // The band starts to fade only when the line is half gone: a line alpha of 0.3 gives
            // 0.6.
            target_alpha = 2.0 * a > 1.0 ? 1.0 : std::max(target_alpha, 2.0 * a);
            // Lowers the band's top by one line height over the fade, so that it meets the next
            // line at row 1 without a jump.
            offset = (1.0 - a) * kLineHeight;
        }
        place(line);
        ++i;
        top = std::min(top, offset + (line.row - 5.0) * kLineHeight);
        if (live_seen) next_row += 1.0;
        ++it;
    }
    if (lines.empty()) {
        suicide();
        return;
    }
    if (alpha < target_alpha)
        alpha = std::min(target_alpha, alpha + 5.0 * dt);
    else if (alpha > target_alpha)
        alpha = std::max(target_alpha, alpha - 2.0 * dt);
    background->set_rect({0.0f, static_cast<float>(std::min(-144.0, top - 48.0)), 1280.0f, 0.0f});
}

std::shared_ptr<dynamic_log_t> make_log_window(core::core_t& core) {
    auto window = pre_shared::make_pre_shared<dynamic_log_t>(&core);
    core.adopt(window);
    core.advancers.add(window);
    core.draw_nodes.add(window);
    return window;
}

}  // namespace quenlow::Interface
