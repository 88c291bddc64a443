// A list that only grows at its end and whose elements never move: references and
// pointers to them stay valid while others are appended, as in a deque. Its elements
// stand in blocks of 1, 2, 4, 8, ... elements, each made when the one before is full,
// so a list of n elements holds at most n spare places and log2(n) + 1 blocks, where a
// deque of large elements makes a block per element, keeps an empty one at its end and
// a map of blocks besides. It holds 65,535 elements at most.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace quenlow::olib {

template <class T>
class stable_list {
    static constexpr size_t kBlocks = 16;  // 65,535 elements at most

    // The block of element i, and its place in that block.
    static size_t block_of(size_t i) { return static_cast<size_t>(std::bit_width(i + 1)) - 1; }
    static size_t place_in(size_t i, size_t block) { return i + 1 - (size_t{1} << block); }

public:
    // Walks element by element within a block; a step across blocks, or any jump, finds
    // its block anew.
    template <class List, class V>
    class basic_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;

        basic_iterator() = default;
        basic_iterator(List* list, size_t at) : list_(list), at_(at) { seek(); }
        // An iterator converts to its const form.
        operator basic_iterator<const List, const V>() const { return {list_, at_}; }

        reference operator*() const { return *here_; }
        pointer operator->() const { return here_; }
        reference operator[](difference_type n) const { return (*list_)[at_ + static_cast<size_t>(n)]; }
        basic_iterator& operator++() {
            ++at_;
            if (++here_ == last_) seek();
            return *this;
        }
        basic_iterator operator++(int) {
            basic_iterator was = *this;
            ++*this;
            return was;
        }
        basic_iterator& operator--() {
            --at_;
            if (here_ == first_)
                seek();
            else
                --here_;
            return *this;
        }
        basic_iterator operator--(int) {
            basic_iterator was = *this;
            --*this;
            return was;
        }
        basic_iterator& operator+=(difference_type n) {
            at_ += static_cast<size_t>(n);
            seek();
            return *this;
        }
        basic_iterator& operator-=(difference_type n) { return *this += -n; }
        friend basic_iterator operator+(basic_iterator a, difference_type n) { return a += n; }
        friend basic_iterator operator+(difference_type n, basic_iterator a) { return a += n; }
        friend basic_iterator operator-(basic_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const basic_iterator& a, const basic_iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const basic_iterator& a, const basic_iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const basic_iterator& a, const basic_iterator& b) { return a.at_ <=> b.at_; }

    private:
        // The element at `at_` and the bounds of its block; none past the last block made.
        void seek() {
            const size_t b = block_of(at_);
            V* block = b < kBlocks ? list_->block(b) : nullptr;
            if (!block) {
                here_ = first_ = last_ = nullptr;
                return;
            }
            first_ = block;
            last_ = block + (size_t{1} << b);
            here_ = block + place_in(at_, b);
        }

        List* list_ = nullptr;
        size_t at_ = 0;
        V* here_ = nullptr;
        V* first_ = nullptr;
        V* last_ = nullptr;
    };

    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = basic_iterator<stable_list, T>;
    using const_iterator = basic_iterator<const stable_list, const T>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    stable_list() = default;
    // Made through the default constructor, so that a copy that throws part-way is undone.
    stable_list(const stable_list& other) : stable_list() {
        for (const T& e : other) push_back(e);
    }
    stable_list(stable_list&& other) noexcept
        : first_blocks_(other.first_blocks_),
          more_blocks_(std::move(other.more_blocks_)),
          size_(other.size_) {
        other.first_blocks_ = {};
        other.size_ = 0;
    }
    stable_list& operator=(const stable_list& other) {
        if (this != &other) {
            stable_list copy(other);
            swap(copy);
        }
        return *this;
    }
    stable_list& operator=(stable_list&& other) noexcept {
        if (this != &other) {
            clear();
            swap(other);
        }
        return *this;
    }
    ~stable_list() { clear(); }

    void swap(stable_list& other) noexcept {
        std::swap(first_blocks_, other.first_blocks_);
        std::swap(more_blocks_, other.more_blocks_);
        std::swap(size_, other.size_);
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](size_t i) {
        const size_t b = block_of(i);
        return block(b)[place_in(i, b)];
    }
    const T& operator[](size_t i) const {
        const size_t b = block_of(i);
        return block(b)[place_in(i, b)];
    }
    T& at(size_t i) {
        if (i >= size_) throw std::out_of_range("stable_list::at");
        return (*this)[i];
    }
    const T& at(size_t i) const {
        if (i >= size_) throw std::out_of_range("stable_list::at");
        return (*this)[i];
    }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        const size_t b = block_of(size_);
        if (b >= kBlocks) throw std::length_error("stable_list: full");
        const size_t place = place_in(size_, b);
        if (place == 0 && !block(b)) {
            if (b >= kFirstBlocks && !more_blocks_)
                more_blocks_ = std::make_unique<T*[]>(kBlocks - kFirstBlocks);
            T*& slot = b < kFirstBlocks ? first_blocks_[b] : more_blocks_[b - kFirstBlocks];
            slot = static_cast<T*>(::operator new (sizeof(T) << b, std::align_val_t{alignof(T)}));
        }
        T* made = ::new (static_cast<void*>(block(b) + place)) T(std::forward<Args>(args)...);
        ++size_;
        return *made;
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    // Every element goes, the last first; the blocks with them.
    void clear() {
        while (size_ > 0) {
            --size_;
            (*this)[size_].~T();
        }
        // The blocks are made in their order: the first missing ends them.
        for (size_t b = 0; b < kBlocks && block(b); ++b)
            ::operator delete (static_cast<void*>(block(b)), std::align_val_t{alignof(T)});
        first_blocks_ = {};
        more_blocks_.reset();
    }

private:
    // Block b, none when not made.
    T* block(size_t b) const {
        if (b < kFirstBlocks) return first_blocks_[b];
        return more_blocks_ ? more_blocks_[b - kFirstBlocks] : nullptr;
    }

    // The first blocks (1 and 2 elements, as far as most lists grow) stand in the list
    // itself; the others' in a table made with the first of them, so that a list is
    // 32 bytes, not the 136 of a table of every block.
    static constexpr size_t kFirstBlocks = 2;
    std::array<T*, kFirstBlocks> first_blocks_{};
    std::unique_ptr<T*[]> more_blocks_;
    size_t size_ = 0;
};

}  // namespace quenlow::olib
