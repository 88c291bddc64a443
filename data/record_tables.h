// The game's record tables: one process-wide table object per record file.
//
// Every table loads "data\<name>.dat" on first use; reset_record_tables drops them
// all (the persistent data's reset), so that each is read again on its next use.
#pragma once

#include <cstdint>

#include "data/fld_table.h"
#include "data/record_types.h"

namespace quenlow {

// btUnit and btSkill number their records in file order before the sort; btField
// upper-cases its names; btLevel is not sorted.
extern template class fld_t<Interface::actorinf_t, fld_less_i32, fld_detail::no_operate>;
// These declarations stop each including source from instantiating the table code itself;
// record_tables.cpp holds the one matching definition. A new table needs a line here, an
// instantiation and an object there, an extern object below, an entry in the record_tables() array
// and a higher kRecordTableCount.
extern template class fld_t<Interface::singlyinf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<Interface::effectinf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::unitinf_t, fld_less_i32, info::unitinf_t::recorde_order_t>;
extern template class fld_t<info::growinf_t, fld_less_i32, fld_detail::no_operate>;
// Both policy arguments are no_operate: there is neither a pass over the records before sorting
// nor an order to sort by.
extern template class fld_t<info::levelinf_t, fld_detail::no_operate, fld_detail::no_operate>;
extern template class fld_t<info::skillinf_t, fld_less_i32, info::skillinf_t::recorde_order_t>;
extern template class fld_t<info::masterinf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::shopinf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::exchangeinf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::floorinf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::passiveinf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::conditioninf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::difficultyinf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::mazeinf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::captureinf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::deviltryinf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::removerinf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::droppedinf_kaeraz1_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::droppedinf_kaeraz2_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::droppedinf_kaeraz3_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::droppedinf_kodoku_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<info::droppedinf_normal_t, fld_less_i32, fld_detail::no_operate>;
// The comparator works on names, not on numeric ids, and ignores ASCII case, so a lookup may spell
// a field name in either case.
extern template class fld_t<stratum::fieldinf_t, stratum::fieldinf_less, stratum::fieldinf_t::presort_t>;
// The signedness of the comparator matters for ids from 0x80000000 up: an unsigned order puts them
// last, a signed one first. Keep it in step with the type of the id that callers pass.
extern template class fld_t<stratum::roominf_t, fld_less_u32, fld_detail::no_operate>;
extern template class fld_t<sound::voiceinf_t, fld_less_u32, fld_detail::no_operate>;
extern template class fld_t<imageinf_t, fld_less_i32, fld_detail::no_operate>;
extern template class fld_t<charcodeinf_t, fld_less_i32, fld_detail::no_operate>;

// The type arguments are part of each object's type, so a changed comparator or pre-sort step has
// to be changed in the instantiation lines and in the definition as well.
extern fld_t<Interface::actorinf_t, fld_less_i32, fld_detail::no_operate> btActor;
extern fld_t<Interface::singlyinf_t, fld_less_i32, fld_detail::no_operate> btSingly;
extern fld_t<Interface::effectinf_t, fld_less_i32, fld_detail::no_operate> btEffect;
// The pre-sort step matters here because sorting by id loses the file order; the number given to
// each record beforehand is what preserves it. btSkill works the same way.
extern fld_t<info::unitinf_t, fld_less_i32, info::unitinf_t::recorde_order_t> btUnit;
extern fld_t<info::growinf_t, fld_less_i32, fld_detail::no_operate> btGrow;
extern fld_t<info::levelinf_t, fld_detail::no_operate, fld_detail::no_operate> btLevel;
extern fld_t<info::skillinf_t, fld_less_i32, info::skillinf_t::recorde_order_t> btSkill;
extern fld_t<info::masterinf_t, fld_less_i32, fld_detail::no_operate> btMaster;
extern fld_t<info::shopinf_t, fld_less_i32, fld_detail::no_operate> btShop;
extern fld_t<info::exchangeinf_t, fld_less_i32, fld_detail::no_operate> btExchange;
extern fld_t<info::floorinf_t, fld_less_i32, fld_detail::no_operate> btFloor;
extern fld_t<info::passiveinf_t, fld_less_i32, fld_detail::no_operate> btPassive;
extern fld_t<info::conditioninf_t, fld_less_i32, fld_detail::no_operate> btCondition;
extern fld_t<info::difficultyinf_t, fld_less_i32, fld_detail::no_operate> btDifficulty;
extern fld_t<info::mazeinf_t, fld_less_i32, fld_detail::no_operate> btMaze;
extern fld_t<info::captureinf_t, fld_less_i32, fld_detail::no_operate> btCapture;
extern fld_t<info::deviltryinf_t, fld_less_i32, fld_detail::no_operate> btDeviltry;
extern fld_t<info::removerinf_t, fld_less_i32, fld_detail::no_operate> btRemover;
// The five dropped tables have separate record types, so a record pointer from one cannot be
// passed by mistake where another's is expected.
extern fld_t<info::droppedinf_kaeraz1_t, fld_less_i32, fld_detail::no_operate> btDroppedkaeraz1;
extern fld_t<info::droppedinf_kaeraz2_t, fld_less_i32, fld_detail::no_operate> btDroppedkaeraz2;
extern fld_t<info::droppedinf_kaeraz3_t, fld_less_i32, fld_detail::no_operate> btDroppedkaeraz3;
extern fld_t<info::droppedinf_kodoku_t, fld_less_i32, fld_detail::no_operate> btDroppedkodoku;
extern fld_t<info::droppedinf_normal_t, fld_less_i32, fld_detail::no_operate> btDropped;
// Names read back from this table are not always those in the file: ASCII letters are in upper
// case, and records carrying the hidden mark are all named ":".
extern fld_t<stratum::fieldinf_t, stratum::fieldinf_less, stratum::fieldinf_t::presort_t> btField;
extern fld_t<stratum::roominf_t, fld_less_u32, fld_detail::no_operate> btRoom;
extern fld_t<sound::voiceinf_t, fld_less_u32, fld_detail::no_operate> btVoice;
extern fld_t<imageinf_t, fld_less_i32, fld_detail::no_operate> btImage;
extern fld_t<charcodeinf_t, fld_less_i32, fld_detail::no_operate> btChCode;

// Every table, in the order above.
inline constexpr int kRecordTableCount = 28;
// Returns a static array of exactly kRecordTableCount pointers with no null at the end, so loops
// must stop at index 27. The pointers are const, but the tables they lead to can be changed.
fld_base_t* const* record_tables();

// fld_t::reset of every table.
void reset_record_tables();

// Lookups by id: the record or null.
const info::unitinf_t* find_unitinf(int32_t id);
// Takes a pointer for callers whose id may be absent: null in gives null out. The id is read
// during the call and the pointer is not kept.
const info::skillinf_t* find_skillinf(const int32_t* id);
// The same btSkill lookup for callers that hold the id itself; here every int32 value is searched
// for, 0 included.
const info::skillinf_t* find_skillinf_by_value(int32_t id);
// As with the other lookups, the pointer refers to the table's own record: do not free it, and
// fetch it again after reset_record_tables.
const info::floorinf_t* find_floorinf(int32_t id);

}  // namespace quenlow
