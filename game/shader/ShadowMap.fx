// The field shadow map. Its technique "RenderShadowScene" (two passes) is a GLSL
// program built into the game (registered as "ShadowMap"); this file only lets the
// effect be loaded by name.
