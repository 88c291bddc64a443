// A throw-away set of game folders for tests.
//
// A Sandbox makes a fresh folder under the system temporary folder and points the
// program folder, documents, settings and temporary folders at subfolders of it
// (through the environment variables the platform layer reads). Destroying it puts
// the variables back and removes the folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& root() const { return root_; }     // ends in '/'
    std::string program() const { return root_ + "program/"; }
    std::string documents() const { return root_ + "documents/"; }
    std::string config() const { return root_ + "config/"; }
    std::string temp() const { return root_ + "temp/"; }

    // Writes a file (creating its folders); `relative` is below root().
    void WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string ReadFile(const std::string& relative) const;  // empty when missing
    bool Exists(const std::string& relative) const;
    std::vector<std::string> List(const std::string& relative_folder) const;  // names, sorted

private:
    struct SavedVar {
        std::string name;
        bool had;
        std::string value;
    };
    std::string root_;
    std::vector<SavedVar> saved_;
};

}  // namespace testing_support
