/*
 * Runs the layer check on the real source tree and on small trees written into a sandbox, then
 * compares its findings with fixed texts. The project tests read the real table and expect nothing
 * to be reported; one of them scans sources itself, with a regular expression instead of the
 * checker. The fixture writes a tree that keeps the rules, and its tests add or replace files
 * before checking it. Expected texts carry line numbers and sorted folder names, so an edit to the
 * base files can change the messages of several cases.
 */
#include "tests/layers/layer_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace quenlow::layer_check {
namespace layer_check_test {

// Ends each entry with a newline, so an empty list gives an empty text, which is what the passing
// trees are compared with. One entry may itself span several lines, as the circle reports do.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// The project itself: every include and library dependency points down the table.
TEST(LayerCheck, ProjectFollowsItsLayers) {
    const std::filesystem::path root = QUENLOW_SOURCE_DIR;
    std::vector<std::string> errors;
    const table_t table = read_table(root / "cmake/layers.txt", errors);
    ASSERT_TRUE(errors.empty()) << Lines(errors);
    ASSERT_GT(table.layers.size(), 20u);
    const auto violations = check_tree(root, table);
    EXPECT_TRUE(violations.empty()) << "the layer rule is broken:\n" << Lines(violations);
}

// The game's own calls to the X window system (Xlib, and the window system's events that
// SDL and the toolkit hand over in Xlib's terms) live in the desktop glue's folder only.
TEST(LayerCheck, XlibIsIncludedOnlyByTheDesktopGlue) {
    const std::filesystem::path root = QUENLOW_SOURCE_DIR;
    // Anchored at the line's start, so an include behind comment slashes does not count. `X11/` is
    // matched as a prefix and covers every header of that folder.
    const std::regex xlib(R"(^\s*#\s*include\s*[<"](X11/|SDL_syswm\.h|gdk/gdkx\.h))");
    const std::string glue = "platform/window/desktop/";
    std::vector<std::string> errors;
    std::set<std::string> tops;  // every top folder of the layers
    // Keeps the part before the first slash: "mid/side" gives "mid", and a name without a slash
    // stays whole. The set merges repeats, so no top folder is walked twice.
    for (const auto& layer : read_table(root / "cmake/layers.txt", errors).layers)
        for (const std::string& folder : layer) tops.insert(folder.substr(0, folder.find('/')));
    ASSERT_GT(tops.size(), 10u);
    std::vector<std::string> outside;
    int inside = 0;
    for (const std::string& top : tops) {
        // This constructor throws when the folder does not exist, so a table naming a missing top
        // folder fails the test.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string path = std::filesystem::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            int line_number = 0;
            for (std::string line; std::getline(in, line);) {
                ++line_number;
                if (!std::regex_search(line, xlib)) continue;
                // A search pinned to position 0, which makes it a starts-with test. The slash
                // ending `glue` keeps a sibling folder with a longer name from counting as inside.
                if (path.rfind(glue, 0) == 0)
                    ++inside;
                else
                    outside.push_back(path + ":" + std::to_string(line_number) + ": " + line);
            }
        }
    }
    // Without a match inside the glue folder, an empty `outside` could merely mean that the
    // pattern or the path no longer fits.
    EXPECT_GT(inside, 0) << "the desktop glue includes no Xlib header: is the folder still " << glue << "?";
    EXPECT_TRUE(outside.empty()) << "Xlib outside " << glue << ":\n" << Lines(outside);
}

// A small tree of three layers: low, mid (two folders) and high.
class LayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // "mid" and "mid/side" share one line and thus one layer, so they may include each other's
        // headers as long as no circle forms.
        Write("layers.txt", "# lowest first\nlow\nmid mid/side\nhigh\nignore: tests\n");
        Write("low/a.h", "#pragma once\n#include <vector>\n");
        // The same header is named once from the root and once relative to the file; neither may
        // raise a violation.
        Write("low/a.cpp", "#include \"low/a.h\"\n#include \"a.h\"\n");
        Write("mid/b.h", "#include \"low/a.h\"\n");
        Write("mid/side/c.h", "#include \"mid/b.h\"\n");
        Write("high/d.cpp", "#include \"mid/side/c.h\"\n#include \"low/a.h\"\n");
        Write("tests/t.cpp", "#include \"high/d.cpp\"\n");
        // Threads::Threads is no library of this tree, and naming it must not be reported.
        Write("low/CMakeLists.txt",
              "quenlow_library(low ${CMAKE_CURRENT_SOURCE_DIR} DEPS Threads::Threads)\n");
        // The first call runs over two lines and follows a comment, so the clean tree also covers
        // reading such a call.
        Write("mid/CMakeLists.txt",
              "# mid and its side folder\nquenlow_library(mid ${CMAKE_CURRENT_SOURCE_DIR}\n  DEPS low)\n"
              "quenlow_library(side ${CMAKE_CURRENT_SOURCE_DIR}/side DEPS mid low)\n");
        Write("high/CMakeLists.txt", "quenlow_library(high ${CMAKE_CURRENT_SOURCE_DIR} DEPS side)\n");
    }

    void Write(const std::string& path, const std::string& text) {
        sandbox_.WriteFile(tree_ + "/" + path, text);
    }

    // The table problems are an EXPECT because a gtest ASSERT cannot be used in a function that
    // returns a value; the tree is checked even if the table had errors.
    std::vector<std::string> Check() {
        std::vector<std::string> errors;
        const table_t table = read_table(root() / "layers.txt", errors);
        EXPECT_TRUE(errors.empty()) << Lines(errors);
        return check_tree(root(), table);
    }

    // Built from `tree_` at each call, so changing that name moves later checks to another tree,
    // just as it moves later writes.
    std::filesystem::path root() const { return std::filesystem::path(sandbox_.root()) / tree_; }

    testing_support::Sandbox sandbox_;
    std::string tree_ = "tree";
};

// The baseline for the cases below: with no findings here, their messages come from the files each
// case changes.
TEST_F(LayerFixture, CleanTreePasses) {
    EXPECT_EQ(Lines(Check()), "");
}

TEST_F(LayerFixture, EachBreakIsNamed) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<std::string> expected;
    };
    // A circle report lists its folders by name, then its edges by source and target folder, not
    // by line number: high/d.cpp:2 -> low/a.h precedes high/d.cpp:1 -> mid/side/c.h because "low"
    // sorts before "mid/side".
    const std::vector<Case> cases = {
        {"upward include names file, line and both layers",
         {{"low/a.cpp", "#include \"low/a.h\"\n\n#include \"high/d.cpp\"\n"}},
         {"low/a.cpp:3: includes high/d.cpp: layer 'low' may not include the higher layer 'high'",
          "folders include each other in a circle: high, low, mid, mid/side\n    high/d.cpp:2 -> low/a.h\n"
          "    high/d.cpp:1 -> mid/side/c.h\n    low/a.cpp:3 -> high/d.cpp\n    mid/b.h:1 -> low/a.h\n"
          "    mid/side/c.h:1 -> mid/b.h"}},
        {"an upward include relative to the file is found too",
         {{"mid/b.h", "#include \"../high/d.cpp\"\n"}},
         {"mid/b.h:1: includes high/d.cpp: layer 'mid' may not include the higher layer 'high'",
          "folders include each other in a circle: high, mid, mid/side\n    high/d.cpp:1 -> mid/side/c.h\n"
          "    mid/b.h:1 -> high/d.cpp\n    mid/side/c.h:1 -> mid/b.h"}},
        {"angle brackets naming a project header count",
         {{"low/a.h", "#include <mid/b.h>\n"}},
         {"low/a.h:1: includes mid/b.h: layer 'low' may not include the higher layer 'mid'",
          "folders include each other in a circle: low, mid\n    low/a.h:1 -> mid/b.h\n    mid/b.h:1 -> "
          "low/a.h"}},
        {"two folders of one layer in a circle",
         {{"mid/b.h", "#include \"low/a.h\"\n#include \"mid/side/c.h\"\n"}},
         {"folders include each other in a circle: mid, mid/side\n    mid/b.h:2 -> mid/side/c.h\n"
          "    mid/side/c.h:1 -> mid/b.h"}},
        {"a source outside every layer",
         {{"tools/x.cpp", "int x;\n"}},
         {"tools/x.cpp: lies in no layer of the table"}},
        {"a library that depends upward",
         {{"low/CMakeLists.txt", "quenlow_library(low ${CMAKE_CURRENT_SOURCE_DIR} DEPS high)\n"}},
         {"low/CMakeLists.txt: library 'low' of layer 'low' may not depend on 'high' of the higher layer "
          "'high'",
          "libraries depend on each other in a circle: high, low, mid, side"}},
        {"a link added after the library counts as a dependency",
         {{"mid/CMakeLists.txt",
           "quenlow_library(mid ${CMAKE_CURRENT_SOURCE_DIR} DEPS low)\n"
           "quenlow_library(side ${CMAKE_CURRENT_SOURCE_DIR}/side DEPS low)\n"
           "target_link_libraries(mid PUBLIC side)\ntarget_link_libraries(side PUBLIC mid)\n"}},
         {"libraries depend on each other in a circle: mid, side"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        tree_ = "tree" + std::to_string(i);  // a fresh tree for each case
        // Must follow the change of `tree_` and precede the case's own files, which replace base
        // files of the same path. SetUp deletes nothing, so in a shared tree the tools/x.cpp of
        // one case would be reported in the later ones too.
        SetUp();
        for (const auto& [path, text] : c.files) Write(path, text);
        EXPECT_EQ(Lines(Check()), Lines(c.expected));
    }
}

// The sources under the build and hidden folders lie in no layer, so entering one of those folders
// would add a line to the result.
TEST_F(LayerFixture, IgnoredFoldersAndBuildTreesAreSkipped) {
    Write("tests/deep/u.cpp", "#include \"high/d.cpp\"\n");
    Write("build-x/CMakeCache.txt", "");
    Write("build-x/gen.cpp", "#include \"high/d.cpp\"\n");
    // A tree CMake is configuring has no cache yet.
    Write("build-y/CMakeFiles/3.25.1/CompilerIdC/id.c", "int id;\n");
    // Lies beside CMakeFiles, not in it, so the whole of build-y has to be skipped.
    Write("build-y/batches/batch_0.cpp", "#include \"high/d.cpp\"\n");
    Write(".hidden/h.cpp", "int h;\n");
    EXPECT_EQ(Lines(Check()), "");
}

TEST(LayerTable, BadFoldersAreReported) {
    testing_support::Sandbox sandbox;
    sandbox.WriteFile("layers.txt", "low\n../up /abs\n");
    std::vector<std::string> errors;
    const table_t table = read_table(std::filesystem::path(sandbox.root()) / "layers.txt", errors);
    // The second line still counts as a layer although both of its folders are refused, each with
    // an error of its own.
    EXPECT_EQ(table.layers.size(), 2u);
    EXPECT_EQ(errors.size(), 2u);
    // Errors are appended to what the caller passes in: the two from before stay, and the missing
    // file adds the third.
    read_table(std::filesystem::path(sandbox.root()) / "missing.txt", errors);
    EXPECT_EQ(errors.size(), 3u);
}

}  // namespace
}  // namespace quenlow::layer_check
