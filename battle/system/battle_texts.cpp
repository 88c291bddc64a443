/*
 * Loads the btText document into nested maps and turns its wide-character templates into finished
 * lines. A lookup tests needs_load first and runs load_bt_text when it is set; the loader files
 * each entry under its group and id, with pooled keeping one copy of equal texts.
 * get_bt_plain_text takes a template from those maps, widens it and strips its tags, and the
 * message it returns replaces placeholders in its own string until to_narrow converts it back.
 * reset_bt_text empties the groups and raises the flag again.
 */
#include "battle/system/battle_texts.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <unordered_set>
#include <vector>

#include "battle/logic/services.h"
#include "data/bt_text_hooks.h"
#include "data/game_data.h"
#include "olib/critical_section.h"
#include "olib/log_stream.h"
#include "olib/odlDeserialize.h"
#include "olib/tagged_convert.h"
#include "olib/text_convert.h"

namespace quenlow::battle {

namespace {

// An id has a variant list only when its document entry is an array of two or more elements; the
// first element then stands in both maps.
struct bt_text_group_t {
    std::map<int32_t, counted_string_t> texts;
    std::map<int32_t, std::vector<counted_string_t>> variants;
};

struct bt_text_table_t {
    std::map<int32_t, bt_text_group_t> groups;
    // Every loaded text once; the maps share its blocks.
    std::unordered_set<counted_string_t> pool;
    std::atomic<bool> needs_load{true};
    critical_section_t lock;
};

// Built on the first call, so code that runs during static initialisation can already use it.
bt_text_table_t& table() {
    static bt_text_table_t t;
    return t;
}

// Lookups return references, so a miss needs an object that outlives the call.
const counted_string_t& empty_text() {
    static const counted_string_t empty;
    return empty;
}

const counted_string_t& pooled(const counted_string_t& text) {
    // insert yields the element already present when an equal text was pooled before. References
    // to set elements survive rehashing, so later inserts do not disturb the result.
    return *table().pool.insert(text).first;
}

// The line number is a fixed label handed in by the caller, not the position of the call in the
// source.
void warn(int line, const std::string& message) {
    critical_section_guard_t guard(&logstreambuf_lock());
    get_logstream() << "battle\\btText(" << line << "): warning: " << message << log_endl;
}

// A key's number as atoi reads it (leading blanks, a sign, digits), held inside the
// 32-bit range so that a long key cannot overflow.
int32_t key_number(std::string_view key) {
    // strtoll needs a terminating NUL, which a string_view does not promise. A key without leading
    // digits reads as 0, and "99999999999" becomes 2147483647.
    const std::string text(key);
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

counted_string_t element_text(const tagged_node_t& node) {
    // A null element becomes an empty text instead of being skipped, so the elements after it keep
    // their index.
    if (node.scalar_type() == kTaggedNull) return {};
    return tagged_to_string(node).value;
}

void load_entry(bt_text_group_t& group, const tagged_object_t::member_t& member) {
    const int32_t id = key_number(member.key.text());
    const tagged_node_t& value = member.value;
    if (const tagged_node_t::array_t* elements = value.array()) {
        if (elements->empty()) return;
        // For ["a","b","c"] the text is "a" and the variants are all three, so index 2 gives "c"
        // and the count is 3. A one-element array stops after this step and counts as a plain
        // text.
        group.texts[id] = pooled(element_text((*elements)[0]));
        if (elements->size() < 2) return;
        std::vector<counted_string_t>& variants = group.variants[id];
        // Keys such as "7" and "07" give the same id; clearing makes the later array replace the
        // list rather than extend it.
        variants.clear();
        for (const tagged_node_t& element : *elements) variants.push_back(pooled(element_text(element)));
    } else if (value.is_string()) {
        group.texts[id] = pooled(tagged_to_string(value).value);
    } else {
        warn(114, "btText unknown value type. " + std::string(member.key.text()));
    }
}

// Indexed by placeholder kind, so the order is fixed and the length must match the bound checked
// in fill.
constexpr const wchar_t* kPlaceholders[8] = {L"<unit>", L"<skill>", L"<item>", L"<item2>",
                                             L"<trap>", L"<num>",   L"<str>",  L"<col>"};

std::wstring wide(const char* text) {
    return text != nullptr ? ToWide(text, -1, CP_THREAD_ACP) : std::wstring();
}

int format_wide(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) {
    const int written = std::vswprintf(buffer, size, format, args);
    // Unlike vsnprintf, vswprintf reports text that does not fit as a negative value, not as the
    // length needed. The last character is then set to NUL so that callers can read the buffer as
    // a string.
    if (written < 0) buffer[size - 1] = L'\0';
    return written;
}

}  // namespace

// ---- the document ------------------------------------------------------------------------------

void load_bt_text() {
    bt_text_table_t& t = table();
    critical_section_guard_t guard(&t.lock);
    // The flag is tested again under the lock, so a caller that waited here does not load twice.
    // It drops before the document is read: a failed load is not retried on every lookup, only
    // after a reset.
    if (!t.needs_load.exchange(false)) return;
    const data_document_t document = LoadDataDocument({"btText", 0, false});
    if (document.block == nullptr) {
        warn(125, "btText load error.");
        return;
    }
    const tagged_object_t* root = document.root.object();
    if (root == nullptr) {
        warn(122, "btText unknown root type.");
        return;
    }
    for (const tagged_object_t::member_t& member : *root) {
        const tagged_object_t* entries = member.value.object();
        if (entries == nullptr) {
            warn(118, "btText unknown group type.");
            // One malformed group is skipped and the rest still load.
            continue;
        }
        bt_text_group_t& group = t.groups[key_number(member.key.text())];
        for (const tagged_object_t::member_t& entry : *entries) load_entry(group, entry);
    }
}

const counted_string_t& get_bt_text(int32_t group, int32_t id) {
    return get_bt_text_variant(group, id, 0);
}

const counted_string_t& get_bt_text_variant(int32_t group, int32_t id, int32_t index) {
    bt_text_table_t& t = table();
    if (t.needs_load.load()) load_bt_text();
    const auto g = t.groups.find(group);
    if (g == t.groups.end()) return empty_text();
    // Index 0 reads the text map because an entry with a single text has no variant list.
    if (index == 0) {
        const auto text = g->second.texts.find(id);
        return text != g->second.texts.end() ? text->second : empty_text();
    }
    const auto variants = g->second.variants.find(id);
    if (index < 0 || variants == g->second.variants.end() ||
        static_cast<size_t>(index) >= variants->second.size())
        return empty_text();
    return variants->second[static_cast<size_t>(index)];
}

int32_t get_bt_text_variant_count(int32_t group, int32_t id) {
    bt_text_table_t& t = table();
    if (t.needs_load.load()) load_bt_text();
    const auto g = t.groups.find(group);
    if (g == t.groups.end()) return 0;
    // The list is checked first, since an entry with variants also has a text and would otherwise
    // count as 1.
    if (const auto variants = g->second.variants.find(id); variants != g->second.variants.end())
        return static_cast<int32_t>(variants->second.size());
    return g->second.texts.count(id) != 0 ? 1 : 0;
}

void reset_bt_text() {
    bt_text_table_t& t = table();
    critical_section_guard_t guard(&t.lock);
    // The pool keeps its texts; only the groups that lookups search are emptied.
    t.groups.clear();
    t.needs_load = true;
}

void install_battle_texts() {
    bt_text_hooks::get_text = [](int32_t group, int32_t id) { return get_bt_text(group, id); };
    bt_text_hooks::get_text_variant = [](int32_t group, int32_t id, int32_t index) {
        return get_bt_text_variant(group, id, index);
    };
    logic::logic_services().plain_text = [](int32_t id, int32_t line) -> std::unique_ptr<bt_message_t> {
        return std::make_unique<bt_text_message_t>(get_bt_plain_text(id, line));
    };
    // Assigning the hooks again is harmless, but a second push would run the reset twice, so it
    // happens once per process.
    static bool reset_installed = false;
    if (!reset_installed) {
        reset_installed = true;
        data::game_data_hooks::clear_game_caches.push_back(reset_bt_text);
    }
}

// ---- the builder -------------------------------------------------------------------------------

bt_text_message_t& bt_text_message_t::fill(int32_t kind, const wchar_t* text, const wchar_t* colour) {
    if (kind < 0 || kind >= 8) return *this;
    std::wstring replacement = text != nullptr ? text : L"";
    if (colour != nullptr) {
        auto buffer = std::make_unique<wchar_t[]>(4096);
        format_wide4096(buffer.get(), L"%ls%ls[]", colour, replacement.c_str());
        replacement = buffer.get();
    }
    const wchar_t* placeholder = kPlaceholders[kind];
    // The counter moves on each call of kind 2, even when the template lacks the placeholder. Kind
    // 3 names "<item2>" directly and leaves the counter alone.
    if (kind == 2) placeholder = item_count_++ == 0 ? L"<item>" : L"<item2>";
    const std::wstring_view key(placeholder);
    // The search resumes behind the inserted text, so a replacement that contains the placeholder
    // itself cannot loop forever.
    for (size_t at = text_.find(key); at != std::wstring::npos; at = text_.find(key, at + replacement.size()))
        text_.replace(at, key.size(), replacement);
    return *this;
}

bt_message_t& bt_text_message_t::fill(int32_t kind, const char* text, const char* colour) {
    const std::wstring wide_colour = wide(colour);
    // The converted text is a temporary that lives until the wide overload returns, which is long
    // enough because that overload copies it.
    return fill(kind, text != nullptr ? wide(text).c_str() : nullptr,
                colour != nullptr ? wide_colour.c_str() : nullptr);
}

bt_message_t& bt_text_message_t::fill_text(int32_t kind, const counted_string_t& text, const char* colour) {
    return fill(kind, text.c_str(), colour);
}

bt_text_message_t& bt_text_message_t::fill_number(int32_t n) {
    // The longest value, -2147483648, takes 11 characters and the NUL.
    wchar_t buffer[64];
    format_wide64(buffer, L"%d", n);
    return fill(5, buffer, nullptr);
}

counted_string_t bt_text_message_t::to_narrow() const {
    return counted_string_t::from_std_string(ToMultiByte(text_, CP_THREAD_ACP));
}

bt_text_message_t get_bt_plain_text(int32_t id, int32_t index) {
    static const std::wregex kWideTag(L"<w([^>]+)>", std::regex::ECMAScript);
    static const std::wregex kShortTag(L"<[dswi][^>]?>", std::regex::ECMAScript);
    const counted_string_t& source = get_bt_text_variant(2, id, index);
    std::wstring text = ToWide(source.c_str(), source.length(), CP_THREAD_ACP);
    // This must run before the short tags go: "<wx>" becomes "x" here, but the second pattern
    // would delete it whole. Placeholders such as "<item>" and "<str>" survive both, having more
    // than one character after the first letter.
    text = std::regex_replace(text, kWideTag, L"$1");
    text = std::regex_replace(text, kShortTag, L"");
    return bt_text_message_t(std::move(text));
}

int format_wide4096(wchar_t* buffer, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = format_wide(buffer, 4096, format, args);
    va_end(args);
    return written;
}

int format_wide64(wchar_t* buffer, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = format_wide(buffer, 64, format, args);
    va_end(args);
    return written;
}

}  // namespace quenlow::battle
