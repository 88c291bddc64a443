/*
 * Turns a field's description text into a record and puts that record on the Direct3D device.
 * LoadFieldDescription finds and reads the file and hands its bytes to a CFieldExtend, whose Parse
 * looks up one command word at a time and lets ParseCommand read the arguments and write the
 * fields. Later the Approach methods move the record's camera and perspective towards targets, and
 * the Apply methods send the current values to the device. Angles are degrees in the text and
 * radians in the record. The fog range can depend on the camera distance, so ApplyFog belongs
 * after the camera has moved.
 */
#include "field/field_extend.h"

#include <cmath>
#include <cstring>

#include "engine/has_3d.h"
#include "field/keywords.h"
#include "graphics/d3d_app.h"
#include "graphics/draw_device.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/text_convert.h"
#include "olib/xorshift.h"

namespace quenlow::field {

namespace {

namespace d3d = platform::d3d;

constexpr float kDegree = 0.017453292f;
constexpr float kFullTurn = 6.2831855f;
constexpr float kFieldOfView = 0.19634955f;  // pi / 16
// Beyond this many turns apart, the upper azimuth limit is moved in one step.
constexpr float kMaxTurns = 64.0f;

// Each message has one %s, which takes the offending token, as in the PrintError call in Parse; a
// reworded message has to keep exactly that one placeholder.
constexpr const char* kBadWord = "拡張データの記述が間違ってます。%s";
constexpr const char* kTitle = "タイトルの指定が間違ってます。%s";
constexpr const char* kBgImage = "バックグラウンド画像の指定が間違ってます。%s";
constexpr const char* kBgColour = "バックグラウンド色の指定が間違ってます。%s";
constexpr const char* kBgForm = "バックグラウンド形状の指定が間違ってます。%s";
constexpr const char* kSky = "空の指定が間違ってます。%s";
constexpr const char* kCamera = "カメラの指定が間違ってます。%s";
constexpr const char* kCameraPos = "カメラ位置範囲の指定が間違ってます。%s";
constexpr const char* kCameraAxis = "カメラ方角範囲の指定が間違ってます。%s";
constexpr const char* kCameraAngle = "カメラ仰角範囲の指定が間違ってます。%s";
constexpr const char* kCameraZoom = "カメラズーム範囲の指定が間違ってます。%s";
constexpr const char* kCameraSpeed = "カメラ速度の指定が間違ってます。%s";
constexpr const char* kCameraOffset = "カメラオフセットの指定が間違ってます。%s";
constexpr const char* kPerspective = "パースの指定が間違ってます。%s";
constexpr const char* kLight = "ライトの指定が間違ってます。%s";
constexpr const char* kLightDiffuse = "ライトのディフューズの指定が間違ってます。%s";
constexpr const char* kLightSpecular = "ライトのスペキュラの指定が間違ってます。%s";
constexpr const char* kLightAmbient = "ライトのアンビエントの指定が間違ってます。%s";
constexpr const char* kLightDir = "ライトの方向の指定が間違ってます。%s";
constexpr const char* kAmbient = "アンビエントの指定が間違ってます。%s";
constexpr const char* kFog = "フォグの指定が間違ってます。%s";
constexpr const char* kShadow = "影の指定が間違ってます。%s";
constexpr const char* kGlare = "グレアの指定が間違ってます。%s";

// Render states are 32-bit integers, so a float travels as its bit pattern: 1.0f becomes
// 0x3F800000, where a plain cast would send 1. Copying the bytes avoids reading a float through an
// integer pointer.
uint32_t float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The azimuth's upper limit lies at or above the lower one, whole turns apart.
float unwrap_upper(float lower, float upper) {
    // Written as a negation so that a NaN in either limit returns here instead of going on to the
    // arithmetic below.
    if (!(lower > upper)) return upper;
    // The single step is needed as well as quick: at a magnitude such as 1e9 a float cannot
    // register the addition of 6.28, and the loop below would never end. For lower 500 and upper 0
    // the gap is 79.6 turns, so 80 turns are added and the result is about 502.65.
    if ((lower - upper) / kFullTurn > kMaxTurns) {
        const double turns = std::ceil((static_cast<double>(lower) - upper) / kFullTurn);
        const float moved = static_cast<float>(upper + turns * kFullTurn);
        // Rounding back to float can land just under the lower limit; returning the lower limit
        // then keeps the range from being inverted.
        return moved < lower ? lower : moved;
    }
    while (lower > upper) upper += kFullTurn;
    // Limits of 350 and 10 degrees arrive as 6.109 and 0.175; one turn makes the upper 6.458,
    // which is 370 degrees, so the range is the 20 degrees across north instead of an inverted
    // one.
    return upper;
}

// Alpha is scaled along with the colour, and nothing is clamped, so a factor above 1 can push
// components past 1.
d3d::ColorValue scaled(const d3d::ColorValue& c, float factor) {
    return {c.r * factor, c.g * factor, c.b * factor, c.a * factor};
}

}  // namespace

// The size is read at the moment of the call, and both the constructor and the perspective command
// store the result, so a record keeps the aspect of the screen as it was then. Without a device
// 1280 by 720 stands in, and a height of 0 gives 16:9 instead of a division by zero.
float DefaultAspect() {
    graphic::draw_device_i* device = graphic::draw_device;
    const double width = device ? device->screen_width() : 1280.0;
    const double height = device ? device->screen_height() : 720.0;
    return height > 0.0 ? static_cast<float>(width / height) : 16.0f / 9.0f;
}

// ---- the record ------------------------------------------------------------------------------

SFieldExtend::SFieldExtend() {
    // A factor of 1 makes GlideFieldValue take its target at once, so a fresh record does not
    // glide. The camera_speed command replaces the camera factors; no command here writes the
    // perspective ones.
    std::fill(std::begin(camera_follow), std::end(camera_follow), 1.0f);
    std::fill(std::begin(perspective_follow), std::end(perspective_follow), 1.0f);
    camera.at = {0.0f, 0.0f, 0.0f};
    camera.yaw = 0.0f;
    // 20 degrees in radians.
    camera.pitch = 0.34906584f;
    camera.distance = 80.0f;
    perspective = {kFieldOfView, DefaultAspect(), 1.0f, 2000.0f};
    // Slot 0 is given a type, colour and direction below but stays disabled like the rest, so
    // ApplyLights switches lighting off until a light or light_diffuse command, or other code,
    // enables a slot.
    for (core::light_slot_t& slot : lights) {
        slot.light = d3d::Light{};
        slot.light.type = static_cast<d3d::LightType>(0);
        slot.enabled = 0;
    }
    lights[0].light.type = d3d::LightType::Directional;
    lights[0].light.diffuse = {0.7f, 0.7f, 0.7f, 1.0f};
    lights[0].light.direction = {1.0f, 1.0f, 1.0f};
    ambient = 0xFF000000u;
    specular = 0;
    fog = core::fog_state_t{};
    brightness = 1.0f;
}

void SFieldExtend::ApplyCamera() const {
    // The eye comes from the camera without target_offset or shake, so both of them turn the view
    // about a fixed eye instead of moving it sideways.
    const d3d::Vector3 eye = core::camera_eye(camera);
    d3d::Vector3 at = camera.at + target_offset;
    if (shake != 0.0f) {
        // The absolute value keeps the range in ascending order for a negative amplitude: a shake
        // of -0.5 still gives -0.5 to 0.5. The random shift goes into the local look-at point, so
        // repeated calls do not make the stored camera drift.
        const float s = std::fabs(shake);
        const float_range_t range{-s, s};
        at.x += random_float_between(range);
        at.y += random_float_between(range);
        at.z += random_float_between(range);
    }
    D3D_SetView(eye, at, d3d::Vector3{0.0f, 1.0f, 0.0f});
}

namespace field_extend_local {

// One value of a glide: a factor of 1 or less takes the target at once; otherwise
// the value moves 1 / (factor / frames + 1) of the way, frames = step / unit. True
// while it is still more than 0.01 away.
bool GlideFieldValue(float& value, float wanted, float factor, double step, double unit) {
    if (factor <= 1.0f) {
        value = wanted;
        return false;
    }
    // A step of zero, below zero or NaN leaves the value alone and reports no movement, however
    // far the target is; it also keeps step / unit from becoming a zero divisor. The jump for
    // small factors comes earlier and so happens even without a step.
    if (!(step > 0.0)) return false;
    // With factor 4 and step equal to unit the share is 1 / (4 + 1), so a value of 0 heading for
    // 10 becomes 2. A step of two units gives 1 / (2 + 1) and reaches 3.33, which keeps the pace
    // roughly independent of the frame rate.
    value = static_cast<float>(value + (wanted - value) / (factor / (step / unit) + 1.0));
    return std::fabs(wanted - value) > 0.01f;
}

}  // namespace field_extend_local

bool SFieldExtend::ApproachPerspective(double step, double unit, const _FLDPERS& target) {
    // A unit of 0 would be a divisor in the glide, so it is used as the signal to copy the whole
    // target.
    if (unit == 0.0) {
        perspective = target;
        return false;
    }
    // Both arrays run in the order of the perspective_follow indices: field of view, aspect, near,
    // far. Reordering one of them would pair a value with another value's target or factor.
    float* values[4] = {&perspective.fov_y, &perspective.aspect, &perspective.z_near, &perspective.z_far};
    const float wanted[4] = {target.fov_y, target.aspect, target.z_near, target.z_far};
    bool moving = false;
    // The glide call stands to the left of the `||` on purpose: with `moving` first,
    // short-circuiting would skip every value after the first one still in motion.
    for (int i = 0; i < 4; ++i)
        moving =
            field_extend_local::GlideFieldValue(*values[i], wanted[i], perspective_follow[i], step, unit) ||
            moving;
    return moving;
}

bool SFieldExtend::ApproachCamera(const float target[6], double step, double unit) {
    // This order is shared by camera_follow, the target array and the limits filled by the loader:
    // 0 to 2 position, 3 yaw, 4 pitch, 5 distance. Yaw glides as a plain number, so going from 350
    // to 10 degrees turns back through 340 degrees instead of forward through 20.
    float* values[6] = {&camera.at.x, &camera.at.y,  &camera.at.z,
                        &camera.yaw,  &camera.pitch, &camera.distance};
    bool moving = false;
    for (int i = 0; i < 6; ++i) {
        if (unit == 0.0)
            *values[i] = target[i];
        else
            moving =
                field_extend_local::GlideFieldValue(*values[i], target[i], camera_follow[i], step, unit) ||
                moving;
    }
    return moving;
}

void SFieldExtend::ApplyLights() const {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    bool any = false;
    for (const core::light_slot_t& slot : lights) any = any || slot.enabled != 0;
    // With no slot enabled, lighting as a whole goes off and the method stops; the device's single
    // lights keep their old state, which has no effect while lighting is off.
    device->SetRenderState(d3d::rs::kLighting, any ? 1 : 0);
    if (!any) return;
    for (uint32_t i = 0; i < d3d::kMaxLights; ++i) {
        const core::light_slot_t& slot = lights[i];
        if (slot.enabled) {
            // The brightness is applied to a copy because the method can run again on the same
            // record, and scaling in place would compound. Diffuse and ambient are scaled;
            // specular goes out as stored.
            d3d::Light light = slot.light;
            if (brightness != 1.0f) {
                light.diffuse = scaled(light.diffuse, brightness);
                light.ambient = scaled(light.ambient, brightness);
            }
            device->SetLight(i, light);
        }
        // Disabled slots are switched off explicitly, so a light turned on by an earlier record
        // does not go on shining.
        device->LightEnable(i, slot.enabled != 0);
    }
}

void SFieldExtend::ApplyAmbient() const {
    // Brightness enters here as well as in ApplyLights, so after a change of brightness both
    // methods have to run for the scene to match.
    if (d3d::Device* device = D3DDevice())
        device->SetRenderState(d3d::rs::kAmbient, core::scale_ambient(ambient, brightness));
}

void SFieldExtend::ApplyFog() const {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    device->SetRenderState(d3d::rs::kFogEnable, fog.enabled ? 1 : 0);
    if (!fog.enabled) return;
    // Linear fog is wanted per vertex; if the device refuses that mode, table fog takes over.
    // Either way the other mode is set to none, so that only one of the two is linear.
    if (d3d::Failed(device->SetRenderState(d3d::rs::kFogVertexMode, d3d::fog::kLinear))) {
        device->SetRenderState(d3d::rs::kFogTableMode, d3d::fog::kLinear);
        device->SetRenderState(d3d::rs::kFogVertexMode, d3d::fog::kNone);
    } else {
        device->SetRenderState(d3d::rs::kFogTableMode, d3d::fog::kNone);
    }
    device->SetRenderState(d3d::rs::kFogColor, fog.colour);
    device->SetRenderState(d3d::rs::kRangeFogEnable, 1);
    float start = fog.start, end = fog.end;
    // An offset ties the fog to the camera's distance from its target. With distance 100, offset
    // 80, start 50 and end 200 the range becomes 70 to 220; zooming in to distance 20 moves it to
    // 0 and 140, the start being held at 0. An offset of 0 uses the range as written.
    if (fog.distance_offset != 0.0f) {
        start = std::max(0.0f, camera.distance - fog.distance_offset + fog.start);
        end = std::max(0.0f, camera.distance - fog.distance_offset + fog.end);
    }
    device->SetRenderState(d3d::rs::kFogStart, float_bits(start));
    device->SetRenderState(d3d::rs::kFogEnd, float_bits(end));
}

// ---- the loader ---------------------------------------------------------------------------------

bool CFieldExtend::ReadColour(const char* message, uint32_t* argb) {
    // All three numbers are read before the target is written, so a failed read leaves the old
    // colour. Just the low 8 bits of each number count: 255 128 0 gives 0xFFFF8000, while 300
    // wraps to 44.
    int32_t c[3];
    for (int32_t& v : c)
        if (!ReadInt(message, &v)) return false;
    *argb = 0xFF000000u | (static_cast<uint32_t>(c[0]) & 0xFFu) << 16 |
            (static_cast<uint32_t>(c[1]) & 0xFFu) << 8 | (static_cast<uint32_t>(c[2]) & 0xFFu);
    return true;
}

bool CFieldExtend::ReadLightColour(const char* message, d3d::ColorValue* out) {
    // Here the numbers are divided and not masked, so 510 gives 2.0, a light stronger than full.
    // Alpha is fixed at 1.
    int32_t c[3];
    for (int32_t& v : c)
        if (!ReadInt(message, &v)) return false;
    *out = {static_cast<float>(c[0]) / 255.0f, static_cast<float>(c[1]) / 255.0f,
            static_cast<float>(c[2]) / 255.0f, 1.0f};
    return true;
}

bool CFieldExtend::ReadDirection(const char* message, d3d::Vector3* out) {
    float azimuth, elevation;
    if (!ReadReal(message, &azimuth) || !ReadReal(message, &elevation)) return false;
    azimuth *= kDegree;
    elevation *= kDegree;
    // Azimuth turns from +x towards +z and elevation rises towards +y: 0 0 gives (1, 0, 0), 90 0
    // gives (0, 0, 1), and an elevation of -90 points straight down. The length is already 1 apart
    // from rounding, which the normalisation removes.
    const d3d::Vector3 d{std::cos(azimuth) * std::cos(elevation), std::sin(elevation),
                         std::sin(azimuth) * std::cos(elevation)};
    d3d::Vec3Normalize(out, d);
    return true;
}

bool CFieldExtend::Parse(char* token) {
    // ParseCommand consumes its command's arguments, so the token fetched at the end of each round
    // has to be a command word again. A null token ends the text, and a text without tokens
    // succeeds.
    while (token) {
        // The test relies on the order of keyword_t: values below title are not commands here. The
        // four shape words lie inside the command range but are valid solely as the argument of
        // bg_form, so they are turned away by name.
        const keyword_t word = find_keyword(token);
        if (word < keyword_t::title || word == keyword_t::flat || word == keyword_t::pipe ||
            word == keyword_t::sphere || word == keyword_t::landscape) {
            PrintError(kBadWord, token);
            return false;
        }
        if (!ParseCommand(static_cast<int32_t>(word))) return false;
        token = NextToken();
    }
    return true;
}

bool CFieldExtend::ParseCommand(int32_t command) {
    core::field_description_t& r = record_;
    // The light commands all work on slot 0; the text has no way to address another slot.
    core::light_slot_t& light0 = r.lights[0];
    switch (static_cast<keyword_t>(command)) {
        case keyword_t::title: {
            // The title command is checked but stored nowhere: the name and its numbers go into
            // locals. Six integers are required and up to six more may follow, the first absent
            // one ending the command.
            std::string name;
            if (!ReadName(kTitle, &name)) return false;
            int32_t value;
            for (int i = 0; i < 6; ++i)
                if (!ReadInt(kTitle, &value)) return false;
            for (int i = 6; i < 12; ++i) {
                bool given;
                if (!ReadOptionalInt(kTitle, &value, &given)) return false;
                if (!given) return true;
            }
            // One more token after the twelfth: a command is read next, anything else skipped.
            if (const char* more = NextToken(); more && IsCommand(more)) PushBack();
            return true;
        }
        case keyword_t::bg_image:
            if (!ReadName(kBgImage, &r.background.image) || !ReadReal(kBgImage, &r.background.scale_u) ||
                !ReadReal(kBgImage, &r.background.scale_v))
                return false;
            // 0 cannot come from ReadColour, which sets alpha to 0xFF, so it means that no colour
            // has been given and white is filled in. A black set earlier by bg_color is 0xFF000000
            // and survives.
            if (r.background.colour == 0) r.background.colour = 0xFFFFFFFFu;
            return true;
        case keyword_t::bg_color:
            return ReadColour(kBgColour, &r.background.colour);
        case keyword_t::bg_form: {
            const char* token = NextToken();
            switch (find_keyword(token)) {
                case keyword_t::flat:
                    r.background.form = 0;
                    return true;
                case keyword_t::pipe:
                    r.background.form = 1;
                    return true;
                case keyword_t::sphere:
                    r.background.form = 2;
                    return true;
                case keyword_t::landscape: {
                    r.background.form = 3;
                    bool given;
                    return ReadOptionalReal(kBgForm, &r.background.landscape, &given);
                }
                default:
                    return Fail(kBgForm, token);
            }
        }
        case keyword_t::sky:
            return ReadName(kSky, &r.sky.image) && ReadReal(kSky, &r.sky.scroll_u) &&
                   ReadReal(kSky, &r.sky.scroll_v);
        case keyword_t::camera: {
            // Reading into a local array first means a bad number leaves the whole camera as it
            // was. The range commands camera_pos and camera_zoom write straight into the record
            // and can stop half way.
            float v[6];
            for (float& f : v)
                if (!ReadReal(kCamera, &f)) return false;
            r.camera.at = {v[0], v[1], v[2]};
            r.camera.yaw = v[3] * kDegree;
            r.camera.pitch = v[4] * kDegree;
            r.camera.distance = v[5];
            return true;
        }
        case keyword_t::camera_pos:
            for (int i = 0; i < 3; ++i)
                if (!ReadReal(kCameraPos, &r.limits.lower[i])) return false;
            for (int i = 0; i < 3; ++i)
                if (!ReadReal(kCameraPos, &r.limits.upper[i])) return false;
            return true;
        case keyword_t::camera_axis: {
            float lower, upper;
            if (!ReadReal(kCameraAxis, &lower) || !ReadReal(kCameraAxis, &upper)) return false;
            r.limits.lower[3] = lower * kDegree;
            // Both limits have to be in radians before this call, because the unwrapping adds
            // turns of 2 pi. Elevation does not wrap round, so camera_angle takes its limits as
            // written.
            r.limits.upper[3] = unwrap_upper(r.limits.lower[3], upper * kDegree);
            return true;
        }
        case keyword_t::camera_angle: {
            float lower, upper;
            if (!ReadReal(kCameraAngle, &lower) || !ReadReal(kCameraAngle, &upper)) return false;
            r.limits.lower[4] = lower * kDegree;
            r.limits.upper[4] = upper * kDegree;
            return true;
        }
        case keyword_t::camera_zoom:
            return ReadReal(kCameraZoom, &r.limits.lower[5]) && ReadReal(kCameraZoom, &r.limits.upper[5]);
        case keyword_t::camera_speed:
            for (float& f : r.camera_follow)
                if (!ReadReal(kCameraSpeed, &f)) return false;
            return true;
        case keyword_t::camera_offset:
            return ReadReal(kCameraOffset, &r.target_offset.x) &&
                   ReadReal(kCameraOffset, &r.target_offset.y) && ReadReal(kCameraOffset, &r.target_offset.z);
        case keyword_t::perspective: {
            // The aspect starts with the screen's own value and is replaced if a fourth number
            // follows. The text puts it last, while the record holds it second, hence the changed
            // order in the assignment below.
            float fov, z_near, z_far, aspect = DefaultAspect();
            if (!ReadReal(kPerspective, &fov) || !ReadReal(kPerspective, &z_near) ||
                !ReadReal(kPerspective, &z_far))
                return false;
            bool given;
            if (!ReadOptionalReal(kPerspective, &aspect, &given)) return false;
            r.perspective = {fov * kDegree, aspect, z_near, z_far};
            return true;
        }
        case keyword_t::light: {
            d3d::ColorValue colour;
            if (!ReadLightColour(kLight, &colour) || !ReadDirection(kLight, &light0.light.direction))
                return false;
            // One colour fills all three parts, the ambient at a tenth. This overwrites what
            // light_diffuse, light_specular or light_ambient set before, so those refinements have
            // to come after the light command in the text.
            light0.light.diffuse = colour;
            light0.light.specular = colour;
            light0.light.ambient = scaled(colour, 0.1f);
            light0.enabled = 1;
            return true;
        }
        case keyword_t::light_diffuse:
            if (!ReadLightColour(kLightDiffuse, &light0.light.diffuse)) return false;
            // Giving a diffuse colour switches the light on; the specular, ambient and direction
            // commands change their part without doing so.
            light0.enabled = 1;
            return true;
        case keyword_t::light_specular:
            return ReadLightColour(kLightSpecular, &light0.light.specular);
        case keyword_t::light_ambient:
            return ReadLightColour(kLightAmbient, &light0.light.ambient);
        case keyword_t::light_dir:
            return ReadDirection(kLightDir, &light0.light.direction);
        case keyword_t::ambient:
            return ReadColour(kAmbient, &r.ambient);
        case keyword_t::specular:
            r.specular = 1;
            return true;
        case keyword_t::fog:
            if (!ReadReal(kFog, &r.fog.start) || !ReadReal(kFog, &r.fog.end) ||
                !ReadColour(kFog, &r.fog.colour))
                return false;
            // Set after all the arguments have been read, so a faulty fog line does not turn the
            // fog on.
            r.fog.enabled = 1;
            return true;
        case keyword_t::shadow: {
            if (!ReadReal(kShadow, &r.shadow.values[0]) || !ReadReal(kShadow, &r.shadow.values[1]))
                return false;
            bool given;
            return ReadOptionalReal(kShadow, &r.shadow.values[2], &given);
        }
        case keyword_t::shadowmap: {
            // The defaults go in first, so the command works without numbers, and `shadowmap 0.5`
            // gives strength 0.5 with bias 0.01. A following word is put back for Parse, which
            // judges it as a command.
            r.shadow.map_strength = 0.7f;
            r.shadow.map_bias = 0.01f;
            // Anything that is not a real ends the command and is read as the next one.
            for (float* value : {&r.shadow.map_strength, &r.shadow.map_bias}) {
                const char* token = NextToken();
                if (!token) return true;
                if (!IsReal(token) || !ToReal(token, value)) {
                    PushBack();
                    return true;
                }
            }
            return true;
        }
        case keyword_t::glare: {
            float reals[3] = {0.3f, 0.0f, 0.06f};  // level, scene alpha, spread
            int32_t ints[2] = {4, 2};              // streaks, steps
            // Once one value is absent, `given` stops all further reads and the rest keep their
            // defaults: `glare 0.5` sets the level and leaves 0, 0.06, 4 and 2. The record lists
            // these values in another order than the text, as the assignment below shows.
            bool given = true;
            for (float& f : reals)
                if (given && !ReadOptionalReal(kGlare, &f, &given)) return false;
            for (int32_t& i : ints)
                if (given && !ReadOptionalInt(kGlare, &i, &given)) return false;
            r.glare = {ints[0], ints[1], reals[2], reals[0], reals[1]};
            return true;
        }
        default:
            return Fail(kBadWord, CurrentToken());
    }
}

bool LoadFieldDescription(core::field_description_t& record, const char* path) {
    if (!path) return false;
    const std::wstring wide = ToWide(path);
    DataFindRecord found;
    // Looking for the file first lets a field without a description return quietly, before any
    // loading is tried.
    if (!FindDataFileW(wide.c_str(), &found, nullptr)) return false;
    CFieldExtend loader(record);
    uint32_t size = 0;
    // The block belongs to this function and is released on return, so nothing in the record may
    // point into the text. The loader holds the caller's record by reference and writes to it
    // directly.
    local_block_t block = LoadFileToMemory(wide.c_str(), &size, 0);
    if (!block || size == 0) return false;
    loader.set_path(path);
    return loader.LoadFromMemory(block.get(), size);
}

}  // namespace quenlow::field
