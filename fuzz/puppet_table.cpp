// The puppet table ("btPuppet"): the document read into definitions, then every
// animation it names resolved and compiled for active and passive play, with named
// steps of a short, a long and an endless length.
#include "puppet/puppet_table.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "fuzz/fuzz_support.h"
#include "olib/tagged_value.h"

namespace {

using namespace quenlow::puppet;

char letter_of(char key) {
    switch (key) {
        case 'a':
            return 'A';
        case 'm':
            return 'M';
        case 's':
            return 'S';
        default:
            return key;
    }
}

double variant_length(const name_t& name) {
    const size_t n = std::string(name.c_str()).size();
    if (n % 3 == 0) return 0.5;
    if (n % 3 == 1) return 1e300;
    return std::numeric_limits<double>::infinity();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Folders();  // the log goes to the private folders
    quenlow::tagged_node_t root;
    const uint8_t* cursor = data;
    quenlow::tagged_parse(root, cursor, data + size, false);
    auto table = shared_t::from_document(root, "fuzz");
    const quenlow::tagged_object_t* letters = root.object();
    if (letters == nullptr) return 0;
    for (const auto& by_letter : *letters) {
        if (by_letter.key.text().size() != 1 || by_letter.value.object() == nullptr) continue;
        const char letter = letter_of(by_letter.key.text()[0]);
        for (const auto& by_name : *by_letter.value.object()) {
            definition_t& def = table->definition(letter, by_name.key.to_counted());
            const quenlow::tagged_object_t* entries = by_name.value.object();
            if (entries == nullptr) continue;
            for (const auto& entry : *entries)
                for (bool passive : {false, true}) {
                    anime_inf_t& anime =
                        table->find_anime(letter, def, entry.key.to_counted(), passive, variant_length);
                    volatile double sink = anime.record.length + anime.record.loop_end;
                    (void)sink;
                }
        }
    }
    return 0;
}
