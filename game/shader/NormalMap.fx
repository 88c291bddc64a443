// The field material shader. Its techniques are a GLSL program built into the
// game (registered as "NormalMap"); this file only lets the effect be loaded by name.
