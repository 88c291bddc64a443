// The game's folders, from the environment on every call.
#include "platform/os/folders.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/text.h"

namespace platform::os {
namespace {

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// Relative paths in the environment are taken from the current folder.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::vector<char> buffer(PATH_MAX);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return "/" + path;
    return WithSlash(buffer.data()) + path;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    return home.empty() ? "/" : home;
}

std::string ExecutablePath() {
    // The program's file stays the same for the life of the process; data paths are
    // resolved from it many times a frame (effect particles), so it is read once.
    static const std::string path = [] {
        std::vector<char> buffer(PATH_MAX + 1);
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        if (n <= 0) return std::string();
        return std::string(buffer.data(), static_cast<size_t>(n));
    }();
    return path;
}

// An environment folder, or `fallback` below the home folder when unset or empty.
std::string EnvFolder(const char* name, const char* fallback_below_home) {
    std::string value = Env(name);
    if (value.empty()) value = WithSlash(HomeFolder()) + fallback_below_home;
    return WithSlash(Absolute(value));
}

// The folders named through a handle, by their own path, and the names they go by.
struct aliases_t {
    std::mutex mutex;
    std::map<std::string, std::string> by_folder;
};

aliases_t& Aliases() {
    static aliases_t aliases;
    return aliases;
}

// The game names files in Shift-JIS, which lacks most characters of other
// languages. A folder whose path it cannot hold is named instead through a handle
// kept open for the life of the process: "/proc/self/fd/N/" holds only ASCII and
// leads to the same folder, as a short name would on the system the game was made
// for. A folder that does not exist (yet) keeps its own path. `create` makes it first.
std::string NarrowSafe(const std::string& folder, bool create = false) {
    std::string narrow;
    if (WideToMultiByte(kCodePageShiftJis, WideFromUtf8(folder), narrow)) return folder;
    std::lock_guard lock(Aliases().mutex);
    std::map<std::string, std::string>& aliases = Aliases().by_folder;
    if (auto it = aliases.find(folder); it != aliases.end()) return it->second;
    if (create) CreateFolders(folder);
    const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return folder;
    std::string alias = "/proc/self/fd/" + std::to_string(fd) + "/";
    if (access(alias.c_str(), F_OK) != 0) {  // no /proc: nothing better than the path itself
        close(fd);
        return folder;
    }
    aliases.emplace(folder, alias);
    return alias;
}

std::string RealProgramFolder() {
    std::string override_dir = Env("QUENLOW_PROGRAM_DIR");
    if (!override_dir.empty()) return WithSlash(Absolute(override_dir));
    std::string exe = ExecutablePath();
    size_t slash = exe.find_last_of('/');
    return slash == std::string::npos ? WithSlash(Absolute("")) : exe.substr(0, slash + 1);
}

}  // namespace

std::string RealPath(const std::string& path) {
    std::lock_guard lock(Aliases().mutex);
    for (const auto& [folder, alias] : Aliases().by_folder) {
        if (path.compare(0, alias.size(), alias) == 0) return folder + path.substr(alias.size());
        // The name of the folder itself, without its last slash.
        if (path.size() + 1 == alias.size() && alias.compare(0, path.size(), path) == 0)
            return folder.substr(0, folder.size() - 1);
    }
    return path;
}

std::string ModuleFilePath() {
    std::string exe = ExecutablePath();
    return ProgramFolder() + exe.substr(exe.find_last_of('/') + 1);
}

std::string ExecutableFile() {
    return ExecutablePath();
}

std::string ProgramFolder() {
    return NarrowSafe(RealProgramFolder());
}

std::string DocumentsFolder() {
    return NarrowSafe(EnvFolder("XDG_DATA_HOME", ".local/share"), true);
}
std::string ConfigFolder() {
    return EnvFolder("XDG_CONFIG_HOME", ".config");
}

std::string TempFolder() {
    std::string value = Env("TMPDIR");
    if (value.empty()) value = "/tmp";
    return NarrowSafe(WithSlash(Absolute(value)));
}

}  // namespace platform::os
