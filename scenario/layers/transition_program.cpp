#include "scenario/layers/transition_program.h"

namespace quenlow::scenario {

namespace {

namespace d3d = platform::d3d;

constexpr const char* kVertex = R"(#version 120
varying vec2 vUv;
varying vec2 vRuleUv;
varying vec4 vColour;
void main() {
    gl_Position = ftransform();
    vUv = gl_MultiTexCoord0.xy;
    vRuleUv = gl_MultiTexCoord1.xy;
    vColour = gl_Color;
}
)";

// A rule value v shows once the progress p passes 1 − v, fading in over the edge:
// shown = (v + p × (1 + edge) − 1) / edge, so nothing shows at p = 0 and all at 1.
// The value is the rule's brightness times its alpha: grey rules and rules drawn in
// their alpha both work.
constexpr const char* kFragment = R"(#version 120
uniform sampler2D Picture;
uniform sampler2D Rule;
uniform float Smooth;
varying vec2 vUv;
varying vec2 vRuleUv;
varying vec4 vColour;
void main() {
    vec4 texel = texture2D(Picture, vUv);
    vec4 rule = texture2D(Rule, vRuleUv);
    float value = rule.a * dot(rule.rgb, vec3(0.299, 0.587, 0.114));
    float edge = max(Smooth, 0.0001);
    float shown = clamp((value + vColour.a * (1.0 + edge) - 1.0) / edge, 0.0, 1.0);
    gl_FragColor = vec4(texel.rgb * vColour.rgb, texel.a * shown);
}
)";

d3d::GlslProgram Build() {
    d3d::GlslProgram p;
    p.techniques.push_back({"universal", kVertex, kFragment, 0});
    p.stage_samplers = {{"Picture", 0}, {"Rule", 1}};
    return p;
}

}  // namespace

const d3d::GlslProgram& TransitionProgram() {
    static const d3d::GlslProgram program = Build();
    return program;
}

void RegisterTransitionProgram() {
    d3d::RegisterGlslProgram("transition", TransitionProgram());
}

}  // namespace quenlow::scenario
