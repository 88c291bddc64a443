/*
 * Makes a unique folder tree and points four environment variables into it, keeping the old values
 * for the destructor. The environment belongs to the whole process, so sandboxes alive together
 * must end in reverse order of creation. The file helpers resolve their names below the root.
 */
#include "tests/support/sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testing_support {

Sandbox::Sandbox() {
    // Reads the temporary folder before TMPDIR is replaced below; mkdtemp then fills in the X
    // characters in place.
    std::string tmpl = (fs::temp_directory_path() / "quenlow-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl + "/";
    for (const char* sub : {"program", "documents", "config", "temp"}) fs::create_directories(root_ + sub);
    const std::pair<const char*, std::string> vars[] = {
        {"QUENLOW_PROGRAM_DIR", program()},
        {"XDG_DATA_HOME", documents()},
        {"XDG_CONFIG_HOME", config()},
        {"TMPDIR", temp()},
    };
    for (const auto& [name, value] : vars) {
        const char* old = std::getenv(name);
        // Copied before setenv, which may invalidate the pointer; `had` tells an unset variable
        // from an empty one.
        saved_.push_back({name, old != nullptr, old ? old : ""});
        setenv(name, value.c_str(), 1);
    }
}

Sandbox::~Sandbox() {
    for (const auto& v : saved_) {
        if (v.had)
            setenv(v.name.c_str(), v.value.c_str(), 1);
        else
            unsetenv(v.name.c_str());
    }
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ec);
}

void Sandbox::WriteFile(const std::string& relative, const std::string& bytes) const {
    fs::path p = fs::path(root_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Sandbox::ReadFile(const std::string& relative) const {
    std::ifstream in(fs::path(root_) / relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Sandbox::Exists(const std::string& relative) const { return fs::exists(fs::path(root_) / relative); }

std::vector<std::string> Sandbox::List(const std::string& relative_folder) const {
    std::vector<std::string> names;
    std::error_code ec;
    // With `ec`, a missing folder gives an empty list instead of an exception.
    for (const auto& e : fs::directory_iterator(fs::path(root_) / relative_folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing_support
