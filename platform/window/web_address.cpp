// Which addresses a web view may go to. Compiled into the window layer and into the web
// engine's module, which asks it for every navigation.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/window/web_view.h"

namespace platform::window {

namespace {

// The path a "file:" address names (no host, no query or fragment, escapes undone);
// empty for another address or a remote host.
std::string FilePath(const std::string& url) {
    constexpr std::string_view kFile = "file://";
    if (url.compare(0, kFile.size(), kFile) != 0) return {};
    std::string rest = url.substr(kFile.size());
    if (rest.compare(0, 9, "localhost") == 0) rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/') return {};
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // A NUL cannot stand in a path: such an address names nothing.
    return path.find('\0') == std::string::npos ? path : std::string();
}

}  // namespace

bool WebAddressAllowed(const std::string& url, const std::string& local_folder) {
    for (const char* prefix : {"http://", "https://"})
        if (url.rfind(prefix, 0) == 0) return true;
    if (url == "about:blank") return true;
    if (local_folder.empty()) return false;
    const std::string path = FilePath(url);
    if (path.empty()) return false;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(local_folder, error);
    if (error) return false;
    const fs::path target = fs::weakly_canonical(path, error);
    if (error) return false;
    // Below the folder, after links and ".." are resolved.
    const auto [f, t] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
    return f == folder.end() && t != target.end();
}

}  // namespace platform::window
