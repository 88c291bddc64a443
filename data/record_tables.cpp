/*
 * Defines the 28 record tables and the one array that lists them, so that a reset of the whole set
 * is a single loop over base pointers. The explicit instantiations emit the template code that the
 * header's extern template lines keep other sources from generating. The find functions are thin
 * wrappers over a table's own find, and their pointers go stale once that table is reset. btField
 * is ordered by text instead of a number: one pass rewrites its stored names, a comparator orders
 * them, and both walk the bytes with the same double-byte rule.
 */
#include "data/record_tables.h"

#include <array>
#include <cstring>

namespace quenlow {

// Each line must name the same three arguments as its extern template line in the header; a type
// declared there but not instantiated here can fail at link time.
template class fld_t<Interface::actorinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<Interface::singlyinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<Interface::effectinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::unitinf_t, fld_less_i32, info::unitinf_t::recorde_order_t>;
template class fld_t<info::growinf_t, fld_less_i32, fld_detail::no_operate>;
// No comparator here, so code that walks btLevel must not assume that its records ascend by id.
template class fld_t<info::levelinf_t, fld_detail::no_operate, fld_detail::no_operate>;
template class fld_t<info::skillinf_t, fld_less_i32, info::skillinf_t::recorde_order_t>;
template class fld_t<info::masterinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::shopinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::exchangeinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::floorinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::passiveinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::conditioninf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::difficultyinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::mazeinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::captureinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::deviltryinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::removerinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::droppedinf_kaeraz1_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::droppedinf_kaeraz2_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::droppedinf_kaeraz3_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::droppedinf_kodoku_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<info::droppedinf_normal_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<stratum::fieldinf_t, stratum::fieldinf_less, stratum::fieldinf_t::presort_t>;
template class fld_t<stratum::roominf_t, fld_less_u32, fld_detail::no_operate>;
template class fld_t<sound::voiceinf_t, fld_less_u32, fld_detail::no_operate>;
template class fld_t<imageinf_t, fld_less_i32, fld_detail::no_operate>;
template class fld_t<charcodeinf_t, fld_less_i32, fld_detail::no_operate>;

// Constant-initialised, so they exist before any static initialiser may use them.
constinit fld_t<Interface::actorinf_t, fld_less_i32, fld_detail::no_operate> btActor("btActor");
// constinit makes the compiler reject a constructor call that needs run-time work, so this
// guarantee cannot be lost silently. The string also picks the data file, so changing it changes
// what is loaded.
constinit fld_t<Interface::singlyinf_t, fld_less_i32, fld_detail::no_operate> btSingly("btSingly");
constinit fld_t<Interface::effectinf_t, fld_less_i32, fld_detail::no_operate> btEffect("btEffect");
constinit fld_t<info::unitinf_t, fld_less_i32, info::unitinf_t::recorde_order_t> btUnit("btUnit");
constinit fld_t<info::growinf_t, fld_less_i32, fld_detail::no_operate> btGrow("btGrow");
constinit fld_t<info::levelinf_t, fld_detail::no_operate, fld_detail::no_operate> btLevel("btLevel");
constinit fld_t<info::skillinf_t, fld_less_i32, info::skillinf_t::recorde_order_t> btSkill("btSkill");
constinit fld_t<info::masterinf_t, fld_less_i32, fld_detail::no_operate> btMaster("btMaster");
constinit fld_t<info::shopinf_t, fld_less_i32, fld_detail::no_operate> btShop("btShop");
constinit fld_t<info::exchangeinf_t, fld_less_i32, fld_detail::no_operate> btExchange("btExchange");
constinit fld_t<info::floorinf_t, fld_less_i32, fld_detail::no_operate> btFloor("btFloor");
constinit fld_t<info::passiveinf_t, fld_less_i32, fld_detail::no_operate> btPassive("btPassive");
constinit fld_t<info::conditioninf_t, fld_less_i32, fld_detail::no_operate> btCondition("btCondition");
constinit fld_t<info::difficultyinf_t, fld_less_i32, fld_detail::no_operate> btDifficulty("btDifficulty");
constinit fld_t<info::mazeinf_t, fld_less_i32, fld_detail::no_operate> btMaze("btMaze");
constinit fld_t<info::captureinf_t, fld_less_i32, fld_detail::no_operate> btCapture("btCapture");
constinit fld_t<info::deviltryinf_t, fld_less_i32, fld_detail::no_operate> btDeviltry("btDeviltry");
constinit fld_t<info::removerinf_t, fld_less_i32, fld_detail::no_operate> btRemover("btRemover");
constinit fld_t<info::droppedinf_kaeraz1_t, fld_less_i32, fld_detail::no_operate> btDroppedkaeraz1(
    "btDroppedkaeraz1");
constinit fld_t<info::droppedinf_kaeraz2_t, fld_less_i32, fld_detail::no_operate> btDroppedkaeraz2(
    "btDroppedkaeraz2");
constinit fld_t<info::droppedinf_kaeraz3_t, fld_less_i32, fld_detail::no_operate> btDroppedkaeraz3(
    "btDroppedkaeraz3");
constinit fld_t<info::droppedinf_kodoku_t, fld_less_i32, fld_detail::no_operate> btDroppedkodoku(
    "btDroppedkodoku");
constinit fld_t<info::droppedinf_normal_t, fld_less_i32, fld_detail::no_operate> btDropped("btDropped");
constinit fld_t<stratum::fieldinf_t, stratum::fieldinf_less, stratum::fieldinf_t::presort_t> btField(
    "btField");
constinit fld_t<stratum::roominf_t, fld_less_u32, fld_detail::no_operate> btRoom("btRoom");
constinit fld_t<sound::voiceinf_t, fld_less_u32, fld_detail::no_operate> btVoice("btVoice");
constinit fld_t<imageinf_t, fld_less_i32, fld_detail::no_operate> btImage("btImage");
constinit fld_t<charcodeinf_t, fld_less_i32, fld_detail::no_operate> btChCode("btChCode");

fld_base_t* const* record_tables() {
    // The size is fixed by kRecordTableCount: one initialiser too many does not compile, but one
    // too few leaves a null pointer at the end, which reset_record_tables would then call through.
    // Change the count and the list together.
    static fld_base_t* const tables[kRecordTableCount] = {
        &btActor,          &btSingly,         &btEffect,         &btUnit,          &btGrow,     &btLevel,
        &btSkill,          &btMaster,         &btShop,           &btExchange,      &btFloor,    &btPassive,
        &btCondition,      &btDifficulty,     &btMaze,           &btCapture,       &btDeviltry, &btRemover,
        &btDroppedkaeraz1, &btDroppedkaeraz2, &btDroppedkaeraz3, &btDroppedkodoku, &btDropped,  &btField,
        &btRoom,           &btVoice,          &btImage,          &btChCode,
    };
    return tables;
}

void reset_record_tables() {
    fld_base_t* const* tables = record_tables();
    // The call goes through fld_base_t, so one loop serves unrelated template types. Holders of
    // record pointers have to let go of them before this runs.
    for (int i = 0; i < kRecordTableCount; ++i) tables[i]->reset();
}

const info::unitinf_t* find_unitinf(int32_t id) {
    return btUnit.find(id);
}

const info::skillinf_t* find_skillinf(const int32_t* id) {
    // A null id is answered before btSkill is touched, so it does not cause the table to load.
    return id != nullptr ? btSkill.find(*id) : nullptr;
}

const info::skillinf_t* find_skillinf_by_value(int32_t id) {
    return btSkill.find(id);
}

const info::floorinf_t* find_floorinf(int32_t id) {
    return btFloor.find(id);
}

// ---- btField names ----------------------------------------------------------------------------

namespace stratum {

namespace {

// The lead-byte ranges of Shift_JIS. The gap from 0xA0 to 0xDF holds the single-byte katakana,
// which must not swallow the byte after them.
bool is_lead_byte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Folds ASCII letters only and ignores the locale, so the order is the same on every machine.
unsigned char lower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

// Orders names bytewise with ASCII case ignored, except in the second byte of a double-byte
// character. That byte can fall in the letter range: 0x83 0x41 and 0x83 0x61 are different
// characters, and folding would make them equal. "B1" and "b1" do compare equal, so neither is
// less than the other.
bool fieldinf_less::less(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    bool trail = false;  // the same for both while the bytes so far agree
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        // Folding goes to lower case, which places '_' (0x5F) before the letters: "A_" sorts
        // before "AB" because 0x5F is less than 'b' (0x62).
        const unsigned char fa = trail ? ca : lower(ca);
        const unsigned char fb = trail ? cb : lower(cb);
        if (fa != fb) return fa < fb;
        // Looking at ca alone is enough, since lower() leaves lead bytes unchanged and the two
        // bytes just matched. The !trail test keeps a second byte such as 0x81 from being taken
        // for a new lead byte.
        trail = !trail && is_lead_byte(ca);
    }
    // With a common prefix the shorter name comes first, so "B1" precedes "b10".
    return a.size() < b.size();
}

// The view points into the record itself and lives no longer than it. A name that fills all
// kNameSize bytes has no terminator, so the scan is bounded and the result must not be used as a C
// string.
std::string_view fieldinf_t::name() const {
    const auto* text = reinterpret_cast<const char*>(raw);
    size_t length = 0;
    while (length < kNameSize && text[length] != '\0') ++length;
    return {text, length};
}

// Edits the names in place, so it has to run before the records are sorted or searched by name.
void fieldinf_t::presort_t::operator()(fieldinf_t* first, fieldinf_t* last) const {
    for (fieldinf_t* record = first; record != last; ++record) {
        if (record->read_u32(kMarkOffset) == kHiddenMark) {
            // The whole field is cleared first; otherwise the rest of the old name would follow
            // the ':' and name() would return both. Every record with this mark ends up with the
            // same name, ":".
            std::memset(record->raw, 0, kNameSize);
            record->raw[0] = ':';
            continue;
        }
        bool trail = false;
        for (size_t i = 0; i < kNameSize && record->raw[i] != 0; ++i) {
            const unsigned char c = record->raw[i];
            // Case changes keep the length, and second bytes are left alone: "b1" becomes "B1",
            // while 0x83 0x61 stays as it is instead of turning into another character.
            if (!trail && c >= 'a' && c <= 'z') record->raw[i] = static_cast<uint8_t>(c - 'a' + 'A');
            trail = !trail && is_lead_byte(c);
        }
    }
}

}  // namespace stratum

}  // namespace quenlow
