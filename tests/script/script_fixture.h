// The script host's test bench: a sandbox program folder with scripts written as
// text, a fake scene player that owns the "Script" processes, a capture of the log,
// and a native `note` function through which scripts report what ran.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/process.h"
#include "engine/script/LuaScript.h"
#include "engine/script/script_events.h"
#include "engine/script/script_hooks.h"
#include "graphics/shell_services.h"
#include "olib/file_ids.h"
#include "platform/os/debug_output.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace quenlow::script_testing {

using LogCapture = testing_support::LogCapture;

// Owns one CProcess per "Script" process it is asked for, as the scene player does.
class FakeScenePlayer : public script::scene_player_i {
public:
    FakeScenePlayer() { script::scene_player = this; }
    ~FakeScenePlayer() override {
        script::scene_player = nullptr;
        while (!processes.empty()) processes.pop_back();
    }

    void create_script_process() override { processes.push_back(std::make_unique<CProcess>("Script")); }
    void release_process(CProcess* process) override {
        auto it = std::find_if(processes.begin(), processes.end(),
                               [&](const auto& p) { return p.get() == process; });
        if (it != processes.end()) processes.erase(it);
    }
    bool call_script(const char* path, const char* label) override {
        calls.push_back(std::string(path) + "[" + label + "]");
        return PushScriptFrame(path, label, ": CallScript:");
    }
    void clear_auto_mode() override { ++auto_mode_cleared; }
    void toggle_skip_mode() override { app::skip_mode = app::skip_mode ? 0 : 1; }

    std::vector<std::unique_ptr<CProcess>> processes;
    std::vector<std::string> calls;
    int auto_mode_cleared = 0;
};

// What scripts reported through `note`, in order.
std::vector<std::string>& script_notes();

// Every test starts without an engine, with `note` registered in each new state.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        ResetScriptInitFlagForTests();
        script_notes().clear();
        script_hooks::open_script_api = [](lua_State* state) { RegisterNote(state); };
    }
    void TearDown() override {
        StopScriptEngine();
        script_hooks::open_script_api = nullptr;
        app::skip_mode = 0;
        while (!ProcessStack().empty()) ProcessStack().pop_back();
    }

    // Writes "script\<name>.lua" in the program folder.
    void WriteScript(const std::string& name, const std::string& text) {
        sandbox.WriteFile("program/script/" + name + ".lua", text);
    }
    // The path a frame holds for a script name.
    static std::string PathOf(const std::string& name);

    // Starts the engine with an empty start-up chunk unless one was written.
    void Start() {
        if (!sandbox.Exists("program/script/_global.lua")) WriteScript("_global", "-- start-up\n");
        ASSERT_TRUE(StartScriptEngine());
    }

    static void RegisterNote(lua_State* state);
    // The notes joined by ",".
    static std::string Notes();

    testing_support::Sandbox sandbox;
    LogCapture log;
    FakeScenePlayer player;
};

}  // namespace quenlow::script_testing
