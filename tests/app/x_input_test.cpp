// The synthesized person's keys as a program on the display hears them. Skipped where
// no virtual X server is installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/x_desktop/key_witness.h"
#include "tests/app/x_desktop/person.h"
#include "tests/app/x_desktop/virtual_display.h"

namespace x_input_test {

// Two taps of one key, the second at once after the first: the second press comes
// well after the first release by the server's clock. The game's toolkit reads a
// release followed within 2 ms by a press of the same key as the key's own repeat,
// and drops both: the second tap would be no press to the game.
TEST(XPersonTest, AKeyTappedAgainAtOnceGoesDownWellAfterItWentUp) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer)) GTEST_SKIP() << "no virtual X server";
    x_input::VirtualDisplay server;
    const std::string name = server.Start(64, 64);
    ASSERT_FALSE(name.empty());
    x_input::KeyWitness witness;
    ASSERT_TRUE(witness.Start(name));
    x_input::XPerson person;
    ASSERT_TRUE(person.Open(name));
    ASSERT_TRUE(person.Tap("Down", 1));
    ASSERT_TRUE(person.Tap("Down", 1));
    const std::vector<x_input::KeyWitness::key_event_t> heard = witness.Events(4, 30000);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_TRUE(heard[0].press && !heard[1].press && heard[2].press && !heard[3].press);
    EXPECT_GE(heard[2].time - heard[1].time, 2u);
    person.Close();
}

}  // namespace x_input_test
