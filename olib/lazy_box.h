// A value made only when first written to: read before that, it reads as a value made
// by default. For the members that most records never use, where an empty box costs
// one pointer instead of the value's own size (a map or a set: 48 bytes). Copies are
// deep; a moved-from box is empty.
#pragma once

#include <memory>

namespace quenlow::olib {

template <class T>
class lazy_box {
public:
    lazy_box() = default;
    lazy_box(const lazy_box& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    lazy_box(lazy_box&&) noexcept = default;
    lazy_box& operator=(const lazy_box& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    lazy_box& operator=(lazy_box&&) noexcept = default;
    ~lazy_box() = default;

    // The value, or a default one where none was made.
    const T& get() const {
        static const T kNone{};
        return value_ ? *value_ : kNone;
    }
    // The value, made where it was not.
    T& to_write() {
        if (!value_) value_ = std::make_unique<T>();
        return *value_;
    }
    bool made() const { return value_ != nullptr; }

private:
    std::unique_ptr<T> value_;
};

}  // namespace quenlow::olib
