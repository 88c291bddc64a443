/*
 * Lets the player choose among links shown by the scene's layers, with the mouse or the keys. The
 * script adds links with SetLink, then StartLinks takes one hold on the script and turns input on.
 * LinkWindowMessage turns messages into a hover or a decision, and DecideLink puts the answer in
 * the variable "Code" and records it. Links with the same code form a group and animate together.
 * The list, the hovered index and the follow-on animations are shared through Links(), the hold
 * count and active flag through SceneState(). During a replay StartLinks takes the recorded answer
 * and shows nothing.
 */
#include "scenario/scene_links.h"

#include <cmath>
#include <lua.hpp>
#include <map>
#include <string>
#include <vector>

#include "engine/script/game_variables.h"
#include "engine/script/script_name.h"
#include "graphics/d3d_plane.h"
#include "graphics/shell_services.h"
#include "graphics/sprite.h"
#include "menu/menu2.h"
#include "menu/settings.h"
#include "olib/log.h"
#include "platform/window/messages.h"
#include "scenario/choice_menu.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/layer_actions.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_state.h"
#include "scenario/save_resume.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/script_window.h"

namespace quenlow::scenario {

scene_links_t& Links() {
    static scene_links_t links;
    return links;
}

namespace scene_links_local {

namespace pw = platform::window;

constexpr uintptr_t kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20, kVkLeft = 0x25, kVkUp = 0x26,
                    kVkRight = 0x27, kVkDown = 0x28;
constexpr int32_t kCursorNormal = 1, kCursorHand = 2;

// Looks the sprite up by the link's name on each use; null when no layer sprite has that name or
// it holds no sprite. Callers then try the picture layer of the same name.
ISprite* SpriteOf(const scene_link_t& link) {
    CSprite* s = FindLayerSprite(link.name.c_str());
    return s && s->sprite ? s->sprite.get() : nullptr;
}

const std::string* Animation(const scene_link_t& link, int32_t state) {
    const auto it = link.animations.find(state);
    return it == link.animations.end() ? nullptr : &it->second;
}

// End callback that PlayGroup sets on a sprite: it starts the animation noted in `follow`, once.
// It returns 0 when it started one and 1 when nothing was noted.
int FollowOn(ISprite* sprite, double, uintptr_t) {
    auto& follow = Links().follow;
    const auto it = follow.find(sprite);
    sprite->end_callback = nullptr;
    if (it == follow.end()) return 1;
    // Copied, not referenced, because the erase below destroys the stored string before
    // SetAnimation uses it.
    const std::string next = it->second;
    follow.erase(it);
    sprite->SetAnimation(next.c_str(), 25, 0.0);
    return 0;
}

// A pressed animation has run: the script may go on.
int PressEnded(ISprite* sprite, double, uintptr_t) {
    sprite->end_callback = nullptr;
    scene_state_t& s = SceneState();
    // Gives back the hold that DecideLink took for this sprite; the test keeps the count from
    // going below zero.
    if (s.script_hold_count > 0) --s.script_hold_count;
    Links().hover = -1;
    return 1;
}

// Takes off only the FollowOn callbacks. PressEnded must stay, as it gives back a hold on the
// script. Sprites are found through the link list, so this has to run before the list is emptied.
void RemoveHooks() {
    scene_links_t& l = Links();
    for (const scene_link_t& link : l.links)
        if (ISprite* sprite = SpriteOf(link); sprite && sprite->end_callback == &FollowOn) {
            sprite->end_callback = nullptr;
            l.follow.erase(sprite);
        }
}

// Every link of the group of link `index` plays `first` then `then` (or `then` at
// once); a link without a sprite shakes its picture layer.
void PlayGroup(int32_t index, int32_t first, int32_t then, float shake) {
    scene_links_t& l = Links();
    if (index < 0 || index >= static_cast<int32_t>(l.links.size())) return;
    // The code, not the index, picks who plays: with codes 5, 5, 7 and index 0, the first two
    // links animate.
    const int32_t code = l.links[static_cast<size_t>(index)].code;
    for (const scene_link_t& link : l.links) {
        if (link.code != code) continue;
        if (ISprite* sprite = SpriteOf(link)) {
            const std::string* a = Animation(link, first);
            const std::string* b = Animation(link, then);
            if (a) {
                sprite->SetAnimation(a->c_str(), 9, 0.0);
                if (b) {
                    // The follow-on is noted under the sprite's pointer, which is how FollowOn
                    // finds it when `first` ends.
                    l.follow[sprite] = *b;
                    sprite->end_callback = &FollowOn;
                }
            } else if (b) {
                sprite->SetAnimation(b->c_str(), 25, 0.0);
            }
        } else if (CLayer* plane = FindLayerPlane(link.name.c_str())) {
            plane->shake_x = plane->shake_y = shake;
        }
    }
}

// The point of a link: its sprite's position, or its picture layer's centre.
bool PointOf(const scene_link_t& link, int32_t& x, int32_t& y) {
    if (ISprite* sprite = SpriteOf(link)) {
        x = static_cast<int32_t>(sprite->x);
        y = static_cast<int32_t>(sprite->y);
        return true;
    }
    if (CLayer* plane = FindLayerPlane(link.name.c_str())) {
        x = static_cast<int32_t>(plane->position.x);
        y = static_cast<int32_t>(plane->position.y);
        return true;
    }
    return false;
}

// The layers named "_…": the one of the hovered link's sprite goes clear at once, the
// others show and fade out after two seconds.
void UpdateTipLayers(const std::string& hovered) {
    // A link named "door" has the tip layer "_door", compared without regard to case. With nothing
    // hovered the tip stays empty and all the "_" layers take the show-and-fade path.
    const std::string tip = hovered.empty() ? std::string() : "_" + hovered;
    for (const auto& layer : SceneLayers()) {
        if (layer->removed || layer->name.empty() || layer->name[0] != '_' || !layer->plane) continue;
        CLayer* plane = layer->plane;
        if (!tip.empty() && script::equal_ignoring_case(layer->name, tip)) {
            plane->SetAlpha(0);
            continue;
        }
        plane->SetAlpha(255);
        action_program_t program;
        // An empty action of 2 seconds serves as the wait, then a fade of 1 second follows.
        // HoverLinkAt comes here on each call, so a mouse move within the same link also puts the
        // layers back to full alpha and attaches a new program.
        program.emplace_back(kActionNone, 0.0f, 0.0f, 2.0, 0);
        program.emplace_back(kActionFade, 0.0f, 0.0f, 1.0, 0);
        program.back().first = 0;
        AttachPlaneActions(plane, program, 0);
    }
}

bool FastForwarding() {
    return save_resume().fast_forwarding;
}

// Ends the input phase but leaves the link list and the script's hold count alone; those are up to
// the caller.
void ResetState() {
    scene_links_t& l = Links();
    l.cancel_name.clear();
    l.cancel_allowed = false;
    l.hover = -1;
    SceneState().links_active = 0;
}

void SetCursorKind(int32_t kind) {
    if (app::shell_services) app::shell_services->SetCursorKind(kind);
}

// The arrow keys go to the link that lies best in their direction.
void StepByKey(uintptr_t key) {
    scene_links_t& l = Links();
    int32_t fx = 0x80000000, fy = 0x80000000;
    if (!(l.hover >= 1 && PointOf(l.links[static_cast<size_t>(l.hover)], fx, fy)) && app::shell_services) {
        float cx = 0, cy = 0;
        bool inside = false;
        app::shell_services->GetClientCursor(&cx, &cy, &inside);
        fx = static_cast<int32_t>(cx);
        fy = static_cast<int32_t>(cy);
    }
    // Two candidates are kept: `best` lies in the key's direction, `nearest` is the closest link
    // whatever its direction.
    int32_t best = -1, nearest = -1;
    double best_score = 0.0, nearest_d = 0.0;
    for (int32_t i = 0; i < static_cast<int32_t>(l.links.size()); ++i) {
        int32_t x = 0, y = 0;
        if (i == l.hover || !PointOf(l.links[static_cast<size_t>(i)], x, y)) continue;
        const double dx = x - static_cast<double>(fx), dy = y - static_cast<double>(fy);
        const double d2 = dx * dx + dy * dy;
        if (nearest < 0 || d2 < nearest_d) {
            nearest = i;
            nearest_d = d2;
        }
        const bool horizontal = key == kVkLeft || key == kVkRight;
        const double along = horizontal ? dx : dy;
        const bool ahead = (key == kVkLeft || key == kVkUp) ? along < 0 : along > 0;
        if (!ahead || d2 == 0.0) continue;
        // `p` is the cosine of the angle between the key's direction and the link, so the score is
        // the squared sideways distance plus a hundredth of the squared distance. For the right
        // key, a link 100 to the right scores 0.01 * 10000 = 100, while one 50 right and 50 down
        // scores 0.51 * 5000 = 2550. The straight one wins although it is farther away.
        const double p = along / std::sqrt(d2);
        const double score = (1.01 - p * p) * d2;
        if (best < 0 || score < best_score) {
            best = i;
            best_score = score;
        }
    }
    // The closest link is a fallback only while nothing is hovered. With a link hovered and none
    // ahead, `best` stays -1 and the key does nothing.
    if (best < 0 && l.hover < 0) best = nearest;
    int32_t x = 0, y = 0;
    if (best < 0 || !PointOf(l.links[static_cast<size_t>(best)], x, y)) return;
    MovePointerTo(x, y);
    // The hover is set here for the target point, since LinkWindowMessage ignores mouse moves
    // while the pointer glides.
    HoverLinkAt(x, y);
    SetCursorKind(kCursorHand);
}

int SetLinkFunction(lua_State* state) {
    // lua_isnumber also accepts a string that reads as a number. lua_error does not return, so
    // nothing after it runs.
    if (!lua_isstring(state, 1) || !lua_isnumber(state, 2)) {
        lua_pushstring(state, "error in function '_setlink'.");
        return lua_error(state);
    }
    const char* animations[5] = {};
    // Missing arguments come back as null, which makes the animations optional. The pointers
    // belong to Lua and are good only while the values are on its stack; SetLink copies the text.
    for (int i = 0; i < 5; ++i) animations[i] = lua_tostring(state, 3 + i);
    SetLink(lua_tostring(state, 1), static_cast<int32_t>(lua_tointeger(state, 2)), animations);
    return 0;
}

int StartLinkFunction(lua_State* state) {
    if (!lua_isboolean(state, 1)) {
        lua_pushstring(state, "error in function '_startlink'.");
        return lua_error(state);
    }
    // Both names may be left out; StartLinks takes null for either.
    StartLinks(lua_toboolean(state, 1) != 0, lua_tostring(state, 2), lua_tostring(state, 3));
    return 0;
}

int ClearLinkFunction(lua_State*) {
    ClearLinks();
    return 0;
}

// _haslink(name): a link of that name (case ignored), or with no name any link.
int HasLinkFunction(lua_State* state) {
    // Without an argument this is null, and the loop then stops at the first link there is.
    const char* name = lua_tostring(state, 1);
    bool found = false;
    for (const scene_link_t& link : Links().links)
        if (!name || !*name || script::equal_ignoring_case(link.name, name)) {
            found = true;
            break;
        }
    lua_pushboolean(state, found ? 1 : 0);
    return 1;
}

}  // namespace scene_links_local

using namespace scene_links_local;

void SetLink(const char* name, int32_t code, const char* const animations[5]) {
    // A skip ahead ends where links appear, as the player has to answer them.
    if (FastForward().active && FastForward().skip_ahead) FastForward().stop = true;
    if (!name) return;
    CSprite* s = FindLayerSprite(name);
    if (!s || !s->sprite) return;
    scene_link_t link{name, code, {}};
    // The index is the state: 0 at rest, 1 hovered, 2 pressed, 3 on entering, 4 on leaving.
    // Reading stops at the first null or empty name, so with the third one missing only states 0
    // and 1 are kept, even if later ones are given.
    for (int32_t i = 0; i < 5 && animations[i] && *animations[i]; ++i) link.animations[i] = animations[i];
    // Input goes off while the list is being built, so StartLinks has to come after the last
    // SetLink.
    SceneState().links_active = 0;
    Links().cancel_allowed = false;
    const std::string* normal = Animation(link, 0);
    s->sprite->SetAnimation(normal ? normal->c_str() : "", 25, 0.0);
    Links().links.push_back(std::move(link));
}

void StartLinks(bool cancel_allowed, const char* cursor_name, const char* cancel_name) {
    scene_links_t& l = Links();
    scene_state_t& s = SceneState();
    RenewThumbnailRequest();
    fast_forward_t& f = FastForward();
    if (f.active && f.skip_ahead) f.stop = true;
    if (f.active && !f.skip_ahead) {
        // A replay takes the answer the player gave; nothing is shown.
        int32_t index = 0;
        if (const auto answer = NextReplayedAnswer()) {
            index = answer->first;
            SetNamedVar("Code", answer->second);
        } else {
            WriteLogLine("Script Loading Error. startlink");
        }
        // A replayed cancel (index below 0, cancel allowed) keeps the list; other answers empty
        // it. With no recorded answer the index stays 0, so the list is emptied and "Code" keeps
        // its value. No hold was taken on this path, so none is given back.
        if (!(cancel_allowed && index < 0)) ClearLinks();
        ResetState();
        return;
    }
    HideMessageWindow(true);
    ShowWaitMark(false);
    SetPageFullyTyped(false);
    // This hold keeps the script waiting for the answer. DecideLink gives it back for a chosen
    // link, LinkWindowMessage for a cancel.
    ++s.script_hold_count;
    if (menu2::settings::cursor_auto_move && cursor_name && *cursor_name) {
        if (CSprite* target = FindLayerSprite(cursor_name); target && target->sprite) {
            // A sprite on its way goes to where its first move ends.
            float x = target->sprite->x, y = target->sprite->y;
            for (const LayerAction& a : target->program) {
                if (a.code == kActionMoveTo) {
                    x = a.first_float(), y = a.second_float();
                    break;
                }
                // A relative move is added to the sprite's present position: at x 100 with a move
                // by 50, the pointer goes to 150.
                if (a.code == kActionMoveBy) {
                    x += a.first_float(), y += a.second_float();
                    break;
                }
            }
            MovePointerTo(static_cast<int32_t>(x), static_cast<int32_t>(y));
        }
    }
    // No link counts as hovered yet, so the first one the pointer meets plays its entering
    // animation.
    l.hover = -1;
    s.links_active = 1;
    l.cancel_allowed = cancel_allowed;
    l.cancel_name = cancel_name ? cancel_name : "";
}

void ClearLinks() {
    // Must come before the list is emptied, because the hooks are found through the links.
    RemoveHooks();
    Links().links.clear();
    Links().follow.clear();
}

// Ends the choice with link `index`, or cancels it when the index is negative. On a cancel the
// starting hold is left for the caller to give back.
void DecideLink(int32_t index) {
    scene_links_t& l = Links();
    scene_state_t& s = SceneState();
    bool as_cancel = false;
    if (index < 0) {
        if (!l.cancel_allowed) return;
        if (l.hover >= 0) PlayGroup(l.hover, 4, 0, 0.5f);
        int32_t named = -1;
        // The compare is exact, and the last link of that name wins.
        for (int32_t i = 0; !l.cancel_name.empty() && i < static_cast<int32_t>(l.links.size()); ++i)
            if (l.links[static_cast<size_t>(i)].name == l.cancel_name) named = i;
        if (named < 0) {
            ClearLinks();
            ResetState();
            PlayWindowSound("se002");
            // With no link standing for the cancel, "Code" gets the negative index itself, so -1
            // is both result and code in the record.
            SetNamedVar("Code", index);
            if (!FastForwarding()) RecordChoiceAnswer(index, index);
            return;
        }
        index = named;
        // The named link is now decided as if pressed, but the flag stops the release below, since
        // the caller releases the hold for a cancel.
        as_cancel = true;
    }
    if (index >= static_cast<int32_t>(l.links.size())) return;
    // Follow-on callbacks go first: `follow` is emptied below, and a sprite without a pressed
    // animation would otherwise keep its callback.
    RemoveHooks();
    const int32_t code = l.links[static_cast<size_t>(index)].code;
    for (const scene_link_t& link : l.links) {
        if (link.code != code) continue;
        if (ISprite* sprite = SpriteOf(link)) {
            if (const std::string* pressed = Animation(link, 2)) {
                sprite->SetAnimation(pressed->c_str(), 9, 0.0);
                sprite->end_callback = &PressEnded;
                // One hold for each pressed animation, given back by PressEnded. With the starting
                // hold and two such sprites the count is 3, drops to 2 below, and reaches 0 when
                // both animations have ended.
                ++s.script_hold_count;
            }
        } else if (CLayer* plane = FindLayerPlane(link.name.c_str())) {
            plane->shake_x = plane->shake_y = 0.5f;
        }
    }
    SetNamedVar("Code", code);
    l.links.clear();
    l.follow.clear();
    ResetState();
    if (!as_cancel && s.script_hold_count > 0) --s.script_hold_count;
    PlayWindowSound("se001");
    // Stores the position in the list and the code as it reads back from the variable. Nothing is
    // recorded while fast-forwarding.
    if (!FastForwarding()) RecordChoiceAnswer(index, GetNamedVarInt("Code"));
}

int32_t HoverLinkAt(int32_t x, int32_t y) {
    scene_links_t& l = Links();
    int32_t found = -1;
    double found_d = 0.0;
    for (int32_t i = 0; i < static_cast<int32_t>(l.links.size()); ++i) {
        const scene_link_t& link = l.links[static_cast<size_t>(i)];
        if (ISprite* sprite = SpriteOf(link)) {
            d3d::Rect r{};
            sprite->GetBoundingRect(&r);
            // The right and bottom edges are outside, so rectangles that touch do not share a
            // pixel. Where sprites overlap, the one whose position is closest to the point wins.
            if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
            const double dx = sprite->x - x, dy = sprite->y - y;
            const double d = dx * dx + dy * dy;
            if (found < 0 || d < found_d) {
                found = i;
                found_d = d;
            }
        } else if (CLayer* plane = FindLayerPlane(link.name.c_str())) {
            // Half the size as drawn, measured from the centre: a surface 400 wide at scale 0.5
            // reaches 100 to each side.
            const float hw = static_cast<float>(plane->surface_width) * plane->scale.x / 2;
            const float hh = static_cast<float>(plane->surface_height) * plane->scale.y / 2;
            if (std::fabs(x - plane->position.x) <= hw && std::fabs(y - plane->position.y) <= hh) found = i;
        }
    }
    const int32_t old = l.hover;
    // Moving between two links of one code changes the hovered index but restarts no animation, as
    // the group is already in its hovered state.
    const bool same_group =
        old >= 0 && found >= 0 &&
        l.links[static_cast<size_t>(old)].code == l.links[static_cast<size_t>(found)].code;
    if (!same_group) {
        if (old >= 0) PlayGroup(old, 4, 0, 0.5f);
        // The entering animation (3) runs into the hovered one (1); on leaving, 4 runs into 0 in
        // the same way.
        if (found >= 0) PlayGroup(found, 3, 1, 3.0f);
    }
    SetCursorKind(found >= 0 ? kCursorHand : kCursorNormal);
    l.hover = found;
    UpdateTipLayers(found >= 0 ? l.links[static_cast<size_t>(found)].name : std::string());
    return found;
}

// Returns 0 when the message is used up and 1 to pass it on. Everything passes while no links are
// active or the backlog is open.
int LinkWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    scene_links_t& l = Links();
    scene_state_t& s = SceneState();
    if (!s.links_active || GetBacklog().IsOpen()) return 1;
    // The casts to 16 bits keep the sign: a low word of 0xFFFF means x = -1, just left of the
    // window, not 65535.
    const auto x = static_cast<int16_t>(lparam & 0xFFFF), y = static_cast<int16_t>((lparam >> 16) & 0xFFFF);
    switch (message) {
        case pw::kWmMouseMove:
            if (!PointerGliding()) HoverLinkAt(x, y);
            return 0;
        case pw::kWmLButtonDown:
            // While input is locked, the click is still used up, so it does not reach anything
            // else.
            if (s.input_locked) return 0;
            if (l.hover >= 0 && l.hover < static_cast<int32_t>(l.links.size())) DecideLink(l.hover);
            return 0;
        case pw::kWmRButtonDown:
            if (s.input_locked || !l.cancel_allowed) return 0;
            DecideLink(-1);
            // Gives back the hold taken by StartLinks, which DecideLink leaves in place for a
            // cancel. Holds for pressed animations remain until those end.
            if (s.script_hold_count > 0) --s.script_hold_count;
            return 0;
        case pw::kWmKeyDown:
            if (s.input_locked) return 0;
            switch (wparam) {
                case kVkReturn:
                    if (l.hover >= 0 && l.hover < static_cast<int32_t>(l.links.size())) DecideLink(l.hover);
                    return 0;
                case kVkEscape:
                case kVkSpace:
                    if (!l.cancel_allowed) return 0;
                    DecideLink(-1);
                    // The same release as for the right button.
                    if (s.script_hold_count > 0) --s.script_hold_count;
                    return 0;
                case kVkLeft:
                case kVkUp:
                case kVkRight:
                case kVkDown:
                    StepByKey(wparam);
                    return 0;
                default:
                    return 1;
            }
        default:
            return 1;
    }
}

const luaL_Reg* LinkScriptFunctions() {
    // Static, so the returned pointer stays good; the null pair marks the end of the list, as Lua
    // expects.
    static const luaL_Reg functions[] = {{"_setlink", SetLinkFunction},
                                         {"_startlink", StartLinkFunction},
                                         {"_clearlink", ClearLinkFunction},
                                         {"_haslink", HasLinkFunction},
                                         {nullptr, nullptr}};
    return functions;
}

}  // namespace quenlow::scenario
