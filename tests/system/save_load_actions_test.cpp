// The save and load actions: the quick save and quick load, the questions and
// notices around a menu's save, the order of the callback and the notice, and the
// restart after a failed load.
#include "system/save_load_actions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "system/game_save.h"
#include "tests/system/save_fixture.h"

namespace save_load_actions_test {

namespace sys = quenlow::system;
using save_fixture::SaveFolderTest;

class ActionsTest : public SaveFolderTest {
protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        sys::save_action_hooks_t& hooks = sys::SaveActionHooks();
        hooks.play_sound = [this](const char* name) { events.push_back(std::string("sound ") + name); };
        hooks.system_voice = [this](const char* name, const char* fallback) {
            events.push_back(std::string("voice ") + name + (fallback ? std::string(" ") + fallback : ""));
            return false;
        };
        hooks.open_box = [this](bool nested, const std::string& text, const std::string&, uint32_t type,
                                std::function<void(int32_t)> answer) {
            events.push_back("box " + std::to_string(type) + (nested ? " nested" : ""));
            box_texts.push_back(text);
            answers.push_back(std::move(answer));
        };
        hooks.mark_interrupted = [this] { events.push_back("interrupted"); };
        hooks.restart_scenario = [this] { events.push_back("restart"); };
        sys::SaveImage& image = sys::NormalSaveImage();
        image.header.mark = -1;
        sys::SetHeaderText(image.header.title, "now");
        image.body = {'b'};
    }
    void TearDown() override {
        sys::SaveActionHooks() = {};
        SaveFolderTest::TearDown();
    }
    // Answers the newest open box.
    void Answer(int32_t result) {
        ASSERT_FALSE(answers.empty());
        auto answer = std::move(answers.back());
        answers.pop_back();
        if (answer) answer(result);
    }
    sys::saveload_callback_t Recorder() {
        return [this](int32_t result) { events.push_back("result " + std::to_string(result)); };
    }
    using events_t = std::vector<std::string>;

    events_t events;
    std::vector<std::string> box_texts;
    std::vector<std::function<void(int32_t)>> answers;
};

TEST_F(ActionsTest, AQuickSaveOntoAPresentSlotAsksNothingAndShowsNoNotice) {
    WriteSlot(0, "old");
    sys::ScanSaveSlots(true);
    EXPECT_FALSE(sys::OnSaveLoadCommand(40400, -1, -1));
    EXPECT_EQ(events, (events_t{"voice pre_save_no_ask", "voice post_save se001"}));
    EXPECT_EQ(SlotTitle(0), "now");
}

TEST_F(ActionsTest, AQuickLoadAsksEvenForAnEmptySlotAndItsFailureRestartsTheScenario) {
    EXPECT_TRUE(sys::OnSaveLoadCommand(40200, 1, -1));
    ASSERT_EQ(events, (events_t{"voice pre_load", "sound se001", "box 268435460"}));
    events.clear();
    Answer(6);
    EXPECT_EQ(events, (events_t{"sound se003", "box 0"}));
    events.clear();
    Answer(1);
    EXPECT_EQ(events, events_t{"restart"});
}

TEST_F(ActionsTest, AMenusSaveReportsBeforeItsNotice) {
    // An empty manual slot: no question, the notice after the result.
    sys::SaveAndNotify(5, 0, true, 0, 0, Recorder());
    EXPECT_EQ(events,
              (events_t{"voice pre_save_no_ask", "result 0", "voice post_save se001", "box 0 nested"}));
    EXPECT_EQ(SlotTitle(5), "now");

    // Overwriting asks; No reports -1 and writes nothing.
    events.clear();
    sys::SetHeaderText(sys::NormalSaveImage().header.title, "later");
    sys::SaveAndNotify(5, 0, true, 0, 0, Recorder());
    EXPECT_EQ(events, (events_t{"voice pre_save", "sound se001", "box 268435460 nested"}));
    events.clear();
    Answer(7);
    EXPECT_EQ(events, (events_t{"result -1", "sound se002"}));
    EXPECT_EQ(SlotTitle(5), "now");

    // A write that fails reports 2, then the failure box, whatever the notice mode.
    events.clear();
    sandbox.WriteFile(std::string(save_fixture::kSaveFolder) + "save009.dat/blocker", "x");
    sys::SaveAndNotify(8, 0, false, 0, -1, Recorder());
    EXPECT_EQ(events, (events_t{"voice pre_save_no_ask", "result 2", "sound se003", "box 0"}));
}

TEST_F(ActionsTest, ATornDownGameEndsTheMenusAsInterruptedAndUnknownCommandsBuzz) {
    // A load of a slot whose script cannot run leaves the game torn down (3): the
    // menus over it end as interrupted before the caller hears.
    WriteSlot(2, "two");
    sys::ScanSaveSlots(true);
    sys::LoadAndNotify(2, 0, false, -1, 1, Recorder());
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "voice pre_load_no_ask");
    EXPECT_EQ(events[events.size() - 4], "interrupted");
    EXPECT_EQ(events[events.size() - 3], "result 3");
    EXPECT_EQ(events.back(), "box 0");

    events.clear();
    EXPECT_FALSE(sys::OnSaveLoadCommand(41000, 1, 0));
    EXPECT_EQ(events, events_t{"sound se003"});
}

}  // namespace save_load_actions_test
