// The battle backup's marked units through the real facade: written under "marker"
// as a document of their own, read back as old ids, the facade's set empty again.
#include <gtest/gtest.h>

#include "battle/actors/implement.h"
#include "battle/hud/battle_presentation.h"
#include "olib/tagged_writer.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace backup_presentation_test {

// The markers' part of a backup, written into a document of its own.
std::vector<uint8_t> MarkerDocument(battle::presentation_t& presentation) {
    tagged_writer_t root = tagged_writer_t::open_root_object();
    EXPECT_TRUE(presentation.write_marker(root));
    return root.close_scope();
}

TEST_F(ActorsTest, MarkedUnitsGoThroughTheBattleBackupOnce) {
    Interface::facade_t* view = facade.get();
    const auto presentation = Interface::make_battle_presentation(std::move(facade));
    view->implement->markers.remember(9);
    view->implement->markers.remember(4);
    const std::vector<uint8_t> bytes = MarkerDocument(*presentation);
    tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    EXPECT_EQ(presentation->read_marker(root), (std::set<int32_t>{4, 9}));
    EXPECT_TRUE(view->implement->markers.remembered.empty());

    // A block that is not a list of ids restores nothing.
    tagged_writer_t bad = tagged_writer_t::open_root_object();
    bad.put_string(std::string_view("marker"));
    const uint8_t garbage[] = {0x09, 0x44};
    bad.put_binary(garbage, sizeof garbage);
    const std::vector<uint8_t> bad_bytes = bad.close_scope();
    cursor = bad_bytes.data();
    tagged_parse(root, cursor, bad_bytes.data() + bad_bytes.size(), false);
    EXPECT_TRUE(presentation->read_marker(root).empty());
}

}  // namespace
}  // namespace quenlow::battle_testing
