/*
 * Holds a source tree to a table of layers: an include or a CMake library dependency may go to the
 * same or a lower layer, and neither folders nor libraries may form a circle. read_table turns the
 * table's lines into ranks, and check_tree lists the tree's files once and hands that list to the
 * include check and then the library check. Both look up ranks through one layers_t and append
 * readable messages to one vector, which stays empty when the rules are kept. Faults in the table
 * itself go into the separate vector given to read_table, which check_tree never sees, so its
 * caller has to look at both. Everything is judged from the text of the files; nothing is
 * preprocessed or configured.
 */
#include "tests/layers/layer_check.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace quenlow::layer_check {
namespace {

// Splits at white space, line ends included; blank text gives no words.
std::vector<std::string> split_words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Where a folder or file of the tree stands in the table.
struct place_t {
    int layer = -1;      // -1: in no layer
    std::string folder;  // the table's folder that holds it
};

// Turns the table into a list of folders with their ranks. The rank is the layer's position in the
// table, 0 being the lowest, and folders of one layer share it.
class layers_t {
public:
    explicit layers_t(const table_t& table) {
        for (size_t i = 0; i < table.layers.size(); ++i)
            for (const auto& folder : table.layers[i]) folders_.emplace_back(folder, static_cast<int>(i));
        // The deepest folder wins, so try longer names first.
        std::sort(folders_.begin(), folders_.end(),
                  [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    }

    // The added "/" keeps "app" from claiming "apple/x.cpp". With both "battle" and "battle/hud"
    // in the table, "battle/hud/a.cpp" belongs to the latter, because it is tried first.
    place_t place_of(const std::string& path) const {
        for (const auto& [folder, layer] : folders_)
            if (path == folder || path.starts_with(folder + "/")) return {layer, folder};
        // Nothing holds the path: layer -1 and an empty folder name, which callers must test for
        // before comparing ranks.
        return {};
    }

private:
    // Sorted by falling length of the name; place_of returns the first match and relies on it.
    std::vector<std::pair<std::string, int>> folders_;
};

// The extension is compared exactly, case included.
bool is_source(const fs::path& file) {
    static const std::set<std::string> extensions = {".h", ".hh", ".hpp", ".inl",
                                                     ".c", ".cc", ".cpp", ".cxx"};
    return extensions.count(file.extension().string()) != 0;
}

// The tree's files, relative to the root in '/' form, outside the ignored folders,
// hidden folders and build trees. A build tree is known by its cache or, while CMake
// is still configuring it (a check running beside the tests), by its CMakeFiles folder.
std::vector<std::string> tree_files(const fs::path& root, const table_t& table) {
    const std::set<std::string> ignored(table.ignored.begin(), table.ignored.end());
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // Relative paths are what the table's folders and the messages use.
        const fs::path rel = fs::relative(it->path(), root);
        if (it->is_directory()) {
            const std::string name = it->path().filename().string();
            // The table's ignored names count only directly below the root: "ignore: tests" leaves
            // out tests/ but not app/tests/.
            const bool top_ignored = it.depth() == 0 && ignored.count(name) != 0;
            if (top_ignored || name.starts_with(".") || fs::exists(it->path() / "CMakeCache.txt") ||
                fs::exists(it->path() / "CMakeFiles"))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files.push_back(rel.generic_string());
    }
    // Directory order is not specified. Sorting keeps the messages, and the example kept for each
    // pair of folders, the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// A file directly in the root gives an empty string, which stands for the root folder.
std::string parent_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Strongly connected groups of more than one member, each sorted, in a stable order.
std::vector<std::vector<std::string>> circles(const std::map<std::string, std::set<std::string>>& edges) {
    // This is Tarjan's algorithm. `index` is the order of first visit; `low` is the smallest index
    // a node is known to lead back to among nodes still on the stack.
    std::map<std::string, int> index, low;
    std::set<std::string> on_stack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> found;
    int counter = 0;
    // A std::function, since the lambda has to call itself. For a -> b -> a, a gets index 0 and b
    // gets 1; the edge back lowers b's `low` to 0, so b stays on the stack and a then pops both as
    // one group.
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        index[node] = low[node] = counter++;
        stack.push_back(node);
        on_stack.insert(node);
        // A node that is only ever a target has no entry of its own and simply has no edges to
        // follow.
        if (const auto it = edges.find(node); it != edges.end()) {
            for (const auto& next : it->second) {
                if (!index.count(next)) {
                    visit(next);
                    low[node] = std::min(low[node], low[next]);
                } else if (on_stack.count(next)) {
                    low[node] = std::min(low[node], index[next]);
                }
            }
        }
        // Only the first visited node of a group collects it; the others leave themselves on the
        // stack for it.
        if (low[node] != index[node]) return;
        std::vector<std::string> group;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            on_stack.erase(member);
            group.push_back(member);
        } while (member != node);
        // A node alone is no circle, even with an edge to itself.
        if (group.size() > 1) {
            std::sort(group.begin(), group.end());
            found.push_back(group);
        }
    };
    // Not every node can be reached from the first, so each one still unvisited starts a search.
    for (const auto& [node, targets] : edges)
        if (!index.count(node)) visit(node);
    std::sort(found.begin(), found.end());
    return found;
}

std::string join(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : separator) + word;
    return text;
}

// ---- includes ----

void check_includes(const fs::path& root, const std::vector<std::string>& files, const layers_t& layers,
                    std::vector<std::string>& out) {
    // Anchored at the line start, so an include behind "//" does not match. Group 1 tells quotes
    // from angle brackets, group 2 is the name.
    static const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::map<std::string, std::set<std::string>> folder_edges;
    // Keyed by the pair of folders; holds the first include line that joins them, for the circle
    // messages.
    std::map<std::pair<std::string, std::string>, std::string> edge_example;

    for (const auto& file : files) {
        if (!is_source(file)) continue;
        const place_t from = layers.place_of(file);
        // One message for the file is enough: without a rank its includes cannot be judged, and
        // they add no folder edges either.
        if (from.layer < 0) {
            out.push_back(file + ": lies in no layer of the table");
            continue;
        }
        std::ifstream in(root / file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include_line)) continue;
            const std::string name = match[2].str();
            // A quoted name may be relative to the including file; otherwise the
            // project root. Names found in neither place are outside headers.
            std::string target;
            // Normalising turns "app/../battle/x.h" into "battle/x.h"; place_of compares plain
            // text and would otherwise put it under "app".
            if (match[1].str() == "\"") {
                const fs::path beside = fs::path(parent_of(file)) / name;
                if (fs::is_regular_file(root / beside)) target = beside.lexically_normal().generic_string();
            }
            // Reached by names in angle brackets as well, so the project's own headers are checked
            // however they are included.
            if (target.empty() && fs::is_regular_file(root / name))
                target = fs::path(name).lexically_normal().generic_string();
            // Empty means an outside header; a path that still starts with ".." leads out of the
            // root.
            if (target.empty() || target.starts_with("..")) continue;
            const place_t to = layers.place_of(target);
            if (to.layer < 0) continue;  // reported as a file in no layer where it is a source
            const std::string where = file + ":" + std::to_string(number);
            if (to.layer > from.layer)
                out.push_back(where + ": includes " + target + ": layer '" + from.folder +
                              "' may not include the higher layer '" + to.folder + "'");
            // Circles are sought between the folders that directly hold the files, not the table's
            // folders, so one between two folders of the same layer is found too.
            const std::string a = parent_of(file), b = parent_of(target);
            if (a != b) {
                folder_edges[a].insert(b);
                // emplace leaves an existing entry alone, so the first example stays.
                edge_example.emplace(std::make_pair(a, b), where + " -> " + target);
            }
        }
    }

    for (const auto& group : circles(folder_edges)) {
        std::string text = "folders include each other in a circle: " + join(group, ", ");
        const std::set<std::string> members(group.begin(), group.end());
        // Only edges with both ends in the group are shown; the others are no part of the circle.
        for (const auto& [edge, example] : edge_example)
            if (members.count(edge.first) && members.count(edge.second)) text += "\n    " + example;
        out.push_back(text);
    }
}

// ---- CMake libraries ----

struct library_t {
    std::string list_file;  // the CMakeLists.txt that makes it
    std::string folder;
    // Raw words of the calls, which may include keywords such as PUBLIC; they drop out when looked
    // up among the libraries.
    std::vector<std::string> deps;
};

// The argument words of every call of `command` in a CMake text without comments.
std::vector<std::vector<std::string>> calls_of(const std::string& text, const std::string& command) {
    std::vector<std::vector<std::string>> calls;
    // The leading group stops a match inside a longer command name. `command` goes into the
    // pattern unescaped, so it must hold no regex characters.
    const std::regex start("(^|[^A-Za-z0-9_])" + command + "\\s*\\(");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), start); it != std::sregex_iterator();
         ++it) {
        const size_t open = static_cast<size_t>(it->position(0) + it->length(0));
        // The arguments run to the first closing parenthesis, so they must not contain one
        // themselves.
        const size_t close = text.find(')', open);
        if (close == std::string::npos) break;
        calls.push_back(split_words(text.substr(open, close - open)));
    }
    return calls;
}

// Drops everything from "#" to the line end but keeps the newline, so that words on neighbouring
// lines do not run together.
std::string without_comments(const std::string& text) {
    std::string out;
    bool comment = false;
    for (const char c : text) {
        if (c == '#') comment = true;
        if (c == '\n') comment = false;
        if (!comment) out += c;
    }
    return out;
}

void check_libraries(const fs::path& root, const std::vector<std::string>& files, const layers_t& layers,
                     std::vector<std::string>& out) {
    std::map<std::string, library_t> libraries;
    // Kept aside until every list file is read, because a target may be linked in a file that
    // comes before the one that makes it.
    std::vector<std::pair<std::string, std::vector<std::string>>> links;  // target, words
    for (const auto& file : files) {
        if (fs::path(file).filename() != "CMakeLists.txt") continue;
        const std::string text = without_comments(read_all(root / file));
        const std::string here = parent_of(file);
        for (auto words : calls_of(text, "quenlow_library")) {
            if (words.size() < 2) continue;
            // In battle/CMakeLists.txt "${CMAKE_CURRENT_SOURCE_DIR}/hud" becomes "battle/hud".
            // "${CMAKE_SOURCE_DIR}/app" becomes "/app" and loses its slash below. A folder without
            // either variable is read as relative to the root.
            std::string folder = words[1];
            for (const auto& [variable, value] :
                 {std::pair<std::string, std::string>{"${CMAKE_CURRENT_SOURCE_DIR}", here},
                  {"${CMAKE_SOURCE_DIR}", ""}})
                if (folder.starts_with(variable)) folder = value + folder.substr(variable.size());
            if (folder.starts_with("/")) folder.erase(0, 1);
            library_t library{file, fs::path(folder).lexically_normal().generic_string(), {}};
            // Every word after DEPS is taken as a dependency, so DEPS has to be the last section
            // of the call.
            const auto deps = std::find(words.begin(), words.end(), "DEPS");
            if (deps != words.end()) library.deps.assign(deps + 1, words.end());
            libraries[words[0]] = library;
        }
        for (auto words : calls_of(text, "target_link_libraries"))
            if (!words.empty())
                links.emplace_back(words[0], std::vector<std::string>(words.begin() + 1, words.end()));
    }
    // Targets not made by quenlow_library have no entry and are passed over.
    for (auto& [target, words] : links)
        if (auto it = libraries.find(target); it != libraries.end())
            it->second.deps.insert(it->second.deps.end(), words.begin(), words.end());

    std::map<std::string, std::set<std::string>> edges;
    for (const auto& [name, library] : libraries) {
        const place_t from = layers.place_of(library.folder);
        if (from.layer < 0) {
            out.push_back(library.list_file + ": library '" + name + "' (folder '" + library.folder +
                          "') lies in no layer of the table");
            continue;
        }
        for (const auto& dep : library.deps) {
            const auto it = libraries.find(dep);
            if (it == libraries.end() || dep == name) continue;  // outside libraries and keywords
            // Added before the ranks are compared, so that a circle is found even inside one
            // layer. A dependency in no layer has rank -1, passes the test below and is reported
            // on its own turn in the loop.
            edges[name].insert(dep);
            const place_t to = layers.place_of(it->second.folder);
            if (to.layer > from.layer)
                out.push_back(library.list_file + ": library '" + name + "' of layer '" + from.folder +
                              "' may not depend on '" + dep + "' of the higher layer '" + to.folder + "'");
        }
    }
    for (const auto& group : circles(edges))
        out.push_back("libraries depend on each other in a circle: " + join(group, ", "));
}

}  // namespace

// An unreadable file gives one error and an empty table. Errors are appended, and entries already
// in the vector stay.
table_t read_table(const fs::path& file, std::vector<std::string>& errors) {
    table_t table;
    std::ifstream in(file);
    if (!in) errors.push_back(file.generic_string() + ": cannot be read");
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A comment may also follow folder names on the same line.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        auto words = split_words(line);
        if (words.empty()) continue;
        if (words[0] == "ignore:") {
            table.ignored.insert(table.ignored.end(), words.begin() + 1, words.end());
            continue;
        }
        // place_of compares names as plain text with normalised relative paths, so "/app", "app/"
        // or "a/../b" would match nothing. A bad name is reported but still stored with its layer.
        for (const auto& word : words)
            if (word.starts_with("/") || word.ends_with("/") || word.find("..") != std::string::npos)
                errors.push_back(file.generic_string() + ":" + std::to_string(number) + ": bad folder '" +
                                 word + "'");
        // Each remaining line is one layer, lowest first; moving a line changes which includes are
        // allowed.
        table.layers.push_back(words);
    }
    return table;
}

std::vector<std::string> check_tree(const fs::path& root, const table_t& table) {
    const layers_t layers(table);
    const auto files = tree_files(root, table);
    std::vector<std::string> out;
    check_includes(root, files, layers, out);
    check_libraries(root, files, layers, out);
    return out;
}

}  // namespace quenlow::layer_check
