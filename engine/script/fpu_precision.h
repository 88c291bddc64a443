// The floating-point precision guard around every entry into Lua.
//
// The graphics device may leave the x87 unit in single precision; Lua's numbers are
// doubles, so every protected call into Lua runs with the precision control at 53
// bits and puts the previous setting back afterwards. On processors without an x87
// unit the guard does nothing.
#pragma once

#include <cstdint>

namespace quenlow::script {

class scoped_fpu_precision_t {
public:
    scoped_fpu_precision_t() noexcept {
#if defined(__i386__) || defined(__x86_64__)
        uint16_t control = 0;
        __asm__ __volatile__("fnstcw %0" : "=m"(control));
        saved_ = control;
        // Precision control is bits 8-9; 0b10 selects the 53-bit mantissa.
        control = static_cast<uint16_t>((control & ~0x0300u) | 0x0200u);
        __asm__ __volatile__("fldcw %0" : : "m"(control));
        switched_ = true;
#endif
    }
    ~scoped_fpu_precision_t() {
#if defined(__i386__) || defined(__x86_64__)
        if (switched_) __asm__ __volatile__("fldcw %0" : : "m"(saved_));
#endif
    }
    scoped_fpu_precision_t(const scoped_fpu_precision_t&) = delete;
    scoped_fpu_precision_t& operator=(const scoped_fpu_precision_t&) = delete;

private:
    [[maybe_unused]] uint16_t saved_ = 0;
    [[maybe_unused]] bool switched_ = false;
};

}  // namespace quenlow::script
