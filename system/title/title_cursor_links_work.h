// The lists the cursor's links are worked out in, kept by the cursor between builds:
// a title rebuilds its links on every page, and memory freed in between goes back to
// the system, to come back a page at a time on the next build.
#pragma once

#include <memory>

namespace quenlow::system::title {

class cursor_links_work_t {
public:
    cursor_links_work_t();
    ~cursor_links_work_t();
    cursor_links_work_t(cursor_links_work_t&&) noexcept;
    cursor_links_work_t& operator=(cursor_links_work_t&&) noexcept;

    struct lists_t;
    // Defined where the links are worked out.
    std::unique_ptr<lists_t> lists;
};

}  // namespace quenlow::system::title
