// A sandboxed save folder for the save-slot tests, with helpers that make and read
// slot files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/script/game_variables.h"
#include "olib/file_ids.h"
#include "olib/zf_block.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/scene_services.h"
#include "system/game_save.h"
#include "system/save_slot_files.h"
#include "system/save_slot_table.h"
#include "tests/support/sandbox.h"

namespace save_fixture {

// The per-user save folder below the sandbox root.
inline constexpr const char* kSaveFolder = "documents/HalvessaWorks/ostralim_20_trial/save/";

class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        ClearNamedVariables();
        quenlow::system::NormalSaveImage().Reset();
        quenlow::system::InterruptSaveImage().Reset();
        quenlow::system::SaveState() = {};
        quenlow::system::SaveSlots() = {};
        quenlow::scenario::ResetSystemFlags();
    }
    void TearDown() override {
        ClearNamedVariables();
        quenlow::system::SaveSlots() = {};
    }

    std::string SaveFile(const std::string& name) const { return sandbox.ReadFile(kSaveFolder + name); }
    bool SaveExists(const std::string& name) const { return sandbox.Exists(kSaveFolder + name); }
    std::vector<std::string> SaveFiles() const { return sandbox.List(kSaveFolder); }
    void WriteSaveFile(const std::string& name, const std::string& bytes) const {
        sandbox.WriteFile(kSaveFolder + name, bytes);
    }
    // The unpacked image of a save file (empty when it does not unpack).
    std::vector<uint8_t> Unpacked(const std::string& name) const {
        const std::string file = SaveFile(name);
        uint32_t size = 0;
        local_block_t block = UnpackZfBlock(file.data(), file.size(), &size);
        if (!block) return {};
        return {block.get(), block.get() + size};
    }
    // A slot file of a made image: mark -1, the title, a body of the bytes.
    void WriteSlot(int32_t slot, const std::string& title, const std::string& body = "body",
                   int32_t mark = -1) {
        quenlow::system::SaveImage image;
        image.header.mark = mark;
        quenlow::system::SetHeaderText(image.header.title, title);
        image.body.assign(body.begin(), body.end());
        ASSERT_TRUE(quenlow::system::WriteSaveImage(quenlow::system::SlotFilePath(slot, L".dat"), image));
    }
    std::string SlotTitle(int32_t slot) {
        quenlow::system::SaveImage image;
        if (!quenlow::system::ReadSaveImage(quenlow::system::SlotFilePath(slot, L".dat"), image))
            return "<none>";
        return quenlow::system::HeaderText(image.header.title);
    }

    testing_support::Sandbox sandbox;
};

}  // namespace save_fixture
