// The end of start-up: the start-up script runs only once the archives' indexes are
// complete, so a script kept in an archive is found however long indexing takes.
#include <gtest/gtest.h>

#include <string>

#include "app/shell_services_impl.h"
#include "app/startup.h"
#include "app/version_info.h"
#include "engine/script/LuaScript.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/pak.h"
#include "olib/text_convert.h"
#include "scenario/scene_services.h"
#include "tests/app/sample_script.h"
#include "tests/support/log_capture.h"
#include "tests/support/pak_writer.h"
#include "tests/support/sandbox.h"

namespace startup_script_test {

using namespace quenlow::app;

using app_test::SampleScript;

TEST(StartUpScriptTest, WaitsForTheArchivesBeforeTheScriptRuns) {
    testing_support::Sandbox sandbox;
    InstallVersionInfo();
    InstallFileIdTables();
    ResetLogPathForTests();
    // Enough members that indexing is still under way when start-up reaches the script.
    testing_support::PakWriter pak;
    for (int i = 0; i < 30000; ++i) pak.File("filler\\f" + std::to_string(i) + ".txt", "x");
    pak.File("script\\_global.lua", SampleScript("_global.lua"));
    pak.File("script\\trial.lua", SampleScript("trial.lua"));
    pak.File("script\\opening.lua", SampleScript("opening.lua"));
    pak.File("script\\cave_mouth.lua", SampleScript("cave_mouth.lua"));
    ASSERT_TRUE(pak.WriteTo(sandbox.program() + "data.pak"));

    testing_support::LogCapture log;
    const char* pattern = GetDataPathA(g_data_file_table, 0, "*.pak");
    ASSERT_NE(pattern, nullptr);
    PakMountAll(ToWide(pattern, -1, CP_THREAD_ACP).c_str());
    EXPECT_TRUE(RunStartUpScript());
    EXPECT_TRUE(log.contains("trial: top")) << log.text();
    TeardownGame();
    StopScriptEngine();
    PakShutdown();
    ResetLogPathForTests();
}

}  // namespace startup_script_test
