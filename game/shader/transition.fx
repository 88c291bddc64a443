// The rule-image wipe of the scene's layers. Its technique "universal" is a GLSL
// program built into the game (registered as "transition"); this file only lets the
// effect be loaded by name.
