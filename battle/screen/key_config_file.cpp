// The process-wide key configuration, its file (save 910) and the names of keys.
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "battle/screen/key_config.h"
#include "battle/system/battle_texts.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/tagged_convert.h"
#include "olib/tagged_writer.h"
#include "platform/input/key_layout.h"
#include "platform/os/text.h"

namespace quenlow::data::KEYCFG {

namespace {

constexpr int kKeyConfigSave = 910;
// The file holds 26 pairs of small integers; anything much larger is not one.
constexpr uint32_t kKeyFileLimit = 64 * 1024;

key_config_t& global_record() {
    static key_config_t record;
    return record;
}

const wchar_t* key_file_path() {
    return g_save_path_table != nullptr ? GetDataPathW(g_save_path_table, 1, kKeyConfigSave) : nullptr;
}

// An element as an integer: 0 for anything that is not one.
int32_t element_int(const tagged_node_t& node) {
    const unsigned type = node.scalar_type();
    if (type != kTaggedInt && type != kTaggedUint) return 0;
    const tagged_result_t<int64_t> value = tagged_get_int64(node);
    return value.ok ? static_cast<int32_t>(static_cast<uint32_t>(value.value)) : 0;
}

// The pairs of the file, the first of a repeated id kept; empty when unreadable.
std::map<int32_t, uint32_t> read_pairs(const wchar_t* path) {
    std::map<int32_t, uint32_t> pairs;
    if (path == nullptr || !FindDataFileW(path, nullptr, nullptr)) return pairs;
    uint32_t size = 0;
    const local_block_t block = LoadFileToMemory(path, &size, kKeyFileLimit);
    if (block == nullptr) return pairs;
    // The parser checks every length against the bytes read and logs a bad file.
    const auto* begin = static_cast<const uint8_t*>(block.get());
    const uint8_t* cursor = begin;
    tagged_node_t root;
    tagged_parse(root, cursor, begin + size, false);
    const tagged_node_t::array_t* elements = root.array();
    if (elements == nullptr || elements->size() < 2) return pairs;
    for (size_t i = 0; i + 1 < elements->size(); i += 2)
        pairs.emplace(element_int((*elements)[i]), static_cast<uint32_t>(element_int((*elements)[i + 1])));
    return pairs;
}

// The ids of the file in its order, with the binding each one reaches; the two
// copies of 5 both take the value of id 5.
template <typename Visit>
void for_each_file_entry(key_config_t& c, Visit visit) {
    visit(-1, nullptr, 0);
    visit(-2, nullptr, 1);
    visit(1, &c.binding1, -1);
    visit(2, &c.binding2, -1);
    for (int i = 0; i < 12; ++i) visit(key_config_t::kFixedIds[i], &c.fixed[i], -1);
    for (int i = 0; i < 10; ++i) visit(100 + i, &c.shortcuts[i], -1);
}

}  // namespace

void assign_key_config(key_config_t&& record) {
    key_config_t& g = global_record();
    g.binding1 = std::move(record.binding1);
    g.binding2 = std::move(record.binding2);
    for (int i = 0; i < 4; ++i) g.directions1[i] = record.directions1[i];
    for (int i = 0; i < 4; ++i) g.directions2[i] = record.directions2[i];
    for (int i = 0; i < 12; ++i) g.fixed[i] = std::move(record.fixed[i]);
    for (int i = 0; i < 10; ++i) g.shortcuts[i] = std::move(record.shortcuts[i]);
}

bool load_key_config_file(key_config_t& record, const wchar_t* path) {
    const std::map<int32_t, uint32_t> pairs = read_pairs(path);
    record = make_default_key_config();
    for_each_file_entry(record, [&](int32_t id, overlapable_t* binding, int set) {
        const auto value = pairs.find(id);
        if (value == pairs.end()) return;
        if (binding != nullptr)
            binding->set_binding(value->second);
        else
            record.set_directions_word(set, value->second);
    });
    record.clear_overlaps();
    record.build_overlaps();
    return !pairs.empty();
}

bool save_key_config_file(const key_config_t& record, const wchar_t* path) {
    if (path == nullptr) return false;
    tagged_writer_t writer = tagged_writer_t::open_root_array();
    key_config_t& c = const_cast<key_config_t&>(record);
    for_each_file_entry(c, [&](int32_t id, overlapable_t* binding, int set) {
        writer.put_int32(id);
        writer.put_int32(
            static_cast<int32_t>(binding != nullptr ? binding->binding() : c.directions_word(set)));
    });
    const std::vector<uint8_t> bytes = writer.close_scope();
    return WriteBufferSafely(path, bytes.data(), static_cast<uint32_t>(bytes.size()), true) != 0;
}

bool load_key_config() {
    key_config_t loaded;
    const bool read = load_key_config_file(loaded, key_file_path());
    assign_key_config(std::move(loaded));
    return read;
}

bool save_key_config(const key_config_t& record) {
    return save_key_config_file(record, key_file_path());
}

key_config_t& get_key_config() {
    static std::once_flag once;
    std::call_once(once, [] { load_key_config(); });
    return global_record();
}

namespace {

// A key's name as the player's keyboard prints it: a main-block key whose letter under
// the desktop's layout is not a US keyboard's (Z where a US keyboard has Y) is named
// by that letter, where the game's text can hold it; every other key by the texts.
counted_string_t keyboard_key_text(uint8_t key) {
    const std::string printed = platform::input::KeyLetterName(key);
    const char us = platform::input::UsLetterOfScanCode(key);
    const std::string us_name(1, static_cast<char>(std::toupper(static_cast<unsigned char>(us))));
    if (!printed.empty() && us != '\0' && printed != us_name) {
        std::string narrow;
        if (platform::os::WideToMultiByte(platform::os::kCodePageShiftJis,
                                          platform::os::WideFromUtf8(printed), narrow))
            return counted_string_t::from_std_string(narrow);
    }
    return battle::get_bt_text(5, key);
}

}  // namespace

counted_string_t key_config_text(int32_t device, int32_t action) {
    if (action == 0) return {};
    const key_config_t& c = get_key_config();
    if (device == kDeviceKeyboard && action >= 50 && action <= 57) {
        const int i = action - 50;
        return keyboard_key_text(i < 4 ? c.directions1[i] : c.directions2[i - 4]);
    }
    const overlapable_t* binding = c.binding_of(action);
    if (binding == nullptr) return {};
    if (device == kDeviceKeyboard) return keyboard_key_text(binding->key);
    if (device == kDevicePad) return battle::get_bt_text(6, binding->code(kDevicePad) - 1);
    return {};
}

}  // namespace quenlow::data::KEYCFG
