// The layer check: reads a source tree and its table of layers and lists every place
// where a folder reaches above its layer.
//
// The table (cmake/layers.txt) names the layers lowest first, one line each, and an
// "ignore:" line with the top folders that stand outside the layers. A file belongs
// to the deepest folder of the table that holds it. Three rules are checked:
// - an `#include` of a project header names the file's own layer or a lower one;
// - a library's CMake DEPS (quenlow_library) name libraries of its own layer or lower;
// - folders never include each other in a circle, and libraries never depend on
//   each other in a circle (this catches circles within one layer).
// Every source file outside the ignored folders must lie in some layer.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quenlow::layer_check {

struct table_t {
    std::vector<std::vector<std::string>> layers;  // folders of each layer, lowest first
    std::vector<std::string> ignored;              // top folders outside the layers
};

// Reads the table; a malformed line is reported in `errors`.
table_t read_table(const std::filesystem::path& file, std::vector<std::string>& errors);

// Every violation of the rules in the tree at `root`, one readable line each, in a
// stable order (empty when the tree follows its layers).
std::vector<std::string> check_tree(const std::filesystem::path& root, const table_t& table);

}  // namespace quenlow::layer_check
