/*
 * Holds the GLSL source of a per-pixel lit material and assembles it into one program description
 * with eight techniques. They share one vertex shader, which hands on position, normal and tangent
 * untransformed, and one fragment source that is compiled differently by the value of KIND.
 * Registering asks for the description, which is built on first use and kept. The uniform, sampler
 * and block field names in the tables of build() have to match the names declared in the shader
 * text, so a rename must be made in both places.
 */
#include "field/normal_map_program.h"

#include <string>

namespace quenlow::field {

namespace {

namespace d3d = platform::d3d;

// Positions through the device's transforms; lighting happens per pixel in the
// mesh's own space, where the lights and the eye are given.
constexpr const char* kVertex = R"(#version 120
uniform mat4 mTex0;
uniform mat4 mTex1;
varying vec3 vPos;
varying vec3 vNormal;
varying vec3 vTangent;
varying vec2 vUv;
varying vec2 vUv1;
varying vec4 vColour;
varying vec4 vClip;
varying float vDepth;
void main() {
    gl_Position = ftransform();
    vClip = gl_Position;
    vPos = gl_Vertex.xyz;
    vNormal = gl_Normal;
    vTangent = gl_MultiTexCoord2.xyz;
    vUv = (mTex0 * vec4(gl_MultiTexCoord0.xy, 1.0, 0.0)).xy;
    vUv1 = (mTex1 * vec4(gl_MultiTexCoord0.xy, 1.0, 0.0)).xy;
    vColour = gl_Color;
    vDepth = length((gl_ModelViewMatrix * gl_Vertex).xyz);
}
)";

constexpr const char* kFragment = R"(
uniform sampler2D DecaleTex;
uniform sampler2D NormalMap;
uniform sampler2D ReflectMap;
uniform samplerCube CubeMap;
uniform sampler2D UnderMap;
uniform vec4 vEyePos;
uniform vec4 AmbientColor;
uniform vec4 LightSpecular;
uniform float Power;
uniform vec4 vFog;
uniform float WaterWave;
uniform float UnderWave;
uniform float HeightScale;
uniform float ReflectEnable;
uniform float CubeEnable;
uniform vec4 Material_diffuse[1];
uniform vec4 Material_ambient[1];
uniform vec4 Material_emissive[1];
uniform float LightObj_type[8];
uniform vec4 LightObj_diffuse[8];
uniform vec4 LightObj_specular[8];
uniform vec4 LightObj_ambient[8];
uniform vec3 LightObj_position[8];
uniform vec3 LightObj_direction[8];
uniform float LightObj_attenuation0[8];
uniform float LightObj_attenuation1[8];
uniform float LightObj_attenuation2[8];
varying vec3 vPos;
varying vec3 vNormal;
varying vec3 vTangent;
varying vec2 vUv;
varying vec2 vUv1;
varying vec4 vColour;
varying vec4 vClip;
varying float vDepth;

bool light_is_on(float kind) {
    return kind >= 0.5 && kind <= 3.5;
}

void lighting(vec3 n, vec3 v, out vec3 diffuse, out vec3 specular) {
    diffuse = AmbientColor.rgb * Material_ambient[0].rgb + Material_emissive[0].rgb;
    specular = vec3(0.0);
    // The loop ends after the last light that is on: the renderer runs a loop's body
    // for every pixel, the lights that are off included, until the loop ends.
    int lights = 0;
    for (int i = 0; i < 8; ++i)
        if (light_is_on(LightObj_type[i])) lights = i + 1;
    for (int i = 0; i < lights; ++i) {
        float kind = LightObj_type[i];
        if (!light_is_on(kind)) continue;
        vec3 l;
        float attenuation = 1.0;
        if (kind > 2.5) {
            l = -LightObj_direction[i];
        } else {
            vec3 d = LightObj_position[i] - vPos;
            float distance = length(d);
            l = d / max(distance, 0.000001);
            attenuation = 1.0 / max(LightObj_attenuation0[i] + LightObj_attenuation1[i] * distance +
                                    LightObj_attenuation2[i] * distance * distance, 0.000001);
        }
        l = normalize(l);
        float nl = max(dot(n, l), 0.0);
        diffuse += attenuation * (LightObj_ambient[i].rgb * Material_ambient[0].rgb +
                                  LightObj_diffuse[i].rgb * Material_diffuse[0].rgb * nl);
        if (Power > 0.0 && nl > 0.0)
            specular += attenuation * LightObj_specular[i].rgb * LightSpecular.rgb *
                        pow(max(dot(n, normalize(l + v)), 0.0), Power);
    }
}

// The tangent frame from the screen-space change of position and texture coordinates.
mat3 tangent_frame(vec3 n, vec3 p, vec2 uv) {
    vec3 dp1 = dFdx(p);
    vec3 dp2 = dFdy(p);
    vec2 duv1 = dFdx(uv);
    vec2 duv2 = dFdy(uv);
    vec3 dp2perp = cross(dp2, n);
    vec3 dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float scale = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-20));
    return mat3(t * scale, b * scale, n);
}

// The frame the field map stored with the vertices: the tangent set holds T × N, so T
// is N × it and the direction in which v grows is its opposite (for a texture that is
// not mirrored; a mirrored one reads its v lean turned over). A mesh without a
// stored frame gets the one from the screen-space change.
mat3 stored_frame(vec3 n, vec3 p, vec2 uv) {
    vec3 s = vTangent - n * dot(n, vTangent);
    if (dot(s, s) < 1e-8) return tangent_frame(n, p, uv);
    s = normalize(s);
    return mat3(cross(n, s), -s, n);
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(vEyePos.xyz - vPos);
    vec2 uv = vUv;
#if KIND >= 2
    mat3 frame = stored_frame(n, vPos, uv);
#if KIND == 3
    float height = texture2D(NormalMap, uv).a;
    uv += (v * frame).xy * (height * HeightScale);
#endif
    n = normalize(frame * (texture2D(NormalMap, uv).rgb * 2.0 - 1.0));
#endif
    vec4 texel = texture2D(DecaleTex, uv);
#if KIND == 1
    texel *= texture2D(DecaleTex, vUv1);
    texel.a = min(texel.a * 2.0, 1.0);
#endif
    vec3 diffuse;
    vec3 specular;
    lighting(n, v, diffuse, specular);
    vec4 colour = vec4(texel.rgb * diffuse * vColour.rgb + specular, texel.a * Material_diffuse[0].a * vColour.a);
#if KIND >= 4
    vec2 screen = vClip.xy / vClip.w * 0.5 + 0.5;
    vec3 mirrored = colour.rgb;
    if (ReflectEnable > 0.5) mirrored = texture2D(ReflectMap, screen + n.xz * WaterWave).rgb;
    if (CubeEnable > 0.5) mirrored = textureCube(CubeMap, reflect(-v, n)).rgb;
#if KIND == 4 || KIND == 7
    colour.rgb = mix(colour.rgb, mirrored, 0.5);
#elif KIND == 5
    colour.rgb = mix(colour.rgb, mirrored, 0.6);
#endif
#if KIND >= 6
    vec3 under = texture2D(UnderMap, screen + n.xz * UnderWave).rgb;
    colour.rgb = mix(under, colour.rgb, 0.5);
#endif
#endif
    if (vFog.y != 0.0) colour.rgb = mix(gl_Fog.color.rgb, colour.rgb, clamp(vFog.x + vFog.y * vDepth, 0.0, 1.0));
    gl_FragColor = colour;
}
)";

// Fills the description in three parts: the techniques with their sources, the texture samplers,
// and the layouts by which whole light and material structures are spread over separate uniforms.
d3d::GlslProgram build() {
    d3d::GlslProgram p;
    // The position in this list is the technique's KIND, so the order must stay in step with the
    // #if tests and with field_technique_t. KIND 1 multiplies in a second lookup of the same
    // texture and doubles the alpha; 2 and up bend the normal, and 3 first shifts the coordinates
    // by the height in the normal map's alpha. 4, 5 and 7 blend in a reflection at 0.5, 0.6 and
    // 0.5, while 6 and 7 blend the result half and half with UnderMap.
    const char* names[] = {"DefaultMap", "DefaultMap2", "NormalMap", "ParallaxMap",
                           "ReflectMap", "WaterMap",    "UnderMap",  "WaterUnderMap"};
    // GLSL wants #version ahead of everything but comments and white space, so the define goes
    // after it and before the shared source. For kind 3 the text opens with "#version 120", then
    // "#define KIND 3".
    for (int kind = 0; kind < 8; ++kind)
        p.techniques.push_back({names[kind], kVertex,
                                "#version 120\n#define KIND " + std::to_string(kind) + "\n" + kFragment, 0});
    // Gives each sampler of the fragment source its own number; textures have to be set under the
    // same numbers to reach the right sampler.
    p.samplers = {{"DecaleTex", 0}, {"NormalMap", 1}, {"ReflectMap", 2}, {"CubeMap", 3}, {"UnderMap", 4}};
    // Eight elements of 104 bytes, the size of D3DLIGHT9. The count equals the array length in the
    // shader, so both change together.
    d3d::GlslBlock lights{"LightObj", 8, 104, {}};
    // Byte offset, then number of components. The type takes 4 bytes, so diffuse starts at 4, and
    // its four floats put specular at 20. Direction ends at 76 and attenuation starts at 84: the
    // range and falloff between them are not passed on, nor are the two cone angles after 96. The
    // type is an enumeration in the structure but a float in the shader, and is the one field
    // marked true.
    lights.fields = {{"LightObj_type", 0, 1, true},           {"LightObj_diffuse", 4, 4, false},
                     {"LightObj_specular", 20, 4, false},     {"LightObj_ambient", 36, 4, false},
                     {"LightObj_position", 52, 3, false},     {"LightObj_direction", 64, 3, false},
                     {"LightObj_attenuation0", 84, 1, false}, {"LightObj_attenuation1", 88, 1, false},
                     {"LightObj_attenuation2", 92, 1, false}};
    // One element laid out as D3DMATERIAL9: four colours of 16 bytes each, then the power at 64,
    // 68 bytes in all. The shader still declares its material uniforms as arrays of one, hence the
    // [0] there.
    d3d::GlslBlock material{"Material", 1, 68, {}};
    material.fields = {{"Material_diffuse", 0, 4, false},
                       {"Material_ambient", 16, 4, false},
                       {"Material_specular", 32, 4, false},
                       {"Material_emissive", 48, 4, false},
                       {"Material_power", 64, 1, false}};
    p.blocks = {lights, material};
    return p;
}

}  // namespace

const d3d::GlslProgram& NormalMapProgram() {
    // Built at the first call and kept until the program exits, so the reference handed out stays
    // valid and later calls do not assemble the strings again.
    static const d3d::GlslProgram program = build();
    return program;
}

// Effects of this name can find the program only after this call, so it has to run before the
// first of them is created.
void RegisterNormalMapProgram() {
    d3d::RegisterGlslProgram("NormalMap", NormalMapProgram());
}

}  // namespace quenlow::field
