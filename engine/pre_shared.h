// Shared ownership that exists before the object does.
//
// Scene objects register themselves while they are being built: a menu adds itself to
// its core's input and draw containers, a command pushes itself into a chain. For
// that the constructor needs a shared reference to the object under construction.
// `make_pre_shared<T>(args...)` makes the reference count block first, runs
//     T(const std::shared_ptr<T>& self, args...)
// (or T(args...) for classes that do not ask for `self`) in a block that records
// whether construction finished, and returns the shared reference. The object is
// destroyed only if its constructor returned: when the constructor throws, the
// exception reaches the caller, references handed out meanwhile keep the memory
// alive, and the last of them frees it without a destructor call.
//
// A class with a member `pre_shared_before_destroy()` has it called when the last
// reference goes, just before its destructor, with every override still in place.
//
// A class that derives from `enable_pre_shared_from_this<T>` (or, like the scene
// core, from `detail::_has_weak_this_t<T>` directly) gets its weak self reference
// filled by the maker once construction has finished.
//
// Do not derive such classes from std::enable_shared_from_this: the count block is
// made before the object, when that base could not yet be filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace quenlow::pre_shared {

namespace detail {

// The deleter stored in the count block. Queried with std::get_deleter, only this
// exact type is found.
struct _deleter_t {
    void* block = nullptr;
    void (*release)(void* block) = nullptr;

    template <class T>
    void operator()(T* object) const {
        if (object && release) release(block);
    }
};

// Storage block: the `constructed` word, then the object.
template <class T>
struct block_t {
    uint32_t constructed = 0;
    alignas(T) std::byte storage[sizeof(T)];

    T* object() { return std::launder(reinterpret_cast<T*>(storage)); }
};

template <class T>
void release_block(void* raw) {
    std::unique_ptr<block_t<T>> block(static_cast<block_t<T>*>(raw));
    if (!(block->constructed & 0xff)) return;
    // The last reference is gone but the object is still whole: a class that must
    // act through its own overrides before it goes (a command ending itself) does
    // it here, where a base destructor could reach only the base's behaviour.
    if constexpr (requires(T & object) { object.pre_shared_before_destroy(); })
        block->object()->pre_shared_before_destroy();
    block->object()->~T();
}

template <class T>
class _has_weak_this_t {
public:
    // The weak self reference; empty until the maker (or the owner) fills it.
    std::weak_ptr<T> _weak_this;

protected:
    _has_weak_this_t() = default;
    _has_weak_this_t(const _has_weak_this_t&) {}
    _has_weak_this_t& operator=(const _has_weak_this_t&) { return *this; }
    ~_has_weak_this_t() = default;
};

template <class T, class U>
void fill_weak_this(_has_weak_this_t<U>* base, const std::shared_ptr<T>& self) {
    if (base->_weak_this.expired()) base->_weak_this = std::shared_ptr<U>(self);
}
// Classes without a weak self reference: nothing to fill. (Not a C variadic: a
// shared_ptr must not pass through one.)
template <class T>
void fill_weak_this(const void*, const std::shared_ptr<T>&) {}

}  // namespace detail

template <class T>
class enable_pre_shared_from_this : public detail::_has_weak_this_t<T> {
public:
    // A shared reference to this object; throws std::bad_weak_ptr before the maker
    // has returned.
    std::shared_ptr<T> pre_shared_from_this() { return std::shared_ptr<T>(this->_weak_this); }
    std::shared_ptr<const T> pre_shared_from_this() const {
        return std::shared_ptr<const T>(this->_weak_this);
    }
    std::weak_ptr<T> weak_from_this() const { return this->_weak_this; }

protected:
    enable_pre_shared_from_this() = default;
};

// The maker. See the top of this file.
template <class T, class... Args>
std::shared_ptr<T> make_pre_shared(Args&&... args) {
    static_assert(!std::is_base_of_v<std::enable_shared_from_this<T>, T>,
                  "pre-shared classes must not use std::enable_shared_from_this");
    auto owned = std::make_unique<detail::block_t<T>>();
    detail::block_t<T>* block = owned.get();
    T* object = reinterpret_cast<T*>(block->storage);
    // From here the count block owns the storage block (also if making it fails).
    std::shared_ptr<T> self(object, detail::_deleter_t{owned.release(), &detail::release_block<T>});
    try {
        if constexpr (std::is_constructible_v<T, const std::shared_ptr<T>&, Args&&...>) {
            ::new (static_cast<void*>(block->storage)) T(self, std::forward<Args>(args)...);
        } else {
            ::new (static_cast<void*>(block->storage)) T(std::forward<Args>(args)...);
        }
    } catch (...) {
        block->constructed = 0;
        throw;
    }
    block->constructed = 1;
    detail::fill_weak_this(block->object(), self);
    return self;
}

}  // namespace quenlow::pre_shared

namespace quenlow {
using pre_shared::make_pre_shared;
}  // namespace quenlow
