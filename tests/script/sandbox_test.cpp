// What scripts may reach: precompiled chunks only from the game's archives, no
// file writing, process exit or debug library, and a time limit on every call.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "engine/script/LuaScript.h"
#include "engine/script/script_sandbox.h"
#include "olib/pak.h"
#include "platform/os/sync.h"
#include "platform/os/text.h"
#include "tests/script/script_fixture.h"
#include "tests/support/pak_writer.h"

namespace quenlow::script_testing {
namespace sandbox_test {

// Tests here may open archives and shorten the script time limit, both of which last beyond a
// single test, so the teardown closes the archives and puts the limit back after the script
// engine's own teardown.
class SandboxTest : public ScriptTest {
protected:
    void TearDown() override {
        ScriptTest::TearDown();
        PakShutdown();
        script::g_script_time_limit_ms = saved_limit_;
    }

    // The precompiled form of a chunk.
    static std::string Compile(const std::string& text) {
        // A separate state keeps the engine under test out of this. It needs no libraries, because
        // the text is compiled but not run.
        lua_State* state = luaL_newstate();
        EXPECT_EQ(luaL_loadstring(state, text.c_str()), 0);
        std::string chunk;
        // Dumps the function that luaL_loadstring left on top of the stack. Lua hands over the
        // bytes in pieces, so the writer appends each one; returning 0 tells it to go on.
        lua_dump(
            state,
            [](lua_State*, const void* p, size_t size, void* out) {
                static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
                return 0;
            },
            &chunk);
        lua_close(state);
        return chunk;
    }

    // Read when the fixture is constructed, before a test body can change the limit.
    uint32_t saved_limit_ = script::g_script_time_limit_ms;
};

TEST_F(SandboxTest, PrecompiledChunksComeOnlyFromTheGamesArchives) {
    Start();
    // A loose precompiled file, sound or damaged, is refused with a logged error.
    const std::string compiled = Compile("note('compiled')");
    // Keeps the first 12 bytes, so the file still begins like a precompiled chunk, and follows
    // them with bytes of 0xff. It must be refused with the same message as the sound file, not
    // fail somewhere inside the loader.
    std::string damaged = compiled.substr(0, 12) + std::string(87, '\xff');
    sandbox.WriteFile("program/script/loose.scb", compiled);
    sandbox.WriteFile("program/script/damaged.scb", damaged);
    for (const char* name : {"loose", "damaged"}) {
        // Without this the messages of the first file would satisfy the checks for the second.
        log.clear();
        EXPECT_FALSE(LoadScript(PathOf(name).c_str())) << name;
        EXPECT_TRUE(log.contains("loading buffer : SCRIPT SYNTAX ERROR : ")) << log.text();
        EXPECT_TRUE(log.contains("precompiled chunks are accepted only from the game's archives"))
            << log.text();
    }
    // Neither file may have run, not even in part.
    EXPECT_EQ(Notes(), "");

    // The same bytes as a member of an archive of the program folder run.
    ASSERT_TRUE(testing_support::PakWriter()
                    .File("script\\packed.scb", compiled)
                    .WriteTo(sandbox.program() + "game00.pak"));
    platform::os::Event done(true, false);
    ASSERT_TRUE(PakOpen(platform::os::WideFromUtf8(sandbox.program() + "game00.pak").c_str(), &done));
    // PakOpen reports through the event, so the test waits for it before it asks for a member.
    ASSERT_TRUE(done.Wait(10000));
    EXPECT_TRUE(LoadScript(PathOf("packed").c_str()));
    EXPECT_EQ(Notes(), "compiled");
}

TEST_F(SandboxTest, APrecompiledMemberRunsOnlyWhenItMatchesItsArchivesCheckValue) {
    Start();
    const std::string compiled = Compile("note('compiled')");
    // Damaged after the archive was built: the bytes no longer match the check value.
    std::string damaged = compiled;
    // XOR with a nonzero value is certain to change the byte, and the length stays the same, so
    // the contents alone differ from `compiled`.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x5A);
    // "sound" keeps the check value the writer gives it. "damaged" has changed bytes under the
    // value of the good ones, and "unchecked" has good bytes under 0. "twin" is a changed chunk
    // under 0 with a source file beside it.
    ASSERT_TRUE(testing_support::PakWriter()
                    .File("script\\sound.scb", compiled)
                    .File("script\\damaged.scb", damaged)
                    .MemberCheck("script\\damaged.scb", PakCheckValue(compiled.data(), compiled.size()))
                    .File("script\\unchecked.scb", compiled)
                    .MemberCheck("script\\unchecked.scb", 0)
                    .File("script\\twin.scb", damaged)
                    .MemberCheck("script\\twin.scb", 0)
                    .File("script\\twin.lua", "note('source')")
                    .WriteTo(sandbox.program() + "game00.pak"));
    platform::os::Event done(true, false);
    ASSERT_TRUE(PakOpen(platform::os::WideFromUtf8(sandbox.program() + "game00.pak").c_str(), &done));
    ASSERT_TRUE(done.Wait(10000));

    EXPECT_TRUE(LoadScript(PathOf("sound").c_str()));
    // A check value of 0 does not let a chunk through: good bytes under it are refused with the
    // same message as changed ones.
    for (const char* name : {"damaged", "unchecked"}) {
        log.clear();
        EXPECT_FALSE(LoadScript(PathOf(name).c_str())) << name;
        EXPECT_TRUE(log.contains("loading buffer : SCRIPT SYNTAX ERROR : ")) << log.text();
        EXPECT_TRUE(
            log.contains(name + std::string(".scb: the precompiled chunk does not match the check value")))
            << log.text();
    }
    // A refused chunk with a source file of the same name: the source runs.
    log.clear();
    EXPECT_TRUE(LoadScript(PathOf("twin").c_str()));
    EXPECT_TRUE(log.contains("warning: LoadScript: ")) << log.text();
    EXPECT_TRUE(log.contains("twin.lua")) << log.text();
    // "compiled" comes from "sound" and "source" from twin.lua; the refused chunks added no note.
    EXPECT_EQ(Notes(), "compiled,source");
}

TEST_F(SandboxTest, AStrayLoosePrecompiledFileFallsBackToItsSourceFile) {
    WriteScript("trial", "note('source')");
    sandbox.WriteFile("program/script/trial.scb", Compile("note('stray')"));
    Start();
    const std::string path = PathOf("trial");
    // If the path named the source file, the rest would pass without trying the fallback at all.
    ASSERT_EQ(path.substr(path.size() - 4), ".scb");  // the precompiled form is found first
    EXPECT_TRUE(LoadScript(path.c_str()));
    EXPECT_EQ(Notes(), "source");
    EXPECT_TRUE(log.contains("warning: LoadScript: ")) << log.text();
    EXPECT_TRUE(
        log.contains("trial.scb: precompiled chunks are accepted only from the game's archives; its "
                     "source file is run in its place."))
        << log.text();
    // Falling back is a warning; the syntax error is kept for a chunk that has no source to run
    // instead.
    EXPECT_FALSE(log.contains("SCRIPT SYNTAX ERROR")) << log.text();
}

TEST_F(SandboxTest, ChunksMadeByScriptsMustBeText) {
    // Both loadstring and load must return nil and a message for binary input. The reader passed
    // to load gives the chunk once and then nil, which ends the input. The last two notes check
    // that text still works: a whole string, an empty input, which compiles to a function, and
    // text in two pieces, 'return ' and '4', which gives 4.
    WriteScript("funcs",
                "function probe(binary)\n"
                "  local f, e = loadstring(binary)\n"
                "  note(tostring(f), (string.find(e, 'precompiled', 1, true)) ~= nil)\n"
                "  local given = false\n"
                "  f, e = load(function() if given then return nil end given = true return binary end)\n"
                "  note(tostring(f), (string.find(e, 'precompiled', 1, true)) ~= nil)\n"
                "  note(loadstring('return 1 + 2')(), load(function() return nil end) ~= nil)\n"
                "  local parts = {'return ', '4'}\n"
                "  note(load(function() return table.remove(parts, 1) end)())\n"
                "end\n");
    Start();
    ASSERT_TRUE(LoadScript(PathOf("funcs").c_str()));
    // The call receives a pointer to this vector, so it has to live until the call returns.
    const std::vector<ScriptValue> arguments{ScriptValue::String(Compile("note('ran')"))};
    ASSERT_TRUE(CallLuaFunction({"probe", nullptr, 0, &arguments}));
    // Values of one note are joined by spaces and the notes by commas, so these are four notes.
    EXPECT_EQ(Notes(), "nil true,nil true,3 true,4");
}

TEST_F(SandboxTest, ScriptsCannotWriteFilesEndTheProcessOrReachTheDebugLibrary) {
    // type() of a missing field gives "nil" without raising an error, so one call can list them
    // all. pcall is not the last argument, so just its first result, false, reaches note and the
    // error message is dropped.
    WriteScript("funcs",
                "function probe()\n"
                "  note(type(dofile), type(loadfile), type(debug), type(os.exit), type(os.remove),\n"
                "       type(os.rename), type(os.tmpname), type(io.open), type(io.output), type(io.lines))\n"
                "  note(pcall(require, 'debug'), type(os.time), type(os.date), type(io.write))\n"
                "end\n");
    Start();
    ASSERT_TRUE(LoadScript(PathOf("funcs").c_str()));
    ASSERT_TRUE(CallLuaFunction({"probe", nullptr, 0, nullptr}));
    // Must stop the test on failure, since the lines below index both notes.
    ASSERT_EQ(script_notes().size(), 2u);
    EXPECT_EQ(script_notes()[0], "nil nil nil nil nil nil nil nil nil nil");
    EXPECT_EQ(script_notes()[1].substr(0, 6), "false ");
    // Removing the rest must not take away os.time, os.date and io.write.
    EXPECT_NE(script_notes()[1].find("function function function"), std::string::npos);
}

TEST_F(SandboxTest, ACallPastTheTimeLimitIsStoppedAsAScriptError) {
    // Short, because two calls and one load below each run until they are stopped.
    script::g_script_time_limit_ms = 100;
    // In "stubborn" the inner pcall catches the error and the outer loop starts again, so an error
    // raised just once would not end the call.
    WriteScript("funcs",
                "function spin() while true do end end\n"
                // Catching the error does not buy more time.
                "function stubborn() while true do pcall(function() while true do end end) end end\n"
                "function quick() note('quick') return 1 end\n");
    Start();
    ASSERT_TRUE(LoadScript(PathOf("funcs").c_str()));
    for (const char* name : {"spin", "stubborn"}) {
        log.clear();
        EXPECT_FALSE(CallLuaFunction({name, nullptr, 0, nullptr})) << name;
        EXPECT_TRUE(log.contains("SCRIPT RUNTIME ERROR : ")) << log.text();
        EXPECT_TRUE(log.contains("ran past its time limit")) << log.text();
    }
    // The next call has its own time.
    EXPECT_TRUE(CallLuaFunction({"quick", nullptr, 0, nullptr}));
    // Shows that the time used up by the two stopped calls is not charged to a later one.
    EXPECT_EQ(Notes(), "quick");

    // A chunk that never ends while it loads is stopped the same way.
    WriteScript("endless", "while true do end\n");
    log.clear();
    EXPECT_FALSE(LoadScript(PathOf("endless").c_str()));
    // "executing buffer" instead of "loading buffer": the text compiled, and the limit struck
    // while the chunk was running.
    EXPECT_TRUE(log.contains("executing buffer : SCRIPT RUNTIME ERROR : ")) << log.text();
}

}  // namespace sandbox_test
}  // namespace quenlow::script_testing
