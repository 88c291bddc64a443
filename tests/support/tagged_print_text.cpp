// Tagged values printed into one string, for the tests' expectations.
#include <sstream>

#include "olib/tagged_convert.h"

namespace quenlow {

std::string tagged_print_text(const tagged_node_t& node) {
    std::ostringstream out;
    tagged_print(node, out);
    return out.str();
}

}  // namespace quenlow
