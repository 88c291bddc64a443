/*
 * Wraps a saved battle's bytes in a shared script object without copying them.
 */
#include "data/backup_resource.h"

namespace quenlow::data {

std::shared_ptr<btl_backuped_resource_t> make_btl_backuped_resource(std::vector<uint8_t>&& bytes) {
    return std::make_shared<btl_backuped_resource_t>(std::move(bytes));
}

}  // namespace quenlow::data
