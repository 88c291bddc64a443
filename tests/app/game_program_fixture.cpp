/*
 * Turns PNG files into ARGB pixels, starts the game as a child process and builds a linked copy of
 * the sample game folder for it. Each function reports failure through its result, as an empty
 * image, -1 or false, and leaves the test to judge it. The child is not waited for here, so the
 * caller has to reap the returned process.
 */
#include "tests/app/game_program_fixture.h"

#include <stb_image.h>

#include <filesystem>

namespace game_program_test {

platform::d3d::ArgbImage LoadPng(const std::string& path) {
    int w = 0, h = 0, comp = 0;
    // Four channels are asked for whatever the file holds, so the loop can step by 4; comp, the
    // file's own count, goes unused.
    unsigned char* rgba = stbi_load(path.c_str(), &w, &h, &comp, 4);
    platform::d3d::ArgbImage image;
    if (!rgba) return image;
    image.width = static_cast<uint32_t>(w);
    image.height = static_cast<uint32_t>(h);
    image.pixels.resize(size_t{image.width} * image.height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const unsigned char* p = rgba + i * 4;
        // The bytes come as R, G, B, A: 11 22 33 FF in hex becomes 0xFF112233.
        image.pixels[i] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    stbi_image_free(rgba);
    return image;
}

pid_t SpawnProgram(const std::map<std::string, std::string>& env, const std::string& err) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        // Inherited variables that env names are left out, so none appears twice.
        if (!env.count(var.substr(0, var.find('=')))) vars.push_back(var);
    }
    for (const auto& [name, value] : env)
        if (!value.empty()) vars.push_back(name + "=" + value);
    std::vector<char*> envp;
    // These pointers lead into the strings of vars, which must not change from here until the
    // spawn.
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A test run started in the background inherits SIGINT ignored; the program must
    // see the signals a test sends it as a session would.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);  // (nohup leaves it ignored)
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(QUENLOW_GAME_PROGRAM), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, QUENLOW_GAME_PROGRAM, &actions, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number, with 0 for success.
    return failed ? -1 : pid;
}

bool LinkSampleGame(const std::string& to, const std::string& stand_in) {
    namespace fs = std::filesystem;
    const fs::path sample = QUENLOW_SAMPLE_GAME;
    std::error_code error;
    fs::create_directories(to, error);
    // A folder is visited before its contents, so a link's parent exists by then. Only the
    // sample's paths are walked: a file found in stand_in alone is not linked.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sample)) {
        const fs::path relative = fs::relative(entry.path(), sample);
        const fs::path target = fs::path(to) / relative, own = fs::path(stand_in) / relative;
        if (entry.is_directory())
            fs::create_directories(target, error);
        else
            fs::create_symlink(fs::exists(own) ? own : entry.path(), target, error);
        // A file already standing at the target also ends up here, since create_symlink does not
        // replace it.
        if (error) return false;
    }
    return true;
}

}  // namespace game_program_test
