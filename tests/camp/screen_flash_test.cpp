// The camp's white flash: its fading colour by the time, its place on the shell's
// top-level draw list (later flashes draw later, nothing stays once it ends or the
// camp closes), the refinery making one with its "se087", and the fill on the device.
#include "camp/core/screen_flash.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camp/core/system.h"
#include "camp/places/camp_start.h"
#include "engine/process_body.h"
#include "graphics/shell_services.h"
#include "tests/menu/menu_fixture.h"

namespace quenlow::camp {
namespace screen_flash_test {

// The shell's draw list as the frame keeps it: in priority order, dead entries dropped
// by the next run.
class ListShell : public app::shell_services_i {
public:
    ListShell() { app::shell_services = this; }
    ~ListShell() override { app::shell_services = nullptr; }
    bool IsMainWindowActive() const override { return true; }
    bool IsMainWindow(void*) const override { return false; }
    void PostMainWindowMessage(uint32_t, uintptr_t, intptr_t) override {}
    void SetCursorKind(int32_t) override {}
    void GetClientCursor(float*, float*, bool*) const override {}
    void RegisterToplevelDraw(int32_t priority, void (*callback)(void*), void* user) override {
        // The scan passes entries of equal priority too, so a newcomer goes behind its peers: with
        // entries at 0 and 1, a new 0 lands at index 1, between them.
        auto at = entries.begin();
        while (at != entries.end() && at->priority <= priority) ++at;
        entries.insert(at, {priority, callback, user});
    }
    void UnregisterToplevelDraw(void (*callback)(void*), void* user) override {
        // The entry is only blanked and not erased, so the others keep their places and the list
        // keeps its length until the next Run. Live skips blanked entries meanwhile.
        for (entry_t& e : entries)
            if (e.callback == callback && e.user == user) e.callback = nullptr;
    }
    // Runs the list; the users called, in order.
    std::vector<void*> Run() {
        std::vector<void*> called;
        // Blanked entries must go before the loop, since calling a null function pointer is
        // undefined.
        std::erase_if(entries, [](const entry_t& e) { return e.callback == nullptr; });
        for (const entry_t& e : entries) {
            e.callback(e.user);
            called.push_back(e.user);
        }
        return called;
    }
    size_t Live() const {
        return static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
                                                 [](const entry_t& e) { return e.callback != nullptr; }));
    }
    struct entry_t {
        int32_t priority;
        void (*callback)(void*);
        void* user;
    };
    std::vector<entry_t> entries;
};

class EmptyPlace : public facilitator_t {
public:
    void start(system_t&) override {}
};

class ScreenFlash : public menu_test::MenuDeviceTest {
protected:
    void SetUp() override {
        // The size has to be in place before the base SetUp runs.
        width_ = 64;
        height_ = 36;
        MenuDeviceTest::SetUp();
        ASSERT_EQ(start(nullptr, std::make_shared<EmptyPlace>()), 1);
        camp_ = running_camp();
    }
    void TearDown() override {
        // The camp is released while the device is still up. The fixture's members are destroyed
        // after TearDown, so the flashes can still take themselves off shell_ here.
        camp_process().release();
        MenuDeviceTest::TearDown();
    }
    static void Advance(solid_flash_t& flash, double step) {
        inputter::state_t state;
        state.running = 1;
        state.step = step;
        flash.advance(state);
    }

    ListShell shell_;
    system_t* camp_ = nullptr;
};

TEST_F(ScreenFlash, FadesFromOpaqueWhiteAndLeavesTheListOnTheSubStepThatReachesItsEnd) {
    // A weak pointer does not keep the flash alive, so expired() tells whether the camp still
    // holds it.
    std::weak_ptr<solid_flash_t> flash = make_solid_flash(*camp_);
    ASSERT_FALSE(flash.expired()) << "the camp keeps it";
    EXPECT_EQ(flash.lock()->vertex_colour(), 0xFFFFFFFFu);
    // The alpha byte is 127.5 cut to 127, or 0x7F, while the three colour bytes stay 0xFF: the
    // fade is in the alpha alone.
    Advance(*flash.lock(), 0.25);
    EXPECT_EQ(flash.lock()->vertex_colour(), 0x7FFFFFFFu) << "255 x 0.5 truncated";
    inputter::state_t held;  // not running: the time stands
    // Counted, this step would bring the time to 0.55, past the end at 0.5, so an unchanged colour
    // shows it was ignored.
    held.step = 0.3;
    flash.lock()->advance(held);
    EXPECT_EQ(flash.lock()->vertex_colour(), 0x7FFFFFFFu);
    Advance(*flash.lock(), 0.2);
    EXPECT_EQ(shell_.Run().size(), 1u);
    // The time goes from 0.45 to 0.5. The temporary from lock() holds the flash through its own
    // advance and is gone at the end of the statement, so expired() can be true on the next line.
    Advance(*flash.lock(), 0.05);
    EXPECT_TRUE(flash.expired());
    EXPECT_TRUE(shell_.Run().empty());
}

TEST_F(ScreenFlash, TwoFlashesOfOneFrameDrawInOrderAfterEarlierEntriesAndGoWithTheCamp) {
    int before = 0, after = 0;
    auto count = [](void* user) { ++*static_cast<int*>(user); };
    shell_.RegisterToplevelDraw(0, count, &before);
    shell_.RegisterToplevelDraw(1, count, &after);
    // The list holds the user as a pointer to the has_toplevel_draw_t base, whose address can
    // differ from that of the whole object, so the cast must come before the conversion to void*.
    // The raw pointers stay valid because the camp keeps both flashes.
    void* first = static_cast<has_toplevel_draw_t*>(make_solid_flash(*camp_).get());
    void* second = static_cast<has_toplevel_draw_t*>(make_solid_flash(*camp_).get());
    const std::vector<void*> order = shell_.Run();
    EXPECT_EQ(order, (std::vector<void*>{&before, first, second, &after}));
    camp_process().release();
    // Live is asked and not Run, because it drops nothing itself: the two left are the counters'
    // entries.
    EXPECT_EQ(shell_.Live(), 2u) << "closing the camp takes its flashes off at once";
}

TEST_F(ScreenFlash, HalfFadedItCoversTheScreenInHalfWhite) {
    auto flash = make_solid_flash(*camp_);
    Advance(*flash, 0.25);
    BeginFrame(0xFF000000u);
    shell_.Run();
    const d3d::ArgbImage picture = EndFrame();
    // With no pixels the loop below would pass without checking anything.
    ASSERT_FALSE(picture.pixels.empty());
    for (uint32_t p : picture.pixels) {
        // White at alpha 127 over opaque black gives 255 x 127 / 255 = 127; one step either way is
        // left for rounding.
        ASSERT_NEAR(static_cast<int>(p & 0xFF), 127, 1);
        ASSERT_EQ(p & 0xFF, (p >> 16) & 0xFF);
    }
}

}  // namespace screen_flash_test
}  // namespace quenlow::camp
