// The game's folders, from the environment on every call.
#include "platform/os/folders.h"

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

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
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    return std::string(buffer.data(), static_cast<size_t>(n));
}

// An environment folder, or `fallback` below the home folder when unset or empty.
std::string EnvFolder(const char* name, const char* fallback_below_home) {
    std::string value = Env(name);
    if (value.empty()) value = WithSlash(HomeFolder()) + fallback_below_home;
    return WithSlash(Absolute(value));
}

}  // namespace

std::string ModuleFilePath() {
    std::string exe = ExecutablePath();
    std::string override_dir = Env("QUENLOW_PROGRAM_DIR");
    if (override_dir.empty()) return exe;
    std::string name = exe.substr(exe.find_last_of('/') + 1);
    return WithSlash(Absolute(override_dir)) + name;
}

std::string ProgramFolder() {
    std::string override_dir = Env("QUENLOW_PROGRAM_DIR");
    if (!override_dir.empty()) return WithSlash(Absolute(override_dir));
    std::string exe = ExecutablePath();
    size_t slash = exe.find_last_of('/');
    return slash == std::string::npos ? WithSlash(Absolute("")) : exe.substr(0, slash + 1);
}

std::string DocumentsFolder() {
    return EnvFolder("XDG_DATA_HOME", ".local/share");
}
std::string ConfigFolder() {
    return EnvFolder("XDG_CONFIG_HOME", ".config");
}

std::string TempFolder() {
    std::string value = Env("TMPDIR");
    if (value.empty()) value = "/tmp";
    return WithSlash(Absolute(value));
}

}  // namespace platform::os
