/*
 * Reads a figure's model description from JSON and answers queries about it with plain values. The
 * constructor parses the bytes once and keeps the nodes used most. The getters walk on from these
 * through Child and Item, which answer a missing step with a shared null node, and finish in
 * helpers that turn a wrong type into a default, so no getter checks the steps between. Without a
 * root the getters still return defaults, either through QL_DOC_OR or because the node helpers
 * accept a null document. The getters leave the document unchanged and can be called in any order.
 */
#include "scenario/live2d/model_settings.h"

#include <nlohmann/json.hpp>

namespace quenlow::scenario {

using json = nlohmann::json;

// The nodes are copies of parts of `root`, not references into it, so a change to `root` after
// construction would not show in them.
struct model_settings_doc_t {
    json root;
    // Nodes looked up once; null nodes when absent.
    json refs, moc, textures, physics, pose, motions, expressions, groups, hit_areas, layout;
};

namespace model_settings_local {

// Child and Item return references, so the "absent" answer has to be an object that outlives the
// call; a temporary would dangle.
const json& Null() {
    static const json none;
    return none;
}

// Uses find because operator[] on a const object requires the key to exist. A node that is not an
// object counts as lacking the key, which lets calls be nested freely.
const json& Child(const json& node, const char* key) {
    if (!node.is_object()) return Null();
    auto it = node.find(key);
    return it == node.end() ? Null() : *it;
}

// A bad index reads as null: in an array of three, both −1 and 3 do.
const json& Item(const json& node, int32_t index) {
    if (!node.is_array() || index < 0 || static_cast<size_t>(index) >= node.size()) return Null();
    return node[static_cast<size_t>(index)];
}

// The type is tested first because get throws on a mismatch.
std::string Text(const json& node) {
    return node.is_string() ? node.get<std::string>() : std::string();
}

double Number(const json& node, double fallback) {
    return node.is_number() ? node.get<double>() : fallback;
}

// Every element in order; an element of the wrong kind reads as `fallback`.
size_t NumberList(const json& node, float fallback, std::vector<float>& out) {
    // Positions are kept: [0.5, "x", 2] with fallback 1 gives 0.5, 1, 2. A node that is no array
    // gives an empty list, not a list of fallbacks.
    out.clear();
    if (node.is_array())
        for (const json& e : node) out.push_back(static_cast<float>(Number(e, fallback)));
    return out.size();
}

size_t TextList(const json& node, std::vector<std::string>& out) {
    // Unlike NumberList, this drops elements of the wrong kind, so later ones move up: ["A", 3,
    // "B"] gives two entries.
    out.clear();
    if (node.is_array())
        for (const json& e : node)
            if (e.is_string()) out.push_back(e.get<std::string>());
    return out.size();
}

std::vector<std::string> GroupIds(const json& groups, const char* name) {
    std::vector<std::string> ids;
    // The loop does not stop at a match, and TextList empties the list each time, so of several
    // groups with the same name the last one counts.
    if (groups.is_array())
        for (const json& g : groups)
            if (Text(Child(g, "Name")) == name) TextList(Child(g, "Ids"), ids);
    return ids;
}

}  // namespace model_settings_local

using namespace model_settings_local;

ModelSettingJsonEx::ModelSettingJsonEx(std::string_view bytes) {
    // With exceptions turned off, a syntax error comes back as a discarded value instead of being
    // thrown.
    json root = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return;
    // Made only after the root has passed its checks, since HasRoot tests nothing but this
    // pointer.
    doc_ = std::make_unique<model_settings_doc_t>();
    doc_->root = std::move(root);
    model_settings_doc_t& d = *doc_;
    // Must be filled before the nodes taken from it below. When it is absent, they all become null
    // as well.
    d.refs = Child(d.root, "FileReferences");
    d.moc = Child(d.refs, "Moc");
    d.textures = Child(d.refs, "Textures");
    d.physics = Child(d.refs, "Physics");
    d.pose = Child(d.refs, "Pose");
    d.motions = Child(d.refs, "Motions");
    d.expressions = Child(d.refs, "Expressions");
    d.groups = Child(d.root, "Groups");
    d.hit_areas = Child(d.root, "HitAreas");
    d.layout = Child(d.root, "Layout");
}

// Defined here because the document type is complete only in this file, and unique_ptr needs the
// complete type to delete it.
ModelSettingJsonEx::~ModelSettingJsonEx() = default;

// Returns from the function that uses it, so it stands before the first use of `doc_`. An argument
// of {} gives an empty string or list.
#define QL_DOC_OR(value) \
    if (!doc_) return value

std::string ModelSettingJsonEx::GetModelFileName() const {
    QL_DOC_OR({});
    return Text(doc_->moc);
}
int32_t ModelSettingJsonEx::GetTextureCount() const {
    QL_DOC_OR(0);
    return doc_->textures.is_array() ? static_cast<int32_t>(doc_->textures.size()) : 0;
}
std::string ModelSettingJsonEx::GetTextureFileName(int32_t index) const {
    QL_DOC_OR({});
    return Text(Item(doc_->textures, index));
}
std::string ModelSettingJsonEx::GetPhysicsFileName() const {
    QL_DOC_OR({});
    return Text(doc_->physics);
}
std::string ModelSettingJsonEx::GetPoseFileName() const {
    QL_DOC_OR({});
    return Text(doc_->pose);
}
std::string ModelSettingJsonEx::GetUserDataFile() const {
    QL_DOC_OR({});
    // This node is not among those kept, so it is looked up at each call.
    return Text(Child(doc_->refs, "UserData"));
}
int32_t ModelSettingJsonEx::GetExpressionCount() const {
    QL_DOC_OR(0);
    return doc_->expressions.is_array() ? static_cast<int32_t>(doc_->expressions.size()) : 0;
}
std::string ModelSettingJsonEx::GetExpressionName(int32_t index) const {
    QL_DOC_OR({});
    return Text(Child(Item(doc_->expressions, index), "Name"));
}
std::string ModelSettingJsonEx::GetExpressionFileName(int32_t index) const {
    QL_DOC_OR({});
    return Text(Child(Item(doc_->expressions, index), "File"));
}
int32_t ModelSettingJsonEx::GetMotionGroupCount() const {
    QL_DOC_OR(0);
    return doc_->motions.is_object() ? static_cast<int32_t>(doc_->motions.size()) : 0;
}
std::string ModelSettingJsonEx::GetMotionGroupName(int32_t index) const {
    QL_DOC_OR({});
    if (!doc_->motions.is_object() || index < 0) return {};
    int32_t i = 0;
    // The default JSON object of this library is sorted by key, so the index follows the names and
    // not the file: groups written as "Tap", "Idle" give "Idle" at 0.
    for (auto it = doc_->motions.begin(); it != doc_->motions.end(); ++it, ++i)
        if (i == index) return it.key();
    return {};
}
int32_t ModelSettingJsonEx::GetMotionCount(const std::string& group) const {
    QL_DOC_OR(0);
    const json& g = Child(doc_->motions, group.c_str());
    return g.is_array() ? static_cast<int32_t>(g.size()) : 0;
}

namespace model_settings_local {
// Accepts a null document, so the getters built on it need no guard of their own. An unknown group
// or an index out of range ends in the null node.
const json& MotionNode(const model_settings_doc_t* d, const std::string& group, int32_t index) {
    return d ? Item(Child(d->motions, group.c_str()), index) : Null();
}
}  // namespace model_settings_local

std::string ModelSettingJsonEx::GetMotionFileName(const std::string& group, int32_t index) const {
    return Text(Child(MotionNode(doc_.get(), group, index), "File"));
}
std::string ModelSettingJsonEx::GetMotionSoundFileName(const std::string& group, int32_t index) const {
    return Text(Child(MotionNode(doc_.get(), group, index), "Sound"));
}
double ModelSettingJsonEx::GetMotionFadeInTimeValue(const std::string& group, int32_t index) const {
    // The −1 keeps "not given" apart from a fade of 0 seconds written in the file.
    return Number(Child(MotionNode(doc_.get(), group, index), "FadeInTime"), -1.0);
}
double ModelSettingJsonEx::GetMotionFadeOutTimeValue(const std::string& group, int32_t index) const {
    return Number(Child(MotionNode(doc_.get(), group, index), "FadeOutTime"), -1.0);
}
std::map<std::string, float> ModelSettingJsonEx::GetLayoutMap() const {
    std::map<std::string, float> layout;
    // Entries that are not numbers are left out, not stored as 0, so a caller can tell them by
    // their absence.
    if (doc_ && doc_->layout.is_object())
        for (auto it = doc_->layout.begin(); it != doc_->layout.end(); ++it)
            if (it->is_number()) layout[it.key()] = it->get<float>();
    return layout;
}
int32_t ModelSettingJsonEx::GetHitAreasCount() const {
    QL_DOC_OR(0);
    return doc_->hit_areas.is_array() ? static_cast<int32_t>(doc_->hit_areas.size()) : 0;
}
std::string ModelSettingJsonEx::GetHitAreaId(int32_t index) const {
    QL_DOC_OR({});
    return Text(Child(Item(doc_->hit_areas, index), "Id"));
}
std::string ModelSettingJsonEx::GetHitAreaName(int32_t index) const {
    QL_DOC_OR({});
    return Text(Child(Item(doc_->hit_areas, index), "Name"));
}
std::vector<std::string> ModelSettingJsonEx::GetEyeBlinkParameterIds() const {
    QL_DOC_OR({});
    return GroupIds(doc_->groups, "EyeBlink");
}
std::vector<std::string> ModelSettingJsonEx::GetLipSyncParameterIds() const {
    QL_DOC_OR({});
    return GroupIds(doc_->groups, "LipSync");
}

int32_t ModelSettingJsonEx::GetJumpIndex(const std::string& group, int32_t index) const {
    const json& n = Child(MotionNode(doc_.get(), group, index), "JumpIndex");
    // Only a JSON integer counts: 2 gives 2, while 2.0 is stored as a float and gives −1.
    return n.is_number_integer() ? n.get<int32_t>() : -1;
}
double ModelSettingJsonEx::GetEndDelay(const std::string& group, int32_t index) const {
    return Number(Child(MotionNode(doc_.get(), group, index), "EndDelay"), 0.0);
}
double ModelSettingJsonEx::GetBreathWeight(const std::string& group, int32_t index) const {
    return Number(Child(MotionNode(doc_.get(), group, index), "BreathWeight"), 1.0);
}
size_t ModelSettingJsonEx::GetLipIds(const std::string& group, int32_t index,
                                     std::vector<std::string>& out) const {
    return TextList(Child(MotionNode(doc_.get(), group, index), "LipId"), out);
}
size_t ModelSettingJsonEx::GetLipWeights(const std::string& group, int32_t index,
                                         std::vector<float>& out) const {
    // The 1.0 stands in for single bad elements only; a missing list leaves `out` empty.
    return NumberList(Child(MotionNode(doc_.get(), group, index), "LipWeight"), 1.0f, out);
}
size_t ModelSettingJsonEx::GetLipTimers(const std::string& group, int32_t index,
                                        std::vector<float>& out) const {
    return NumberList(Child(MotionNode(doc_.get(), group, index), "LipTimer"), -1.0f, out);
}
std::string ModelSettingJsonEx::GetMotionMemo(const std::string& group) const {
    // The memo of a group is the one on its first motion; those on later motions are not read.
    return Text(Child(MotionNode(doc_.get(), group, 0), "Memo"));
}

namespace model_settings_local {
const json& ExpressionNode(const model_settings_doc_t* d, int32_t index) {
    return d ? Item(d->expressions, index) : Null();
}
float HitAreaValue(const model_settings_doc_t* d, int32_t index, const char* key, float fallback) {
    // Only a missing key takes the default here; a null reads 0.
    const json& area = d ? Item(d->hit_areas, index) : Null();
    // A missing area or key gives the fallback, while a key with a wrong type gives 0. For
    // "ScaleX" that means 1 when absent but 0 when it holds null or a string. The test for the key
    // also makes the const operator[] below valid.
    if (!area.is_object() || !area.contains(key)) return fallback;
    return static_cast<float>(Number(area[key], 0.0));
}
}  // namespace model_settings_local

int32_t ModelSettingJsonEx::GetPartsNo(int32_t expression) const {
    const json& n = Child(ExpressionNode(doc_.get(), expression), "PartsNo");
    // As with the jump index, a number written with a decimal point does not count and gives the
    // default.
    return n.is_number_integer() ? n.get<int32_t>() : 0;
}
size_t ModelSettingJsonEx::GetExpressionLipIds(int32_t expression, std::vector<std::string>& out) const {
    return TextList(Child(ExpressionNode(doc_.get(), expression), "LipId"), out);
}
size_t ModelSettingJsonEx::GetExpressionLipWeights(int32_t expression, std::vector<float>& out) const {
    return NumberList(Child(ExpressionNode(doc_.get(), expression), "LipWeight"), 1.0f, out);
}
size_t ModelSettingJsonEx::GetExpressionLipTimers(int32_t expression, std::vector<float>& out) const {
    return NumberList(Child(ExpressionNode(doc_.get(), expression), "LipTimer"), -1.0f, out);
}
float ModelSettingJsonEx::GetHitAreaOffsetX(int32_t area) const {
    return HitAreaValue(doc_.get(), area, "OffsetX", 0.0f);
}
float ModelSettingJsonEx::GetHitAreaOffsetY(int32_t area) const {
    return HitAreaValue(doc_.get(), area, "OffsetY", 0.0f);
}
float ModelSettingJsonEx::GetHitAreaScaleX(int32_t area) const {
    return HitAreaValue(doc_.get(), area, "ScaleX", 1.0f);
}
float ModelSettingJsonEx::GetHitAreaScaleY(int32_t area) const {
    return HitAreaValue(doc_.get(), area, "ScaleY", 1.0f);
}

#undef QL_DOC_OR

}  // namespace quenlow::scenario
