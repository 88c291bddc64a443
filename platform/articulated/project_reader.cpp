// The XML side of the articulated-sprite kit: three kinds of file, read with tinyxml2.
#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/articulated/project.h"
#include "platform/os/c_numbers.h"
#include "platform/os/files.h"

namespace platform::articulated {

namespace {

using tinyxml2::XMLElement;

// The position in this table is the AttributeKind code, so the order must match the enum: "CELL"
// at index 0 is kCell, "ALPH" at index 9 is kAlph. An entry missing at the end would be a null
// pointer, which KindOfTag would hand to strcmp.
constexpr const char* kTags[kAttributeKindCount] = {
    "CELL", "POSX", "POSY", "POSZ", "ROTX", "ROTY", "ROTZ", "SCLX", "SCLY", "ALPH", "PRIO",
    "FLPH", "FLPV", "HIDE", "VCOL", "VERT", "PVTX", "PVTY", "ANCX", "ANCY", "SIZX", "SIZY",
    "IFLH", "IFLV", "UVTX", "UVTY", "UVRZ", "UVSX", "UVSY", "BNDR", "USER"};

// A named value of an enumeration; anything else gives the fallback.
struct Name {
    const char* text;
    int32_t value;
};
// The table size N is deduced from the array, so a table can grow without touching the callers.
// Null text, which a missing element or attribute gives, counts as no match. Comparison is exact,
// case included: "Mix" gives the fallback, not 0.
template <size_t N>
int32_t Lookup(const char* text, const Name (&names)[N], int32_t fallback) {
    if (!text) return fallback;
    for (const Name& n : names)
        if (std::strcmp(text, n.text) == 0) return n.value;
    return fallback;
}

constexpr Name kPartTypes[] = {{"null", 0}, {"normal", 1}, {"text", 2}, {"instance", 3}};
constexpr Name kBlendTypes[] = {{"mix", 0}, {"mul", 1}, {"add", 2}, {"sub", 3}};
constexpr Name kInheritTypes[] = {{"parent", 0}, {"self", 1}};
constexpr Name kSortModes[] = {{"prio", 0}, {"z", 1}};
constexpr Name kWrapModes[] = {{"clamp", 0}, {"repeat", 1}, {"mirror", 2}};
constexpr Name kFilterModes[] = {{"nearest", 0}, {"linear", 1}};
// These codes are the InterpolationType values that CurveValue switches on, so both must change
// together.
constexpr Name kIpTypes[] = {{"none", 0},   {"linear", 1},       {"hermite", 2},
                             {"bezier", 3}, {"acceleration", 4}, {"deceleration", 5}};

// Null for a null parent, a missing child and a child without text alike, so callers can pass an
// optional element straight in. The pointer refers to memory of the XML document and must not
// outlive it.
const char* TextOf(const XMLElement* parent, const char* name) {
    const XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr;
    return e && e->GetText() ? e->GetText() : nullptr;
}
std::string StringOf(const XMLElement* parent, const char* name) {
    const char* t = TextOf(parent, name);
    return t ? t : "";
}
int32_t IntOf(const XMLElement* parent, const char* name, int32_t fallback) {
    const char* t = TextOf(parent, name);
    if (!t) return fallback;
    char* end = nullptr;
    const long v = std::strtol(t, &end, 10);
    // Text without leading digits gives the fallback, while "12px" gives 12. The clamp matters
    // where long has 64 bits: "3000000000" becomes 2147483647 instead of wrapping to a negative
    // number.
    return end == t ? fallback : static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}
bool BoolText(const char* t, bool fallback) {
    if (!t) return fallback;
    if (std::strcmp(t, "true") == 0) return true;
    if (std::strcmp(t, "false") == 0) return false;
    // Text other than the two words is read as a decimal number, so "1" is true. A word such as
    // "yes" converts to 0 and is therefore false, not the fallback.
    return std::strtol(t, nullptr, 10) != 0;
}
bool BoolOf(const XMLElement* parent, const char* name, bool fallback) {
    return BoolText(TextOf(parent, name), fallback);
}
// The number of an element's own text, read with the C rules (tinyxml2's own reader
// follows the process's locale); `fallback` without one.
float FloatText(const XMLElement* e, float fallback) {
    const char* t = e ? e->GetText() : nullptr;
    if (!t) return fallback;
    char* end = nullptr;
    const float v = platform::os::ReadCFloat(t, &end);
    return end == t ? fallback : v;
}
// Up to `count` blank-separated numbers; missing ones stay as they are.
void FloatsOf(const XMLElement* parent, const char* name, float* out, int count) {
    const char* t = TextOf(parent, name);
    for (int i = 0; t && i < count; ++i) {
        char* end = nullptr;
        const float v = platform::os::ReadCFloat(t, &end);
        // No progress means the text is used up or is not a number. With "0.5 2" and a count of 4,
        // the first two slots are set, the third read stops here, and the last two keep the
        // caller's values.
        if (end == t) break;
        out[i] = v;
        t = end;
    }
}

// The texts of every <value> below a list element.
std::vector<std::string> ValueList(const XMLElement* parent, const char* name) {
    std::vector<std::string> out;
    const XMLElement* list = parent ? parent->FirstChildElement(name) : nullptr;
    for (const XMLElement* v = list ? list->FirstChildElement("value") : nullptr; v;
         v = v->NextSiblingElement("value"))
        out.emplace_back(v->GetText() ? v->GetText() : "");
    return out;
}

// Calls itself for nested elements, so a value keeps the shape of its XML. Text counts only in an
// element without child elements; text standing beside children is dropped. Members with the same
// name are all kept, in file order.
Value ReadValue(const XMLElement* e) {
    Value v;
    const XMLElement* child = e->FirstChildElement();
    if (!child) {
        if (e->GetText()) v.text = e->GetText();
        return v;
    }
    for (; child; child = child->NextSiblingElement())
        v.members.emplace_back(child->Name(), ReadValue(child));
    return v;
}

// Returns -1 for a null or unknown tag; both callers test for that before using the result as an
// index or a kind.
int32_t KindOfTag(const char* tag) {
    for (int32_t k = 0; tag && k < kAttributeKindCount; ++k)
        if (std::strcmp(tag, kTags[k]) == 0) return k;
    return -1;
}

Attribute ReadAttribute(const XMLElement* e, int32_t kind) {
    Attribute a;
    a.kind = kind;
    for (const XMLElement* k = e->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        Keyframe key;
        key.time = k->IntAttribute("time", 0);
        key.ip_type = Lookup(k->Attribute("ipType"), kIpTypes, kIpNone);
        float c[4] = {0, 0, 0, 0};
        FloatsOf(k, "curve", c, 4);
        // The file's order is start time, start value, end time, end value. The two key times stay
        // 0 here because they belong to the pair of keys being interpolated.
        key.curve = {c[0], c[1], c[2], c[3], 0, 0};
        if (const XMLElement* v = k->FirstChildElement("value")) key.value = ReadValue(v);
        // Keys may come in any order. Each goes in at its sorted place, which keeps the list
        // ordered for the next search. Times 0, 10, 5, 10 end as 0, 5, 10, and the second key at
        // 10 is dropped.
        auto at = std::lower_bound(a.keys.begin(), a.keys.end(), key.time,
                                   [](const Keyframe& x, int32_t t) { return x.time < t; });
        if (at == a.keys.end() || at->time != key.time) a.keys.insert(at, std::move(key));
    }
    return a;
}

Part ReadPart(const XMLElement* e) {
    Part p;
    p.name = StringOf(e, "name");
    p.array_index = IntOf(e, "arrayIndex", 0);
    p.parent_index = IntOf(e, "parentIndex", -1);
    p.type = Lookup(TextOf(e, "type"), kPartTypes, -1);
    p.alpha_blend_type = Lookup(TextOf(e, "alphaBlendType"), kBlendTypes, -1);
    p.inherit_type = Lookup(TextOf(e, "inheritType"), kInheritTypes, 0);
    // A part without this element is shown, although the default in the Part struct is false.
    p.show = BoolOf(e, "show", true);
    // Alpha, flips and hiding follow the parent unless the file says otherwise.
    for (int32_t k : {kAlph, kFlph, kFlpv, kHide}) p.inherit_rates[static_cast<size_t>(k)] = 1.0f;
    // The editor has written this element under a misspelt name too.
    const XMLElement* rates = e->FirstChildElement("inheritRates");
    // The second spelling is tried only when the first is absent; the two are never merged.
    if (!rates) rates = e->FirstChildElement("ineheritRates");
    for (const XMLElement* r = rates ? rates->FirstChildElement() : nullptr; r; r = r->NextSiblingElement()) {
        const int32_t k = KindOfTag(r->Name());
        // A listed attribute without a readable number gets 0, which also replaces the 1 set
        // above: an empty "ALPH" entry turns alpha inheritance from 1 to 0.
        if (k >= 0) p.inherit_rates[static_cast<size_t>(k)] = FloatText(r, 0.0f);
    }
    return p;
}

Animation ReadAnimation(const XMLElement* e, const XMLElement* pack_settings) {
    Animation a;
    a.name = StringOf(e, "name");
    a.override_settings = BoolOf(e, "overrideSettings", false);
    const XMLElement* s = e->FirstChildElement("settings");
    // The animation's own number wins, then the pack's, then 0. This happens whatever
    // override_settings says, since that flag is only recorded. Either settings element may be
    // null.
    a.fps = IntOf(s, "fps", IntOf(pack_settings, "fps", 0));
    a.frame_count = IntOf(s, "frameCount", IntOf(pack_settings, "frameCount", 0));
    // Unlike the two numbers above, the sort mode does not fall back to the pack's: without one of
    // its own the animation keeps -1.
    a.sort_mode = Lookup(TextOf(s, "sortMode"), kSortModes, -1);
    const XMLElement* list = e->FirstChildElement("partAnimes");
    for (const XMLElement* pa = list ? list->FirstChildElement("partAnime") : nullptr; pa;
         pa = pa->NextSiblingElement("partAnime")) {
        PartAnime part;
        part.name = StringOf(pa, "partName");
        const XMLElement* attrs = pa->FirstChildElement("attributes");
        for (const XMLElement* at = attrs ? attrs->FirstChildElement("attribute") : nullptr; at;
             at = at->NextSiblingElement("attribute")) {
            const int32_t kind = KindOfTag(at->Attribute("tag"));
            // Attributes with an unknown tag are left out, so each stored kind is a valid
            // AttributeKind.
            if (kind >= 0) part.attributes.push_back(ReadAttribute(at, kind));
        }
        a.part_animes.push_back(std::move(part));
    }
    return a;
}

void ReadAnimePack(const XMLElement* root, AnimePack& pack) {
    pack.name = StringOf(root, "name");
    const XMLElement* settings = root->FirstChildElement("settings");
    pack.sort_mode = Lookup(TextOf(settings, "sortMode"), kSortModes, -1);
    const XMLElement* model = root->FirstChildElement("Model");
    const XMLElement* parts = model ? model->FirstChildElement("partList") : nullptr;
    for (const XMLElement* p = parts ? parts->FirstChildElement("value") : nullptr; p;
         p = p->NextSiblingElement("value"))
        pack.parts.push_back(ReadPart(p));
    pack.cellmap_names = ValueList(root, "cellmapNames");
    const XMLElement* list = root->FirstChildElement("animeList");
    for (const XMLElement* a = list ? list->FirstChildElement("anime") : nullptr; a;
         a = a->NextSiblingElement("anime"))
        pack.animations.push_back(ReadAnimation(a, settings));
}

void ReadCellMap(const XMLElement* root, CellMap& map) {
    // Assigned only when the file has a name, so that the file stem LoadProject stored beforehand
    // survives otherwise.
    if (const char* name = TextOf(root, "name")) map.name = name;
    map.image_path = StringOf(root, "imagePath");
    map.override_tex_settings = BoolOf(root, "overrideTexSettings", false);
    map.wrap_mode = Lookup(TextOf(root, "wrapMode"), kWrapModes, -1);
    map.filter_mode = Lookup(TextOf(root, "filterMode"), kFilterModes, -1);
    const XMLElement* cells = root->FirstChildElement("cells");
    for (const XMLElement* c = cells ? cells->FirstChildElement("cell") : nullptr; c;
         c = c->NextSiblingElement("cell")) {
        Cell cell;
        cell.name = StringOf(c, "name");
        float pos[2] = {0, 0}, size[2] = {0, 0}, pivot[2] = {0, 0};
        FloatsOf(c, "pos", pos, 2);
        FloatsOf(c, "size", size, 2);
        FloatsOf(c, "pivot", pivot, 2);
        // The braces fill Cell in its order of declaration. Reordering its float fields would
        // still compile but mix up position, size and pivot.
        cell = {cell.name, pos[0], pos[1], size[0], size[1], pivot[0], pivot[1], BoolOf(c, "rotated", false)};
        map.cells.push_back(std::move(cell));
    }
}

// A file name the project gives for one of its files must stay below its folder.
bool IsConfinedName(const std::string& name) {
    if (name.empty() || !os::PathIsRelative(name)) return false;
    size_t start = 0;
    // Runs one step past the last character so that the final component is checked too. For
    // "a\..", the separator at 1 ends "a", and the end at 4 compares "..", which is refused. Only
    // whole components count, so "..x" passes, while "a/../b" is refused even though it would stay
    // inside.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            if (name.compare(start, i - start, "..") == 0) return false;
            start = i + 1;
        }
    }
    return true;
}

std::string FileStem(const std::string& name) {
    std::string stem = name.substr(os::FileNamePosition(name));
    const size_t dot = stem.rfind('.');
    // Only the last dot is cut at: "walk.v2.xml" gives "walk.v2", and a name without a dot is kept
    // whole.
    return dot == std::string::npos ? stem : stem.substr(0, dot);
}

class Loader {
public:
    // Keeps a reference to the reader and a plain pointer to the error text, so both must outlive
    // the loader.
    Loader(const FileReader& read, std::string* error) : read_(read), error_(error) {}

    // Parses one file whose root element must be `kind`.
    const XMLElement* Open(tinyxml2::XMLDocument& doc, const std::string& path, const char* kind) {
        std::string bytes;
        // An empty reader is tested first, since calling an empty std::function throws.
        if (!read_ || !read_(path, bytes)) return Fail("cannot read", path);
        if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) return Fail("not XML", path);
        const XMLElement* root = doc.RootElement();
        // For a wrong root element the message names the kind that was expected. The returned root
        // belongs to `doc`, so the caller must keep that document alive while reading.
        if (!root || std::strcmp(root->Name(), kind) != 0) return Fail(kind, path);
        return root;
    }
    // Returning nullptr_t lets the same call end both Open, which returns an element pointer, and
    // LoadProject, which returns a unique_ptr. The error text is written only here, so a
    // successful load leaves it as it was.
    std::nullptr_t Fail(const char* what, const std::string& path) {
        if (error_) *error_ = std::string(what) + ": " + path;
        return nullptr;
    }

private:
    const FileReader& read_;
    std::string* error_;
};

}  // namespace

std::unique_ptr<Project> LoadProject(const std::string& path, const FileReader& read, std::string* error) {
    Loader loader(read, error);
    tinyxml2::XMLDocument doc;
    const XMLElement* root = loader.Open(doc, path, "SpriteStudioProject");
    if (!root) return nullptr;
    auto project = std::make_unique<Project>();
    project->file_path = path;
    project->image_base_directory = StringOf(root->FirstChildElement("settings"), "imageBaseDirectory");
    // The folder keeps its trailing separator, because the file names are appended to it directly.
    const std::string folder = path.substr(0, os::FileNamePosition(path));

    for (const std::string& name : ValueList(root, "cellmapNames")) {
        if (!IsConfinedName(name)) return loader.Fail("cell map outside the project", name);
        // A new document for each file. What the readers keep is copied into strings, so nothing
        // points into it when the iteration ends.
        tinyxml2::XMLDocument file;
        const XMLElement* e = loader.Open(file, folder + name, "SpriteStudioCellMap");
        if (!e) return nullptr;
        CellMap map;
        // Must come before ReadCellMap, which overwrites the stem when the file gives a name.
        map.name = FileStem(name);
        ReadCellMap(e, map);
        project->cell_maps.push_back(std::move(map));
    }
    // Packs are read after the cell maps, so with faults in both the cell map's is reported. A
    // pack has no stem fallback: without a name element its name stays empty.
    for (const std::string& name : ValueList(root, "animepackNames")) {
        if (!IsConfinedName(name)) return loader.Fail("anime pack outside the project", name);
        tinyxml2::XMLDocument file;
        const XMLElement* e = loader.Open(file, folder + name, "SpriteStudioAnimePack");
        if (!e) return nullptr;
        AnimePack pack;
        ReadAnimePack(e, pack);
        project->anime_packs.push_back(std::move(pack));
    }
    return project;
}

}  // namespace platform::articulated
