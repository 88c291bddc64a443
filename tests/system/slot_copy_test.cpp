// Copying, swapping and deleting save slots, with the rollback of a failing step.
#include "system/slot_copy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/d3d/image.h"
#include "platform/os/text.h"
#include "system/save_thumbnails.h"
#include "tests/system/save_fixture.h"

namespace slot_copy_test {

namespace sys = quenlow::system;
using save_fixture::SaveFolderTest;

class SlotCopyTest : public SaveFolderTest {
protected:
    void TearDown() override {
        sys::slot_step_fault = nullptr;
        SaveFolderTest::TearDown();
    }
    // A slot with a save and a picture captioned with the title.
    void MakeSlot(int32_t slot, const std::string& title) {
        WriteSlot(slot, title);
        platform::d3d::ArgbImage image;
        image.width = image.height = 2;
        image.pixels.assign(4, 0xFF000000u | static_cast<uint32_t>(slot));
        const std::vector<uint8_t> bmp = platform::d3d::EncodeBmp(image, false);
        ASSERT_TRUE(sys::WriteSnapshotBmp(sys::SlotFilePath(slot, L".bmp"), slot, title.c_str(), bmp.data(),
                                          bmp.size(), 0));
    }
    // The slot's title, and its picture's caption when the picture checks out for it.
    std::string Slot(int32_t slot) {
        std::string caption;
        const bool picture = sys::ReadSlotThumbnail(slot, nullptr, nullptr, &caption) == 0;
        return SlotTitle(slot) + "/" + (picture ? caption : "<no picture>");
    }
    bool NoWorkFiles() {
        const std::vector<std::string> files = SaveFiles();
        return std::none_of(files.begin(), files.end(),
                            [](const std::string& name) { return name.rfind("save112", 0) == 0; });
    }
    // Runs the operation once with step n failing for every n until it succeeds;
    // after each failure the slots and records must be as before. Returns the
    // number of steps.
    int FailEachStep(const std::function<bool()>& operation, const std::vector<int32_t>& slots) {
        for (int failing = 0;; ++failing) {
            std::vector<std::string> before;
            std::vector<uint8_t> present;
            for (int32_t slot : slots) {
                before.push_back(Slot(slot));
                present.push_back(sys::SlotRecord(slot)->present);
            }
            int step = 0;
            sys::slot_step_fault = [&] { return step++ == failing; };
            const bool done = operation();
            sys::slot_step_fault = nullptr;
            EXPECT_TRUE(NoWorkFiles());
            if (done) return failing;
            for (size_t i = 0; i < slots.size(); ++i) {
                EXPECT_EQ(Slot(slots[i]), before[i]) << "step " << failing;
                EXPECT_EQ(sys::SlotRecord(slots[i])->present, present[i]) << "step " << failing;
            }
            if (failing > 20) return -1;
        }
    }
};

TEST_F(SlotCopyTest, ACopyRenumbersThePictureAndRollsBackAtEveryStep) {
    MakeSlot(104, "auto");
    MakeSlot(7, "seven");
    sys::ScanSaveSlots(true);
    EXPECT_EQ(FailEachStep([] { return sys::CopySaveSlot(7, 104); }, {7, 104}), 7);
    EXPECT_EQ(Slot(7), "auto/auto");
    EXPECT_EQ(Slot(104), "auto/auto");
    EXPECT_EQ(sys::HeaderText(sys::SlotRecord(7)->header.title), "auto");

    // Onto an empty slot: a failure leaves it empty again.
    EXPECT_EQ(FailEachStep([] { return sys::CopySaveSlot(20, 7); }, {20, 7}), 7);
    EXPECT_EQ(Slot(20), "auto/auto");
    EXPECT_TRUE(sys::SlotRecord(20)->present);
}

TEST_F(SlotCopyTest, CopiesFromTheInterruptSlotOrBeyondTheManualSlotsAreRefused) {
    MakeSlot(110, "interrupt");
    MakeSlot(1, "one");
    sys::ScanSaveSlots(true);
    EXPECT_FALSE(sys::CopySaveSlot(2, 110));
    EXPECT_FALSE(sys::CopySaveSlot(100, 1));
    EXPECT_FALSE(sys::CopySaveSlot(2, 3));  // an empty source
    EXPECT_TRUE(sys::CopySaveSlot(1, 1));
    EXPECT_FALSE(SaveExists("save003.dat"));
}

TEST_F(SlotCopyTest, ASwapExchangesBothFilesAndRecordsAndRollsBackAtEveryStep) {
    MakeSlot(3, "three");
    MakeSlot(5, "five");
    sys::ScanSaveSlots(true);
    EXPECT_EQ(FailEachStep([] { return sys::SwapSaveSlots(5, 3); }, {3, 5}), 11);
    EXPECT_EQ(Slot(3), "five/five");
    EXPECT_EQ(Slot(5), "three/three");
    EXPECT_EQ(sys::HeaderText(sys::SlotRecord(5)->header.title), "three");

    // With an empty slot the save moves and its old place is empty.
    EXPECT_EQ(FailEachStep([] { return sys::SwapSaveSlots(9, 5); }, {5, 9}), 11);
    EXPECT_EQ(Slot(9), "three/three");
    EXPECT_FALSE(SaveExists("save006.dat"));
    EXPECT_FALSE(SaveExists("save006.bmp"));
    EXPECT_FALSE(sys::SlotRecord(5)->present);
    EXPECT_FALSE(sys::SwapSaveSlots(40, 41));  // both empty
    EXPECT_FALSE(sys::SwapSaveSlots(100, 3));
}

TEST_F(SlotCopyTest, DeletingRemovesAManualSlotsFiles) {
    MakeSlot(4, "four");
    MakeSlot(104, "auto");
    sys::ScanSaveSlots(true);
    EXPECT_FALSE(sys::DeleteSaveSlot(104));
    EXPECT_TRUE(sys::DeleteSaveSlot(4));
    EXPECT_FALSE(SaveExists("save005.dat"));
    EXPECT_FALSE(SaveExists("save005.bmp"));
    EXPECT_FALSE(sys::SlotRecord(4)->present);
    EXPECT_TRUE(sys::SlotRecord(104)->present);
    EXPECT_EQ(sys::DeleteFileRetry(L""), 3);
    EXPECT_EQ(sys::DeleteFileRetry(sys::SlotFilePath(4, L".dat")), 0);  // absent
}

// A source that is not there, however the system says so, makes the destination
// missing too; a source that cannot be read leaves the destination as it was.
TEST_F(SlotCopyTest, ACopyFromAMissingSourceRemovesTheDestination) {
    WriteSaveFile("plain", "a file, not a folder");
    WriteSaveFile("folder/inside", "");
    const struct {
        const char* source;
        bool copied;
        const char* left;
    } cases[] = {
        {"gone.dat", true, nullptr},        // no such file
        {"gone/save.dat", true, nullptr},   // no such folder
        {"plain/save.dat", true, nullptr},  // a file where the folder should be
        {"folder", false, "old"},           // a folder: refused
    };
    const std::wstring destination = sys::SlotFilePath(4, L".dat");  // save005.dat
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        WriteSaveFile("save005.dat", "old");
        const std::string source = sandbox.root() + save_fixture::kSaveFolder + c.source;
        EXPECT_EQ(sys::CopyFileRetry(destination, platform::os::WideFromUtf8(source)), c.copied);
        EXPECT_EQ(SaveExists("save005.dat") ? SaveFile("save005.dat") : "<none>", c.left ? c.left : "<none>");
    }
}

TEST_F(SlotCopyTest, StartUpRemovesTheWorkFilesOfACutShortCopy) {
    WriteSaveFile("save112.body.bak", "x");
    WriteSaveFile("save112.b.snap.wrk", "x");
    WriteSaveFile("save012.dat", "x");
    WriteSaveFile("save013.dat.moving", "x");
    sys::RemoveSlotWorkFiles();
    EXPECT_EQ(SaveFiles(), std::vector<std::string>{"save012.dat"});
}

}  // namespace slot_copy_test
