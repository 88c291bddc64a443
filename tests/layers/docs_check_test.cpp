// The README and the guides in docs/ stay true to the tree: every link between them
// (and into the sources) resolves, anchors included, every guide is reachable from
// the README, and the table of environment variables names exactly those the code
// reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace docs_check_test {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as empty text, so
// the checks then see a document without headings, links or names.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The anchor a heading gets: lower case, punctuation dropped, spaces as hyphens
// (letters beyond ASCII stay).
std::string Slug(const std::string& heading) {
    std::string slug;
    for (unsigned char c : heading) {
        // Bytes from 0x80 up are copied untouched, which keeps UTF-8 letters whole. "Two words"
        // becomes "two-words"; a character that matches neither branch, such as a full stop, adds
        // nothing.
        if (c >= 0x80 || std::isalnum(c) || c == '-' || c == '_')
            slug += static_cast<char>(c >= 0x80 ? c : std::tolower(c));
        else if (c == ' ')
            slug += '-';
    }
    return slug;
}

std::set<std::string> Anchors(const fs::path& markdown) {
    std::set<std::string> anchors;
    std::istringstream lines(ReadText(markdown));
    bool fenced = false;
    for (std::string line; std::getline(lines, line);) {
        // A fence line flips the state, so that a "#" comment inside a code block is not taken for
        // a heading.
        if (line.rfind("```", 0) == 0) fenced = !fenced;
        if (fenced || line.empty() || line[0] != '#') continue;
        const size_t text = line.find_first_not_of('#');
        // A line of nothing but "#" has no text to make an anchor from.
        if (text == std::string::npos) continue;
        anchors.insert(Slug(line.substr(line.find_first_not_of(' ', text))));
    }
    return anchors;
}

// The README comes first, then the .md files directly inside docs/; folders below docs/ are not
// entered. The order of the guides is whatever the file system gives.
std::vector<fs::path> Documents(const fs::path& root) {
    std::vector<fs::path> documents = {root / "README.md"};
    if (fs::is_directory(root / "docs"))
        for (const auto& entry : fs::directory_iterator(root / "docs"))
            if (entry.path().extension() == ".md") documents.push_back(entry.path());
    return documents;
}

// "file: target" for every relative link that leads nowhere, and every guide the
// README does not link.
std::vector<std::string> BrokenLinks(const fs::path& root) {
    std::vector<std::string> broken;
    std::set<fs::path> linked_from_readme;
    // Group 1 is the target, which holds neither white space nor a closing parenthesis.
    const std::regex link(R"(\[[^\]]*\]\(([^)\s]+)\))");
    for (const fs::path& document : Documents(root)) {
        const std::string text = ReadText(document);
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            const std::string target = (*it)[1];
            // Only targets inside the tree can be checked on disk; web and mail addresses are
            // passed over.
            if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0 ||
                target.rfind("mailto:", 0) == 0)
                continue;
            // Without a "#" this is npos, and substr(0, npos) below then takes the whole target as
            // the file.
            const size_t hash = target.find('#');
            const std::string file = target.substr(0, hash);
            // A bare "#anchor" points into the document itself. Other targets start at the
            // document's own folder: "../README.md" in docs/ normalises to the README under the
            // root, the same spelling the comparisons further down use.
            const fs::path resolved =
                file.empty() ? document : (document.parent_path() / file).lexically_normal();
            const std::string where = fs::relative(document, root).string() + ": " + target;
            // A missing file is reported once and skipped, so its anchor is not looked up and it
            // does not count as linked.
            if (!fs::exists(resolved)) {
                broken.push_back(where);
                continue;
            }
            // An anchor must be the slug of a heading in the target: "#two-words" needs a heading
            // such as "## Two words". An anchor into anything but a .md file counts as broken.
            if (hash != std::string::npos &&
                (resolved.extension() != ".md" || !Anchors(resolved).count(target.substr(hash + 1))))
                broken.push_back(where);
            // Only the README at the root makes a guide count as linked, not another guide. A link
            // whose anchor is wrong still counts here.
            if (document.filename() == "README.md" && document.parent_path() == root)
                linked_from_readme.insert(resolved);
        }
    }
    // This has to wait until the loop above has gathered the README's links. The README lies in
    // the root itself and is left out by the parent test.
    for (const fs::path& document : Documents(root))
        if (document.parent_path() != root && !linked_from_readme.count(document.lexically_normal()))
            broken.push_back("README.md does not link " + fs::relative(document, root).string());
    return broken;
}

// The environment variables the tree reads: quoted names in C++ and Lua, expansions
// in shell scripts.
std::set<std::string> VariablesRead(const fs::path& root) {
    std::set<std::string> names;
    // The closing quote must follow the name directly, so a longer string that merely contains a
    // name is no match, nor is the bare prefix, which lacks the one further character the pattern
    // asks for.
    const std::regex quoted("\"(QUENLOW_[A-Z0-9_]+)\"");
    // The brace is optional and the name ends at the first character outside the set:
    // "${QUENLOW_DIR:-x}" gives QUENLOW_DIR.
    const std::regex expanded(R"(\$\{?(QUENLOW_[A-Z0-9_]+))");
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            // These folders are pruned at whatever depth they stand; "build" is matched as a
            // prefix, so "build-debug" is left out as well.
            if (name.rfind("build", 0) == 0 || name.rfind('.', 0) == 0 || name == "fixtures" ||
                name == "corpus")
                it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        const bool source = extension == ".cpp" || extension == ".h" || extension == ".lua";
        // Shell scripts are the one kind besides the sources; `source` also picks the pattern
        // below.
        if (!source && extension != ".sh") continue;
        const std::string text = ReadText(it->path());
        if (text.find("QUENLOW_") == std::string::npos) continue;  // most files: no regex run
        for (std::sregex_iterator m(text.begin(), text.end(), source ? quoted : expanded), end; m != end; ++m)
            names.insert((*m)[1]);
    }
    return names;
}

// The names in the first column of the table in docs/replays.md.
std::set<std::string> VariablesDocumented(const fs::path& root) {
    std::set<std::string> names;
    // The name must fill the first cell of a row that starts the line, so heading rows and names
    // mentioned in running text do not count.
    const std::regex row(R"(^\| `(QUENLOW_[A-Z0-9_]+)` \|)");
    std::istringstream lines(ReadText(root / "docs/replays.md"));
    std::smatch m;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, m, row)) names.insert(m[1]);
    return names;
}

std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += "  " + item + "\n";
    return text;
}

// Goes one way only: names in `a` that `b` lacks, in sorted order. Callers that want equality ask
// both ways round.
std::vector<std::string> Difference(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::vector<std::string> out;
    for (const std::string& name : a)
        if (!b.count(name)) out.push_back(name);
    return out;
}

// The text of `markdown` from the line that starts with `from` up to the next heading.
std::string Section(const fs::path& markdown, const std::string& from) {
    const std::string text = ReadText(markdown);
    // `from` must start a line: either the very first one or one after a newline. In the second
    // case the position is that of the newline, which the increment below steps over.
    size_t begin = text.rfind(from, 0) == 0 ? 0 : text.find("\n" + from);
    // No such line gives empty text, and the callers then report every name they look for.
    if (begin == std::string::npos) return {};
    if (begin > 0) ++begin;
    // A heading of whatever level ends the section, a "###" as well; without one it runs to the
    // end of the text.
    const size_t end = text.find("\n#", begin + 1);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Looks for the word as a whole name: "libfoo" is not found in "libfoo-dev". An occurrence that is
// part of a longer name does not end the search, as a later one may stand alone.
bool NamesWord(const std::string& text, const std::string& word) {
    const auto part = [](char c) {
        // The cast is needed because isalnum is undefined for negative char values, which UTF-8
        // bytes can be.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t after = at + word.size();
        // A trailing full stop ends the sentence, not the name.
        const bool ends = after == text.size() || !part(text[after]) ||
                          (text[after] == '.' && (after + 1 == text.size() || !part(text[after + 1])));
        if ((at == 0 || !part(text[at - 1])) && ends) return true;
    }
    return false;
}

// The Debian packages scripts/install-deps.sh installs that docs/developing.md does not name.
std::vector<std::string> PackagesNotDocumented(const fs::path& root) {
    const std::string script = ReadText(root / "scripts/install-deps.sh");
    const size_t open = script.find("packages=(");
    // An npos in `open` is handed on to `close`, so the one test below covers both a missing start
    // and a missing end.
    const size_t close = open == std::string::npos ? open : script.find(')', open);
    // Returned as an entry of its own, so that a script without the list fails the check instead
    // of passing with nothing to compare.
    if (close == std::string::npos) return {"no packages=( ... ) in scripts/install-deps.sh"};
    const std::string doc = Section(root / "docs/developing.md", "Debian packages:");
    // The 10 is the length of "packages=(". Names are split at white space, line ends included.
    std::istringstream names(script.substr(open + 10, close - open - 10));
    std::vector<std::string> missing;
    for (std::string name; names >> name;)
        if (!NamesWord(doc, name)) missing.push_back(name);
    return missing;
}

// The folders of cmake/layers.txt that the folder list of docs/developing.md does not
// name (as `folder`, `folder/` or, below a named parent, by its last part).
std::vector<std::string> FoldersNotDocumented(const fs::path& root) {
    const std::string doc = Section(root / "docs/developing.md", "## Folders and layers");
    std::istringstream lines(ReadText(root / "cmake/layers.txt"));
    std::vector<std::string> missing;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("ignore:", 0) == 0) continue;
        std::istringstream folders(line);
        for (std::string folder; folders >> folder;) {
            // Without a "/" rfind gives npos, and npos + 1 wraps to 0, so `last` is the whole
            // name.
            const std::string last = folder.substr(folder.rfind('/') + 1);
            if (doc.find("`" + folder + "`") == std::string::npos &&
                doc.find("`" + folder + "/`") == std::string::npos &&
                doc.find("`" + last + "`") == std::string::npos)
                missing.push_back(folder);
        }
    }
    return missing;
}

TEST(DocsCheck, TheDependencyAndFolderListsNameWhatTheTreeHas) {
    const fs::path root = QUENLOW_SOURCE_DIR;
    EXPECT_EQ(PackagesNotDocumented(root), std::vector<std::string>{})
        << "installed by scripts/install-deps.sh, not named in docs/developing.md";
    EXPECT_EQ(FoldersNotDocumented(root), std::vector<std::string>{})
        << "layers of cmake/layers.txt not in the folder list of docs/developing.md";
}

TEST(DocsCheck, TheProjectsLinksResolveAndItsVariablesAreAllInTheTable) {
    const fs::path root = QUENLOW_SOURCE_DIR;
    const std::vector<std::string> broken = BrokenLinks(root);
    EXPECT_TRUE(broken.empty()) << "links that lead nowhere:\n" << Listed(broken);
    const std::set<std::string> read = VariablesRead(root), documented = VariablesDocumented(root);
    // Without this, a scan and a table that both came out empty would pass as equal.
    EXPECT_GT(read.size(), 10u);
    EXPECT_EQ(Difference(read, documented), std::vector<std::string>{}) << "read but not in docs/replays.md";
    EXPECT_EQ(Difference(documented, read), std::vector<std::string>{})
        << "in docs/replays.md but read nowhere";
}

// The checks find what they look for, in a small tree.
TEST(DocsCheck, FindsABrokenLinkAWrongAnchorAnUnlinkedGuideAndAnUndocumentedVariable) {
    testing_support::Sandbox sandbox;
    const auto write = [&](const std::string& path, const std::string& text) {
        sandbox.WriteFile("tree/" + path, text);
    };
    // Names are put together from the prefix because the test above scans this source too: a full
    // quoted name here would count as a variable the tree reads.
    const std::string prefix = "QUENLOW_";
    write("README.md",
          "# Top\n[a](docs/replays.md) [gone](docs/gone.md) [ok](docs/replays.md#two-words)\n"
          "[bad](docs/replays.md#nowhere) [web](https://example.org/x)\n");
    write("docs/replays.md", "# A\n## Two words\n[back](../README.md#top)\n| `" + prefix + "OLD` | x |\n");
    write("docs/b.md", "# B\n");
    write("app/main.cpp", "getenv(\"" + prefix + "NEW\");\n");
    write("scripts/run.sh", "dir=${" + prefix + "DIR:-x}\n");
    // Lies in a build folder, so its variable must be missing from the set expected below.
    write("build/x.cpp", "getenv(\"" + prefix + "BUILT\");\n");
    const fs::path root = sandbox.root() + "tree";
    EXPECT_EQ(BrokenLinks(root),
              (std::vector<std::string>{"README.md: docs/gone.md", "README.md: docs/replays.md#nowhere",
                                        "README.md does not link docs/b.md"}));
    EXPECT_EQ(VariablesRead(root), (std::set<std::string>{prefix + "DIR", prefix + "NEW"}));
    EXPECT_EQ(VariablesDocumented(root), std::set<std::string>{prefix + "OLD"});

    // Written only after the link check above, where docs/developing.md would have been one more
    // guide the README does not link.
    write("scripts/install-deps.sh", "packages=(\n  cmake libfoo-dev\n  libbar++-dev\n)\n");
    write("docs/developing.md",
          "# D\n## Folders and layers\n- `app/`: the shell; `battle/` (`hud`)\n"
          "## Build\nDebian packages: cmake and libfoo-dev.\n");
    write("cmake/layers.txt", "# layers\napp\nbattle/hud battle/actors\nsystem\nignore: tests\n");
    // "libfoo-dev." passes because the full stop ends the sentence.
    EXPECT_EQ(PackagesNotDocumented(root), std::vector<std::string>{"libbar++-dev"});
    // "app" is found as `app/` and "battle/hud" by its last part `hud`; the comment and ignore
    // lines yield no folders.
    EXPECT_EQ(FoldersNotDocumented(root), (std::vector<std::string>{"battle/actors", "system"}));
}

}  // namespace docs_check_test
