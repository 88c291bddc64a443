/*
 * Keeps one process-wide table from folded file names to factory functions. Registration and
 * creation fold names alike, so "Glow.FX" finds "glow.fx"; the file's bytes go unread here,
 * straight to the factory.
 */
#include "platform/d3d/effect.h"

#include <cctype>
#include <map>

namespace platform::d3d {

namespace {

std::string Folded(const std::string& name) {
    std::string out = name;
    // tolower is undefined for negative values other than EOF, which a plain char can hold for
    // bytes above 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::map<std::string, EffectProgram>& Programs() {
    static std::map<std::string, EffectProgram> programs;
    return programs;
}

}  // namespace

void RegisterEffectProgram(const std::string& file_name, EffectProgram program) {
    if (program)
        Programs()[Folded(file_name)] = std::move(program);
    else
        Programs().erase(Folded(file_name));
}

Result CreateEffect(Device* device, const char* file_name, const void* bytes, size_t size, uint32_t /*flags*/,
                    std::shared_ptr<Effect>* out, std::string* errors) {
    if (!out) return kInvalidCall;
    // Cleared before the remaining checks, so every later failure leaves the caller with null.
    out->reset();
    if (!device || !bytes || size == 0) return kInvalidCall;
    const std::string name = file_name ? file_name : "";
    const auto it = Programs().find(Folded(name));
    std::shared_ptr<Effect> effect = it != Programs().end() ? it->second(device, bytes, size) : nullptr;
    // A factory that returns null ends here too, with the same error text as an unregistered name.
    if (!effect) {
        if (errors)
            *errors = "no shader program for the effect \"" + name + "\": compiled effects cannot run here";
        return kInvalidData;
    }
    *out = std::move(effect);
    return kOk;
}

}  // namespace platform::d3d
