// The grid menu's items, columns, construction and configuration.
#include <cmath>
#include <cstring>
#include <mutex>

#include "graphics/d3d_font.h"
#include "menu/lock.h"
#include "menu/menu2.h"

namespace menu2 {

namespace {

using Lock = std::lock_guard<quenlow::critical_section_t>;

// Wraps past zero: 0xFFFFFFFF is followed by 1, so the result is never 0.
uint32_t NextRevision(uint32_t r) {
    return r + 1 == 0 ? 1 : r + 1;
}

// Copies the raw float bits rather than converting the values, so fractions and sign survive. x
// fills the low half and y the high half: (1.0, 2.0) packs to 0x400000003F800000.
uint64_t PackPosition(vec2_t p) {
    uint32_t x = 0, y = 0;
    std::memcpy(&x, &p.x, 4);
    std::memcpy(&y, &p.y, 4);
    return static_cast<uint64_t>(x) | (static_cast<uint64_t>(y) << 32);
}

}  // namespace

// ---- items -------------------------------------------------------------------------------------------

CMenu2Item::CMenu2Item(uint32_t f, std::string t, any::CAny d)
    : text(std::move(t)), flags(f), data(std::move(d)) {}

CMenu2Item::CMenu2Item(uint32_t f, std::string t, uint32_t colour, any::CAny d)
    : text(std::move(t)), flags(f), data(std::move(d)) {
    colours[0] = colours[1] = colour;
    // Entry 2 is the same colour at half brightness with alpha kept. The mask clears the bit each
    // channel would otherwise receive from its neighbour in the shift: 0xFF40FF80 becomes
    // 0xFF207F40.
    colours[2] = ((colour >> 1) & 0x007F7F7Fu) | (colour & 0xFF000000u);
}

// A copy keeps the revision but not the cache, so it starts with an empty cache of its own.
CMenu2Item::CMenu2Item(const CMenu2Item& o)
    : text(o.text), help(o.help), outline(o.outline), flags(o.flags), data(o.data), revision(o.revision) {
    std::memcpy(colours, o.colours, sizeof colours);
}

// The cache moves together with the revision it was used with, so the new item carries on with the
// same pair.
CMenu2Item::CMenu2Item(CMenu2Item&& o) noexcept
    : text(std::move(o.text)),
      help(std::move(o.help)),
      outline(o.outline),
      flags(o.flags),
      data(std::move(o.data)),
      revision(o.revision),
      cache(std::move(o.cache)) {
    std::memcpy(colours, o.colours, sizeof colours);
    // The source has lost its text and cache, so its revision must move on too.
    o.Touch();
}

// Unlike the copy constructor, this does not take over the source's revision. The item's own count
// advances instead, because its contents have changed, and the old cache is dropped because it
// belonged to the old text.
CMenu2Item& CMenu2Item::operator=(const CMenu2Item& o) {
    if (this == &o) return *this;
    text = o.text;
    help = o.help;
    std::memcpy(colours, o.colours, sizeof colours);
    outline = o.outline;
    flags = o.flags;
    data = o.data;
    cache.reset();
    Touch();
    return *this;
}

CMenu2Item& CMenu2Item::operator=(CMenu2Item&& o) noexcept {
    // Self-assignment must stop here, or the strings and the cache would be moved onto themselves.
    if (this == &o) return *this;
    text = std::move(o.text);
    help = std::move(o.help);
    std::memcpy(colours, o.colours, sizeof colours);
    outline = o.outline;
    flags = o.flags;
    data = std::move(o.data);
    cache = std::move(o.cache);
    Touch();
    o.Touch();
    return *this;
}

// Must follow a change to the item's contents: DrawText hands the revision over beside the cache,
// which is how a change becomes visible there.
void CMenu2Item::Touch() {
    revision = NextRevision(revision);
}

// The index is not checked and must be 0 to 2, the values DrawState can return. Setting the colour
// already present leaves the revision alone.
void CMenu2Item::SetColour(int index, uint32_t colour) {
    if (colours[index] == colour) return;
    colours[index] = colour;
    Touch();
}

// Applies the same rule as the colour constructor: full colour for states 0 and 1, half brightness
// for state 2.
void CMenu2Item::SetColor(uint32_t colour) {
    SetColour(0, colour);
    SetColour(1, colour);
    SetColour(2, ((colour >> 1) & 0x007F7F7Fu) | (colour & 0xFF000000u));
}

void CMenu2Item::SetMarkColor() {
    // All three states get the same colour, so a marked item does not dim when its menu leaves the
    // front group.
    for (int i = 0; i < 3; ++i) SetColour(i, 0xFF40FF80u);
}

// Replaces the low 32 bits of an integer payload and keeps the high 32. A stored
// 0x0000000500000002 with index 7 becomes 0x0000000500000007.
void CMenu2Item::SetDataIndex(uint32_t index) {
    if (int64_t* s = data.GetInt64()) {
        *s = static_cast<int64_t>((static_cast<uint64_t>(*s) & ~0xFFFFFFFFull) | index);
    } else if (uint64_t* u = data.GetUInt64()) {
        *u = (*u & ~0xFFFFFFFFull) | index;
    } else {
        // A payload that is neither kind of 64-bit integer is discarded and replaced by the bare
        // index, with a zero upper half.
        data = any::CAny(static_cast<uint64_t>(index));
    }
    Touch();
}

void CMenu2Item::SetText(std::string value) {
    // Setting equal text costs nothing further: the revision stays, and so does the pairing with
    // the cache.
    if (value == text) return;
    text = std::move(value);
    Touch();
}

void CMenu2Item::DrawText(D3DFont* font, float x, float y, float w, float h, uint32_t colour, const char* t,
                          int32_t length) {
    text_box_t box{x, y, w, h, {}};
    box.style.flags = flags;
    box.style.revision = revision;
    // The cache is lent to the box for the call and taken back afterwards. Without the move back
    // it would be destroyed with the local box, and the next draw would start with none.
    box.style.cache = std::move(cache);
    DrawBoxText(box, font, colour, outline, nullptr, t, length);
    cache = std::move(box.style.cache);
}

void CMenu2Item::CDefaultDraw::operator()(CMenu2&, const SDrawParam& p) const {
    if (!p.item) return;
    // A state outside 0 to 2 falls back to 0, which keeps the colour lookup inside its three
    // entries.
    const int32_t s = p.state >= 0 && p.state < 3 ? p.state : 0;
    p.item->DrawText(p.font, p.x, p.y, p.width, p.height, p.item->colours[s], p.item->text.c_str(), -1);
}

uint32_t CMenu2Item::CDefaultBalloon::operator()(CMenu2&, const SBalloonParam& p) const {
    // Zero stands for no balloon, the same meaning CloseItemBalloon gives to balloon_id_.
    if (!p.item || p.item->help.empty()) return 0;
    // The balloon points at the middle of the cell, but at most 16 pixels below its top: a height
    // of 24 gives 12, a height of 60 gives 16.
    const float h = p.height * 0.5f <= 16.0f ? p.height * 0.5f : 16.0f;
    return CWidgets::GetInstance().ShowBalloon(p.item->help.c_str(), p.x + p.width * 0.5f, p.y + h);
}

// ---- construction --------------------------------------------------------------------------------------

CMenu2::CMenu2(vec2_t position, vec2_t size, choice_handler_t choice)
    : CWidget(PackPosition(position)), on_choice(std::move(choice)), position_(position), size_(size) {
    Lock lock(GetLock());
    // A menu has at least one column from the start, and SetColumnCount keeps it that way by
    // raising 0 to 1.
    columns_.emplace_back();
    SetItemDrawDefault();
    SetItemBalloonDefault();
    SetStandardFrame();
    SetStandardCursor({0, 0});
    CreateScrollBars();
    CreateArrowButtons();
}

CMenu2::~CMenu2() {
    Lock lock(GetLock());
    // The callback runs before anything is released, so it can still read items and appearances.
    // Self() yields null by then, since the last shared owner is already gone.
    if (on_destroy) on_destroy(*this);
    Clear();
    for (auto& a : arrows) a.reset();
    for (auto& b : bars) b.reset();
    frame.reset();
    cursor_appearance.reset();
    font_.reset();
    press_.reset();
    CloseItemBalloon();
}

// Null when no shared_ptr owns the menu, which includes the constructor and destructor.
// ApplyScroll and Draw hold the result so that a callback dropping the last outside reference
// cannot destroy the menu in mid-call.
std::shared_ptr<CMenu2> CMenu2::Self() {
    return std::static_pointer_cast<CMenu2>(weak_from_this().lock());
}

void CMenu2::SetStandardFrame() {
    auto f = std::make_shared<CStandardFrameAppearance>();
    frame = f;
    // Decorations are flagged as well because LayoutDecorations takes their scale from the frame.
    dirty |= kDirtyFrame | kDirtyDecorations;
}

void CMenu2::SetStandardCursor(vec2_t size) {
    auto c = std::make_shared<CStandardCursorAppearance>();
    c->SetSize({size.x, size.y});
    SetCursorAppearance(c);
}

void CMenu2::CreateScrollBars() {
    const float anchors[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    // Index 0 is the vertical bar and 1 the horizontal one. The range of 0 to 1000 matches
    // LayoutDecorations, which expresses the scroll in thousandths of the scrollable distance.
    for (int k = 0; k < 2; ++k) {
        auto bar = std::make_shared<CStandardScrollBarAppearance>(k, 0.0f, -2, 0, anchors);
        bar->minimum = 0;
        bar->maximum = 1000;
        bars[k] = bar;
    }
    dirty |= kDirtyDecorations;
}

void CMenu2::CreateArrowButtons() {
    // The index gives the direction, as LayoutDecorations uses it: 0 up, 1 left, 2 down, 3 right.
    for (int k = 0; k < 4; ++k) arrows[k] = std::make_shared<CStandardButtonAppearance>(k);
    dirty |= kDirtyDecorations;
}

void CMenu2::Advance(double seconds) {
    if (on_advance) on_advance(*this, seconds);
}

// ---- columns and items ------------------------------------------------------------------------------------

CMenu2Column* CMenu2::Column(int32_t c) {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. Column -1 therefore gives null here; ColumnItems is what maps it to the fixed column.
    return c >= 0 && static_cast<size_t>(c) < columns_.size() ? &columns_[static_cast<size_t>(c)] : nullptr;
}
const CMenu2Column* CMenu2::Column(int32_t c) const {
    return c >= 0 && static_cast<size_t>(c) < columns_.size() ? &columns_[static_cast<size_t>(c)] : nullptr;
}

// Column -1 means the fixed column at the left; other indices outside the columns give null. The
// list belongs to the menu and goes away with its column when SetColumnCount shrinks the menu.
std::deque<CMenu2Item>* CMenu2::ColumnItems(int32_t c) {
    if (c == -1) return &fixed_;
    CMenu2Column* col = Column(c);
    return col ? &col->items : nullptr;
}

size_t CMenu2::ColumnItemCount(int32_t c) const {
    if (c == -1) return fixed_.size();
    const CMenu2Column* col = Column(c);
    return col ? col->items.size() : 0;
}

CMenu2Item* CMenu2::ColumnHeader(int32_t c) {
    CMenu2Column* col = Column(c);
    return col ? &col->header : nullptr;
}

void CMenu2::AddItem(CMenu2Item item) {
    std::deque<CMenu2Item>* items = ColumnItems(current_column);
    // With a current_column that does not exist the item is dropped without notice. With -1 it
    // goes to the fixed column.
    if (!items) return;
    items->push_back(std::move(item));
    dirty |= 0x7010001;
    CloseItemBalloon();
}

std::deque<CMenu2Item>* CMenu2::Items() {
    // The caller may alter items through the returned pointer, so the cursor is flagged in
    // advance. The next Refresh then selects its cell again and rereads that item's flags.
    dirty |= kDirtyCursor | kDirtyCursorBar;
    return ColumnItems(current_column);
}

size_t CMenu2::GetRowCount() const {
    return ColumnItemCount(current_column);
}

// Empties the cells, the fixed column and the headers but keeps the number of columns.
void CMenu2::Clear() {
    dirty |= 0x7010001;
    CloseItemBalloon();
    fixed_.clear();
    for (CMenu2Column& c : columns_) {
        c.items.clear();
        c.header = CMenu2Item();
    }
}

bool CMenu2::SetColumnCount(uint32_t n) {
    if (n == 0) n = 1;
    // Refuses a count that would remove the current column: with current_column 2, a count of 2
    // fails and 3 passes. The fixed column's -1 is tested first because as an unsigned value it
    // would make every count fail.
    if (current_column != -1 && n <= static_cast<uint32_t>(current_column)) return false;
    if (n != columns_.size()) {
        dirty |= kDirtyItems;
        while (columns_.size() < n) columns_.emplace_back();
        while (columns_.size() > n) columns_.pop_back();
    }
    return true;
}

bool CMenu2::SetColumnHeader(CMenu2Item item, uint32_t column) {
    if (column >= columns_.size()) return false;
    columns_[column].header = std::move(item);
    dirty |= kDirtyItems;
    return true;
}

// Accepts column -1 for the fixed column. Row -1, which DrawItems uses for headers, gives null, as
// does a row past the end of a short column.
CMenu2Item* CMenu2::GetItem(grid_t p) {
    if (p.column < -1 || p.column >= static_cast<int32_t>(columns_.size()) || p.row < 0) return nullptr;
    std::deque<CMenu2Item>* items = ColumnItems(p.column);
    return items && static_cast<size_t>(p.row) < items->size() ? &(*items)[static_cast<size_t>(p.row)]
                                                               : nullptr;
}

CMenu2Item* CMenu2::GetCursorItem() {
    // Refresh may run SelectItem on a flagged cursor, so the lookup has to use cursor_ as it
    // stands afterwards.
    Refresh();
    return GetItem(cursor_);
}

// The longest list, fixed column included, sets the number of grid rows. Shorter columns simply
// have no item in their lower cells.
size_t CMenu2::GetMaxRowCount() const {
    size_t n = fixed_.size();
    for (const CMenu2Column& c : columns_) n = std::max(n, c.items.size());
    return n;
}

bool CMenu2::HasColumnHeaders() const {
    for (const CMenu2Column& c : columns_)
        if (!c.header.text.empty()) return true;
    return false;
}

// ---- configuration ----------------------------------------------------------------------------------------

void CMenu2::SetSize(vec2_t size) {
    if (size == size_) return;
    size_ = size;
    dirty |= 0x1000001;
}

void CMenu2::SetCellSize(vec2_t size) {
    if (size == cell_size_setting) return;
    cell_size_setting = size;
    dirty |= 0x1000001;
}

void CMenu2::SetPosition(vec2_t p) {
    if (p == position_) return;
    position_ = p;
    // Kept in step with the position, in the same packed form the constructor passes to CWidget.
    owner_data = PackPosition(p);
    dirty |= kDirtyPosition;
}

void CMenu2::SetWrap(bool horizontal, bool vertical) {
    if (wrap_horizontal == horizontal && wrap_vertical == vertical) return;
    wrap_horizontal = horizontal;
    wrap_vertical = vertical;
    dirty |= kDirtyDecorations;
}

void CMenu2::SetCursorAppearance(std::shared_ptr<CCursorAppearance> appearance) {
    if (appearance == cursor_appearance) return;
    cursor_appearance = std::move(appearance);
    dirty |= 0x0E000000;
    // Null is accepted and leaves the menu without a cursor bar; the flags are already raised by
    // then.
    if (!cursor_appearance) return;
    cursor_appearance->SetSize({cursor_bar_size_.x, cursor_bar_size_.y});
    if (auto* s = dynamic_cast<CStandardCursorAppearance*>(cursor_appearance.get())) {
        // The standard cursor remembers a cell and is reset here just when that differs from the
        // menu's, so a new appearance starts on the right one.
        if (s->stored_column != cursor_.column || s->stored_row != cursor_.row) {
            s->stored_column = cursor_.column;
            s->stored_row = cursor_.row;
            s->Reset();
        }
    }
}

void CMenu2::SetFont(int32_t size, float parameter) {
    FontSpec spec;
    spec.size = size;
    spec.face = 2;
    spec.first_switch = 0;
    spec.second_switch = 1;
    spec.cells = 256;
    spec.parameter = parameter;
    SetFont(D3DFont::CreateShared(spec));
}

void CMenu2::SetFont(std::shared_ptr<D3DFont> font) {
    if (font == font_) return;
    font_ = std::move(font);
    dirty |= 0x1000001 | kDirtyDecorations;
}

D3DFont* CMenu2::GetFont() {
    // Creates a default font on first request. While font_ is null, Draw paints no items and
    // RowHeight answers 24.
    if (!font_) {
        FontSpec spec;
        spec.size = 20;
        spec.face = 1;
        spec.cells = 256;
        spec.parameter = NAN;
        font_ = D3DFont::CreateShared(spec);
    }
    return font_.get();
}

vec2_t CMenu2::GetCellSize() {
    Refresh();
    return cell_;
}

vec2_t CMenu2::GetScroll() {
    Refresh();
    // This is the requested scroll after limiting, not the snapped or rounded one that the cells
    // are drawn with.
    return wanted_scroll_;
}

grid_t CMenu2::GetCursor() {
    Refresh();
    return cursor_;
}

void CMenu2::CloseItemBalloon() {
    if (balloon_id_ != 0) {
        CWidgets& w = CWidgets::GetInstance();
        // The balloon is shared by all widgets, so it is closed only while it still carries this
        // menu's id, shown or pending. Otherwise this would close one that another widget has
        // opened since.
        if (w.shown_balloon_id() == balloon_id_ || w.pending_balloon_id() == balloon_id_) w.CloseBalloon();
    }
    balloon_id_ = 0;
}

void CMenu2::ResetItemBalloon() {
    CloseItemBalloon();
    balloon_cell_ = {-1, 0};
}

}  // namespace menu2
