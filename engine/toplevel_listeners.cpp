/*
 * Keeps one shared list of callbacks and calls them in list order for an opening and in reverse
 * for a closing. A notice takes a new stamp and marks each entry with it before the call, while
 * adding or removing raises a change count. The walk reads that count after a call to learn
 * whether its iterators may still be used.
 */
#include "engine/toplevel_listeners.h"

#include <list>
#include <memory>

namespace quenlow::core {

namespace toplevel_listeners_local {

struct listener_entry_t {
    uint32_t id = 0;
    uint32_t stamp = 0;
    // Shared, so that a call survives its entry being removed by the callback.
    std::shared_ptr<toplevel_listener_t> callback;
};

struct listener_list_t {
    std::list<listener_entry_t> entries;
    uint32_t change = 0;
    uint32_t next_id = 0;
    uint32_t stamp = 0;
};

listener_list_t& Listeners() {
    static listener_list_t list;
    return list;
}

}  // namespace toplevel_listeners_local

uint32_t AddToplevelListener(toplevel_listener_t listener) {
    auto& list = toplevel_listeners_local::Listeners();
    if (++list.next_id == 0) list.next_id = 1;
    // The entry starts with the newest stamp, so one added by a callback during notice 5 carries 5
    // and is not called until a later notice.
    list.entries.push_back(
        {list.next_id, list.stamp, std::make_shared<toplevel_listener_t>(std::move(listener))});
    ++list.change;
    return list.next_id;
}

void RemoveToplevelListener(uint32_t id) {
    auto& list = toplevel_listeners_local::Listeners();
    list.entries.remove_if([id](const auto& e) { return e.id == id; });
    ++list.change;
}

void NotifyToplevelListeners(bool began, uint8_t interrupted) {
    auto& list = toplevel_listeners_local::Listeners();
    const uint32_t stamp = ++list.stamp;
    // A change made by a callback restarts the walk; the stamps keep every listener
    // to one call.
    for (bool restart = true; restart;) {
        restart = false;
        const uint32_t change = list.change;
        auto visit = [&](auto first, auto last) {
            for (auto it = first; it != last; ++it) {
                if (it->stamp == stamp) continue;
                it->stamp = stamp;
                std::shared_ptr<toplevel_listener_t> callback = it->callback;
                if (callback && *callback) (*callback)(began, interrupted, 0);
                // Leaving before the iterator moves on matters, because the callback may have
                // erased the entry it stands on.
                if (list.change != change) return true;
            }
            return false;
        };
        restart = began ? visit(list.entries.begin(), list.entries.end())
                        : visit(list.entries.rbegin(), list.entries.rend());
    }
}

}  // namespace quenlow::core
