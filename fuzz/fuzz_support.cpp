/*
 * Gives the process one private folder tree, points the environment at it and places input files
 * inside. A single root string is the shared state: while it is empty, the next request for the
 * folders builds the tree, and every file write goes through that request. A separate helper pins
 * graphics libraries that are already loaded.
 */
#include "fuzz/fuzz_support.h"

#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "olib/file_ids.h"

namespace fuzz_support {

namespace fs = std::filesystem;

namespace {

std::string MakeFolders() {
    std::string pattern = (fs::temp_directory_path() / "quenlow-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real path afterwards. A throw
    // leaves the root empty, and a later call tries again.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    const std::string root = pattern + "/";
    for (const char* sub : {"program", "documents", "config", "temp"}) fs::create_directories(root + sub);
    setenv("QUENLOW_PROGRAM_DIR", (root + "program/").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "documents/").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "config/").c_str(), 1);
    setenv("TMPDIR", (root + "temp/").c_str(), 1);
    InstallFileIdTables();
    return root;
}

std::string& Root() {
    static std::string root;
    return root;
}

void RemoveFolders() {
    std::error_code ignored;
    if (!Root().empty()) fs::remove_all(Root(), ignored);
}

}  // namespace

const std::string& Folders() {
    if (Root().empty()) {
        Root() = MakeFolders();
        // Registered after the root string is constructed, so at exit the handler runs before that
        // string is destroyed.
        std::atexit(RemoveFolders);
    }
    return Root();
}

std::string WriteFile(const std::string& relative, const uint8_t* data, size_t size) {
    const std::string path = Folders() + relative;
    fs::create_directories(fs::path(path).parent_path());
    // Truncating means a shorter input leaves no tail of the previous one under the same name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void KeepGraphicsDriversLoaded() {
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            for (const char* part : {"_dri.so", "libgallium", "libLLVM"})
                if (name.find(part) != std::string::npos)
                    static_cast<std::vector<std::string>*>(out)->push_back(name);
            // Zero keeps dl_iterate_phdr going through the remaining objects.
            return 0;
        },
        &paths);
    // Loaded again without loading and never to be deleted: the count it adds is kept.
    for (const std::string& path : paths) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace fuzz_support
