// The current user's registry, kept as files.
//
// A key path such as "Software\Company\Product\main" is one text file below the
// settings folder: <ConfigFolder>/Company/Product/main.reg (a leading "Software\"
// is dropped). Each line of the file holds one typed value. Names are compared
// without regard to ASCII case, like the registry. Every change rewrites the file
// safely (temporary file, then rename), under a process-wide lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::os {

// Value types keep their registry numbers.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

struct RegistryValue {
    uint32_t type = kRegNone;
    std::vector<uint8_t> data;  // the value's bytes as the registry stores them
};

// True when the key exists.
bool RegistryKeyExists(const std::string& key_path);
// Creates the key (and nothing else) when missing.
bool RegistryCreateKey(const std::string& key_path);
// Reads a value; nullopt when the key or the value is missing.
std::optional<RegistryValue> RegistryQueryValue(const std::string& key_path, const std::string& name);
// The value's line as the key's file holds it, right of its '=' ("dword:0000000a",
// "sz:\"text\""), also for a line that does not read as a value ("dword:zzzz");
// nullopt when no line names the value.
std::optional<std::string> RegistryStoredText(const std::string& key_path, const std::string& name);
// Sets a value, creating the key when missing.
bool RegistrySetValue(const std::string& key_path, const std::string& name, uint32_t type, const void* data,
                      size_t size);
// Deletes a value. `existed` tells whether it was there. A missing key or value is
// not a failure; false means the key's file could not be rewritten.
bool RegistryDeleteValue(const std::string& key_path, const std::string& name, bool* existed = nullptr);
// The file that holds a key.
std::string RegistryKeyFile(const std::string& key_path);
// Deletes the temporary files that interrupted writes of the key and of every key
// below it left behind. Returns how many were deleted.
size_t RemoveStaleRegistryFiles(const std::string& key_path);

}  // namespace platform::os
