// What the effect test's script functions need of the developer's "EffTest" scene,
// which lives with the field scenes above the scene player. The field side installs
// its service at start-up; until then there is no scene and every function gives
// its empty answer. Main thread only.
#pragma once

#include <string>

struct luaL_Reg;

namespace quenlow::scenario {

class effect_test_services_i {
public:
    virtual ~effect_test_services_i() = default;
    // Makes a new scene (the caller released the old one); true when its set-up
    // succeeded.
    virtual bool create() = 0;
    virtual bool exists() = 0;
    // Drops the scene's reference; it goes with its last one.
    virtual void release() = 0;
    virtual bool load(const std::string& a, const std::string& b) = 0;
    // Both enable switches: update and draw.
    virtual void set_enable(bool on) = 0;
    virtual bool add_object(const std::string& name, const float values[9]) = 0;
    // The exit on the ground (x, z, radius; 0 removes it); false without a scene.
    virtual bool set_exit(float x, float z, float radius) = 0;
    // One update with a step of 0 and one draw.
    virtual void draw_once() = 0;
    // The test object's start; the process active, shown and on top. False without a
    // scene (one whose set-up failed still starts, so that the user can leave it).
    virtual bool begin() = 0;
};

// Null uninstalls.
void InstallEffectTestServices(effect_test_services_i* services);
effect_test_services_i* EffectTestServices();

const luaL_Reg* EffectTestScriptFunctions();

}  // namespace quenlow::scenario
