// The main of the fuzz targets built without libFuzzer: every target is linked into
// this one program under its own name, and "fuzz_replay <target> <paths>..." runs
// that target once on every file of the folders (or files) named, so that the seed
// corpus is checked by the tests with any compiler. Fails when nothing was run or
// the target is unknown.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace {

using test_one_input_t = int (*)(const uint8_t* data, size_t size);

void RunOne(test_one_input_t target, const std::filesystem::path& path, int& count) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of exactly the file's size, so that the sanitizers see any read past it.
    std::vector<uint8_t> exact(bytes);
    target(exact.empty() ? nullptr : exact.data(), exact.size());
    ++count;
}

test_one_input_t FindTarget(const char* name) {
    for (const fuzz_support::fuzz_target_t& t : fuzz_support::FuzzTargets())
        if (std::strcmp(t.name, name) == 0) return t.test_one_input;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const test_one_input_t target = argc > 1 ? FindTarget(argv[1]) : nullptr;
    if (!target) {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...; targets:", argv[0]);
        for (const fuzz_support::fuzz_target_t& t : fuzz_support::FuzzTargets()) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 1;
    }
    int count = 0;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path given(argv[i]);
        if (std::filesystem::is_directory(given)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(given))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) RunOne(target, file, count);
        } else {
            RunOne(target, given, count);
        }
    }
    std::printf("%d inputs replayed\n", count);
    return count > 0 ? 0 : 1;
}
