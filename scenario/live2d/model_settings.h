// The model description of an animated figure: a JSON file naming the parts file,
// the textures, the motion groups with their motion files, the expressions, the hit
// areas and the layout, plus the game's own keys that steer motion chaining, lip
// sync, breathing, expression layering and hit-area rectangles.
//
// A key that is missing or of the wrong type never fails: the default applies. Only
// bytes that do not parse as a JSON object leave the description without a root.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quenlow::scenario {

struct model_settings_doc_t;

class ModelSettingJsonEx {
public:
    explicit ModelSettingJsonEx(std::string_view bytes);
    ~ModelSettingJsonEx();
    ModelSettingJsonEx(const ModelSettingJsonEx&) = delete;
    ModelSettingJsonEx& operator=(const ModelSettingJsonEx&) = delete;

    bool HasRoot() const { return doc_ != nullptr; }

    // ---- file references ---------------------------------------------------------------
    // The parts file that shapes the figure.
    std::string GetModelFileName() const;
    int32_t GetTextureCount() const;
    std::string GetTextureFileName(int32_t index) const;
    std::string GetPhysicsFileName() const;
    std::string GetPoseFileName() const;
    std::string GetUserDataFile() const;
    int32_t GetExpressionCount() const;
    std::string GetExpressionName(int32_t index) const;
    std::string GetExpressionFileName(int32_t index) const;
    int32_t GetMotionGroupCount() const;
    std::string GetMotionGroupName(int32_t index) const;
    int32_t GetMotionCount(const std::string& group) const;
    std::string GetMotionFileName(const std::string& group, int32_t index) const;
    std::string GetMotionSoundFileName(const std::string& group, int32_t index) const;
    // −1 when not given.
    double GetMotionFadeInTimeValue(const std::string& group, int32_t index) const;
    double GetMotionFadeOutTimeValue(const std::string& group, int32_t index) const;
    // "CenterX", "Y", "Width", "Height" … as numbers.
    std::map<std::string, float> GetLayoutMap() const;
    int32_t GetHitAreasCount() const;
    std::string GetHitAreaId(int32_t index) const;
    std::string GetHitAreaName(int32_t index) const;
    // The "Ids" of the group named "EyeBlink" or "LipSync".
    std::vector<std::string> GetEyeBlinkParameterIds() const;
    std::vector<std::string> GetLipSyncParameterIds() const;

    // ---- the game's own keys -----------------------------------------------------------
    int32_t GetJumpIndex(const std::string& group, int32_t index) const;    // −1
    double GetEndDelay(const std::string& group, int32_t index) const;      // 0
    double GetBreathWeight(const std::string& group, int32_t index) const;  // 1.0
    // Each list is emptied first; the result is its length.
    size_t GetLipIds(const std::string& group, int32_t index, std::vector<std::string>& out) const;
    size_t GetLipWeights(const std::string& group, int32_t index, std::vector<float>& out) const;
    size_t GetLipTimers(const std::string& group, int32_t index, std::vector<float>& out) const;
    std::string GetMotionMemo(const std::string& group) const;
    int32_t GetPartsNo(int32_t expression) const;  // 0
    size_t GetExpressionLipIds(int32_t expression, std::vector<std::string>& out) const;
    size_t GetExpressionLipWeights(int32_t expression, std::vector<float>& out) const;
    size_t GetExpressionLipTimers(int32_t expression, std::vector<float>& out) const;
    float GetHitAreaOffsetX(int32_t area) const;  // 0
    float GetHitAreaOffsetY(int32_t area) const;
    float GetHitAreaScaleX(int32_t area) const;  // 1.0
    float GetHitAreaScaleY(int32_t area) const;

private:
    std::unique_ptr<model_settings_doc_t> doc_;
};

}  // namespace quenlow::scenario
