/*
 * Turns a dungeon command or a script's kind number into a place and hands it to `start` with the
 * data it will work on. The dungeon passes that data in; for a script `script_camp_io` picks it. A
 * number that matches no place returns before `start`, so a camp already running is left alone.
 */
#include "camp/places/camp_start.h"

#include "battle/screen/io/dungeon_io.h"
#include "camp/places/places.h"
#include "data/io.h"
#include "engine/process_body.h"

namespace quenlow::camp {

std::shared_ptr<core::core_t> open_from_dungeon(std::shared_ptr<io_t> io, int32_t command,
                                                int32_t parameter) {
    std::shared_ptr<facilitator_t> place;
    if (command == kDungeonCampMenu)
        place = std::make_shared<camp_t>(1);
    else if (command == kDungeonShortcut)
        place = std::make_shared<shortcut_t>(parameter);
    if (!place) {
        play_sound("se003");
        return nullptr;
    }
    start(std::move(io), std::move(place));
    const auto& body = camp_process().body;
    return body ? body->core : nullptr;
}

std::shared_ptr<io_t> script_camp_io() {
    if (auto dungeon = battle::make_dungeon_io()) return dungeon;
    return std::make_shared<data::io_t>();
}

bool open_from_script(int32_t kind, const std::vector<int32_t>& ids) {
    std::shared_ptr<facilitator_t> place;
    switch (kind) {
        case 1:
            // Parameter 0 makes the camp write "Result" when it is destroyed; the 1 passed for the
            // dungeon's menu leaves that variable untouched.
            place = std::make_shared<camp_t>(0);
            break;
        case 2:
            place = std::make_shared<shop_t>(0, ids);
            break;
        case 3:
            place = std::make_shared<refinery_t>();
            break;
        case 4:
            place = std::make_shared<storage_t>();
            break;
        case 5:
            place = std::make_shared<delivery_t>();
            break;
        case 6:
            // Mode 2 looks group ids up in `btExchange` instead of `btShop`.
            place = std::make_shared<shop_t>(2, ids);
            break;
        case 7:
            place = std::make_shared<barn_t>();
            break;
        default:
            return false;
    }
    return start(script_camp_io(), std::move(place)) != 0;
}

}  // namespace quenlow::camp
