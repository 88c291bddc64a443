// Runs of the game's program for the benchmarks that time it from outside: one run
// on the sample game, headless, with its CPU time, and the stage marks its replay
// log carries ("Replay: stage <name> at frame <n> (CPU <s> s)").
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// The CPU seconds (user and system) of one run of `program` on the sample game in
// `sample_dir`, with `own` added to the environment; negative when the run failed.
// `peak_kb` receives the run's peak resident memory.
inline double RunGameWith(const char* program, const char* sample_dir, std::vector<std::string> own,
                          long* peak_kb = nullptr) {
    own.insert(own.end(), {std::string("QUENLOW_PROGRAM_DIR=") + sample_dir, "SDL_VIDEODRIVER=offscreen",
                           "SDL_AUDIODRIVER=dummy"});
    std::vector<std::string> vars = own;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        bool overridden = false;
        for (const std::string& o : own)
            overridden = overridden || var.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
        if (!overridden) vars.push_back(var);
    }
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0) return -1.0;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench: the game ended with status %d\n", status);
        return -1.0;
    }
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    if (peak_kb) *peak_kb = usage.ru_maxrss;
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct stage_mark_t {
    std::string stage;
    double frame = 0, cpu = 0;
};

// The stage marks of a replay's log, in order.
inline std::vector<stage_mark_t> ReadStageMarks(const std::string& log_path) {
    std::vector<stage_mark_t> marks;
    std::ifstream log(log_path);
    for (std::string line; std::getline(log, line);) {
        const size_t at = line.find("Replay: stage ");
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + 14));
        stage_mark_t mark;
        std::string word;
        if (words >> mark.stage >> word >> word >> mark.frame >> word && word == "(CPU" && words >> mark.cpu)
            marks.push_back(mark);
    }
    return marks;
}

}  // namespace bench
