/*
 * Moves items between the belongings, the storage and the delivery box, and swaps a carried item
 * with one on the floor. Each storage plugin fixes which list is shown and which one receives; its
 * rows carry that pair, and deciding a row has the io interface test the move and then perform it.
 * A result of -1 stands for refusal throughout and selects the refusal sound.
 */
#include "camp/menus/storage_menus.h"

#include "camp/core/texts.h"
#include "camp/menus/shop_menus.h"
#include "camp/places/places.h"
#include "data/camp_io.h"
#include "graphics/di_application.h"
#include "olib/checked_format.h"
#include "olib/log.h"

namespace quenlow::camp {

namespace storage_menus_local {

constexpr uint32_t kKeyLeftCtrl = 0x1D, kKeyRightCtrl = 0x9D;
constexpr int32_t kFormatIntoStorage = 188, kFormatIntoBelongings = 187;

}  // namespace storage_menus_local

// Without a current input object no key counts as held, so a move falls back to a single unit.
bool ctrl_held() {
    const DIApplication* input = DIApplication::current;
    return input && (input->IsKeyDown(storage_menus_local::kKeyLeftCtrl) ||
                     input->IsKeyDown(storage_menus_local::kKeyRightCtrl));
}

int32_t moving_row_t::act(itemlike_menu_t&, menu2::CMenu2Item*, inputter::state_t&, bool) const {
    io_t* io = system ? system->io_raw : nullptr;
    // The test comes first, so a move it refuses never reaches move_item; a move that fails there
    // still ends in -1 and the same sound.
    if (!io || !io->can_move_item(*target, *held.list, held.index)) {
        play_sound("se003");
        return -1;
    }
    const int32_t result = io->move_item(*target, *held.list, held.index, ctrl_held());
    play_sound(result != -1 ? "se001" : "se003");
    return result;
}

void storage_plugin_t::window_position(point_t& out) {
    out = {trade_window_x(window_width()), 133};
}

void storage_plugin_t::title(std::string& out) {
    out.clear();
    const std::string format = camp_text(format_id);
    const std::string command = camp_text(command_id);
    if (format.empty()) return;
    // The signature asks for one string and two integers in that order, so a text with other
    // placeholders is logged instead of being formatted with mismatched arguments.
    if (!checked_format(out, format.c_str(), "sdd", command.c_str(), static_cast<int>(target->size()),
                        static_cast<int>(target->capacity())))
        WriteLogLine("camp: text %d does not fit \"sdd\"; shown empty", format_id);
}

entrust_menu_t::plugin_t::plugin_t(system_t* camp)
    : storage_plugin_t(camp, data::items_list(), data::strage_list(), storage_menus_local::kFormatIntoStorage,
                       kCommandEntrust, 3) {}

withdraw_menu_t::plugin_t::plugin_t(system_t* camp)
    : storage_plugin_t(camp, data::strage_list(), data::items_list(),
                       storage_menus_local::kFormatIntoBelongings, kCommandWithdraw, 1) {}

// Shares its title format with the withdraw list, because both fill the belongings.
delivery_menu_t::plugin_t::plugin_t(system_t* camp)
    : storage_plugin_t(camp, data::delivery_list(), data::items_list(),
                       storage_menus_local::kFormatIntoBelongings, kCommandDelivery, 1) {}

bool swap_menu_t::data_t::is_enabled() const {
    io_t* io = system ? system->io_raw : nullptr;
    return io && io->can_swap_item(held.index);
}

int32_t swap_menu_t::data_t::act(itemlike_menu_t&, menu2::CMenu2Item*, inputter::state_t&, bool) const {
    io_t* io = system ? system->io_raw : nullptr;
    uint8_t play = 1;
    // play is tested only after the call; if io or the floor item is missing, it is still 1 and
    // the refusal is heard.
    const int32_t result = io && floor_item ? io->swap_item(*floor_item, play, held.index) : -1;
    if (play) play_sound(result != -1 ? "se001" : "se003");
    return result;
}

}  // namespace quenlow::camp
