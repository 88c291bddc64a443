/*
 * Converts rows of pixels between stored formats and 32-bit ARGB, answers questions about formats,
 * and resizes ARGB pictures. A conversion between two stored formats takes two steps, ToArgb and
 * then FromArgb, with 8 bits per channel in between. Resizing first settles equal sizes, empty
 * sources and the two unblended filters, then averages areas when shrinking and blends neighbours
 * otherwise; both of these gather weighted pixels in Accum. Nothing here keeps state between
 * calls. The list in FormatConvertible has to match the cases of both conversion switches.
 */
#include "platform/d3d/pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::d3d {

namespace {

uint32_t Expand(uint32_t v, int bits) {
    // Replicates the high bits so that the largest value maps to 255.
    if (bits == 0) return 0;
    const uint32_t max = (1u << bits) - 1;
    // Adding half of max rounds to the nearest value: for 5 bits, 16 gives (4080 + 15) / 31 = 132,
    // and 31 gives 255. Reduce brings each 4-, 5- or 6-bit value back unchanged, so repeated
    // conversions do not drift.
    return (v * 255 + max / 2) / max;
}

// Keeps the high bits, as the hardware formats do.
uint32_t Reduce(uint32_t v8, int bits) {
    // Cuts and does not round: 132 in 5 bits is 132 >> 3 = 16. The input must be at most 255, or
    // the result spills into the neighbouring field when packed.
    return v8 >> (8 - bits);
}

// The arguments are not masked, so each must already lie in 0 to 255.
uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

// Bytes per pixel, or per index for the index formats. 0 stands for a format with no size here,
// such as the block-compressed ones; callers test for it before they allocate or lock memory.
uint32_t FormatBytes(Format f) {
    switch (f) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8:
        case Format::A8B8G8R8:
        case Format::X8B8G8R8:
        case Format::A2R10G10B10:
        case Format::A2B10G10R10:
        case Format::G16R16:
        case Format::D32:
        case Format::D24S8:
        case Format::D24X8:
        case Format::D24X4S4:
        case Format::R32F:
        case Format::G16R16F:
        case Format::Index32:
            return 4;
        case Format::R8G8B8:
            return 3;
        case Format::R5G6B5:
        case Format::X1R5G5B5:
        case Format::A1R5G5B5:
        case Format::A4R4G4B4:
        case Format::X4R4G4B4:
        case Format::A8R3G3B2:
        case Format::A8L8:
        case Format::L16:
        case Format::D16:
        case Format::D16Lockable:
        case Format::D15S1:
        case Format::R16F:
        case Format::Index16:
            return 2;
        case Format::A8:
        case Format::L8:
        case Format::A4L4:
        case Format::R3G3B2:
            return 1;
        case Format::A16B16G16R16:
        case Format::A16B16G16R16F:
        case Format::G32R32F:
            return 8;
        case Format::A32B32G32R32F:
            return 16;
        default:
            return 0;
    }
}

// The X formats are left out although they have the bits: those bits carry no meaning, and ToArgb
// reads them as opaque.
bool FormatHasAlpha(Format f) {
    switch (f) {
        case Format::A8R8G8B8:
        case Format::A1R5G5B5:
        case Format::A4R4G4B4:
        case Format::A8:
        case Format::A8R3G3B2:
        case Format::A2B10G10R10:
        case Format::A8B8G8R8:
        case Format::A2R10G10B10:
        case Format::A16B16G16R16:
        case Format::A8L8:
        case Format::A4L4:
        case Format::A16B16G16R16F:
        case Format::A32B32G32R32F:
        case Format::Dxt3:
        case Format::Dxt5:
            return true;
        default:
            return false;
    }
}

bool IsDepthFormat(Format f) {
    switch (f) {
        case Format::D16Lockable:
        case Format::D32:
        case Format::D15S1:
        case Format::D24S8:
        case Format::D24X8:
        case Format::D24X4S4:
        case Format::D16:
            return true;
        default:
            return false;
    }
}

// A format added here needs a case in ToArgb and in FromArgb too. Without one, ToArgb yields zeros
// and FromArgb leaves the destination untouched, and neither reports it.
bool FormatConvertible(Format f) {
    switch (f) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8:
        case Format::A8B8G8R8:
        case Format::X8B8G8R8:
        case Format::R8G8B8:
        case Format::R5G6B5:
        case Format::X1R5G5B5:
        case Format::A1R5G5B5:
        case Format::A4R4G4B4:
        case Format::X4R4G4B4:
        case Format::A8:
        case Format::L8:
        case Format::A8L8:
            return true;
        default:
            return false;
    }
}

// The source needs no alignment, since multi-byte pixels are copied out with memcpy. Source pixels
// are taken as packed without gaps, so a picture with padded rows must be converted row by row.
void ToArgb(Format f, const void* src, uint32_t* dst, uint32_t count) {
    const auto* s = static_cast<const uint8_t*>(src);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t v = 0;
        switch (f) {
            case Format::A8R8G8B8:
                std::memcpy(&v, s + i * 4, 4);
                break;
            case Format::X8R8G8B8:
                std::memcpy(&v, s + i * 4, 4);
                // The unused byte may hold anything, so it is overwritten with full alpha.
                v |= 0xFF000000u;
                break;
            case Format::A8B8G8R8:
            case Format::X8B8G8R8: {
                uint32_t p;
                std::memcpy(&p, s + i * 4, 4);
                const uint32_t a = f == Format::X8B8G8R8 ? 0xFF : p >> 24;
                // Red sits in the low byte of these formats, so red and blue change places:
                // 0xFF112233 becomes 0xFF332211.
                v = Pack(a, p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF);
                break;
            }
            case Format::R8G8B8:
                // Three bytes in memory order blue, green, red, read one by one because no 32-bit
                // load fits them.
                v = Pack(0xFF, s[i * 3 + 2], s[i * 3 + 1], s[i * 3]);
                break;
            case Format::R5G6B5: {
                uint16_t p;
                std::memcpy(&p, s + i * 2, 2);
                v = Pack(0xFF, Expand(p >> 11, 5), Expand((p >> 5) & 0x3F, 6), Expand(p & 0x1F, 5));
                break;
            }
            case Format::X1R5G5B5:
            case Format::A1R5G5B5: {
                uint16_t p;
                std::memcpy(&p, s + i * 2, 2);
                // One bit of alpha becomes either 0 or 255.
                const uint32_t a = f == Format::X1R5G5B5 ? 0xFF : ((p >> 15) ? 0xFF : 0);
                v = Pack(a, Expand((p >> 10) & 0x1F, 5), Expand((p >> 5) & 0x1F, 5), Expand(p & 0x1F, 5));
                break;
            }
            case Format::A4R4G4B4:
            case Format::X4R4G4B4: {
                uint16_t p;
                std::memcpy(&p, s + i * 2, 2);
                const uint32_t a = f == Format::X4R4G4B4 ? 0xFF : Expand(p >> 12, 4);
                v = Pack(a, Expand((p >> 8) & 0xF, 4), Expand((p >> 4) & 0xF, 4), Expand(p & 0xF, 4));
                break;
            }
            case Format::A8:
                // The colour reads as black; only the alpha is stored.
                v = Pack(s[i], 0, 0, 0);
                break;
            case Format::L8:
                v = Pack(0xFF, s[i], s[i], s[i]);
                break;
            case Format::A8L8:
                // The low byte is the luminance and the high byte the alpha.
                v = Pack(s[i * 2 + 1], s[i * 2], s[i * 2], s[i * 2]);
                break;
            default:
                break;
        }
        dst[i] = v;
    }
}

// Channels are cut to their width without dithering. An unknown format writes nothing, so the
// destination keeps what it held.
void FromArgb(Format f, const uint32_t* src, void* dst, uint32_t count) {
    auto* d = static_cast<uint8_t*>(dst);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = src[i];
        const uint32_t a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        switch (f) {
            case Format::A8R8G8B8:
            // The X format stores the alpha byte as it comes; ToArgb replaces it when the pixel is
            // read.
            case Format::X8R8G8B8:
                std::memcpy(d + i * 4, &v, 4);
                break;
            case Format::A8B8G8R8:
            case Format::X8B8G8R8: {
                // Pack is given blue and red exchanged, which puts red in the low byte.
                const uint32_t p = Pack(a, b, g, r);
                std::memcpy(d + i * 4, &p, 4);
                break;
            }
            case Format::R8G8B8:
                d[i * 3] = static_cast<uint8_t>(b);
                d[i * 3 + 1] = static_cast<uint8_t>(g);
                d[i * 3 + 2] = static_cast<uint8_t>(r);
                break;
            case Format::R5G6B5: {
                const uint16_t p =
                    static_cast<uint16_t>((Reduce(r, 5) << 11) | (Reduce(g, 6) << 5) | Reduce(b, 5));
                std::memcpy(d + i * 2, &p, 2);
                break;
            }
            case Format::X1R5G5B5:
            case Format::A1R5G5B5: {
                // Alpha turns into one bit at the middle: 127 is stored as 0 and 128 as 1. The
                // format without alpha gets the bit set.
                const uint32_t abit = f == Format::X1R5G5B5 ? 1u : (a >= 128 ? 1u : 0u);
                const uint16_t p = static_cast<uint16_t>((abit << 15) | (Reduce(r, 5) << 10) |
                                                         (Reduce(g, 5) << 5) | Reduce(b, 5));
                std::memcpy(d + i * 2, &p, 2);
                break;
            }
            case Format::A4R4G4B4:
            case Format::X4R4G4B4: {
                const uint32_t a4 = f == Format::X4R4G4B4 ? 0xF : Reduce(a, 4);
                const uint16_t p = static_cast<uint16_t>((a4 << 12) | (Reduce(r, 4) << 8) |
                                                         (Reduce(g, 4) << 4) | Reduce(b, 4));
                std::memcpy(d + i * 2, &p, 2);
                break;
            }
            case Format::A8:
                d[i] = static_cast<uint8_t>(a);
                break;
            // The weights 77, 150 and 29 add up to 256, so white stays 255 and the result fits a
            // byte; the 128 rounds. Pure red gives (19635 + 128) >> 8 = 77.
            case Format::L8:
                // Luminance with the usual weights.
                d[i] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
                break;
            case Format::A8L8:
                d[i * 2] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
                d[i * 2 + 1] = static_cast<uint8_t>(a);
                break;
            default:
                break;
        }
    }
}

namespace {

// A weighted mean of pixels, each channel on its own. Colours are not multiplied by alpha, so a
// transparent pixel's colour counts as much as an opaque one's.
struct Accum {
    double a = 0, r = 0, g = 0, b = 0, w = 0;
    void Add(uint32_t p, double weight) {
        a += (p >> 24) * weight;
        r += ((p >> 16) & 0xFF) * weight;
        g += ((p >> 8) & 0xFF) * weight;
        b += (p & 0xFF) * weight;
        w += weight;
    }
    uint32_t Get() const {
        // No weight means no source pixel was covered; this avoids a division by zero and gives
        // transparent black.
        if (w <= 0) return 0;
        const auto c = [&](double v) {
            return static_cast<uint32_t>(std::clamp(std::lround(v / w), 0L, 255L));
        };
        return Pack(c(a), c(r), c(g), c(b));
    }
};

// Area average along both axes (for shrinking).
ArgbImage BoxResample(const ArgbImage& src, uint32_t width, uint32_t height) {
    ArgbImage out{width, height, std::vector<uint32_t>(size_t{width} * height)};
    // Source pixels per output pixel on each axis, usually not whole. From 3 pixels to 2 the step
    // is 1.5: the first output takes pixel 0 with weight 1 and pixel 1 with weight 0.5, the second
    // the other half of pixel 1 and all of pixel 2.
    const double sx = static_cast<double>(src.width) / width, sy = static_cast<double>(src.height) / height;
    for (uint32_t y = 0; y < height; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (uint32_t x = 0; x < width; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            Accum acc;
            // The test against the source height guards the last row, where rounding may carry y1
            // slightly past the edge.
            for (uint32_t yy = static_cast<uint32_t>(y0); yy < src.height && yy < y1; ++yy) {
                // The length of this source row that lies inside the output pixel, at most 1.
                const double wy = std::min<double>(yy + 1, y1) - std::max<double>(yy, y0);
                for (uint32_t xx = static_cast<uint32_t>(x0); xx < src.width && xx < x1; ++xx) {
                    const double wx = std::min<double>(xx + 1, x1) - std::max<double>(xx, x0);
                    acc.Add(src.pixels[size_t{yy} * src.width + xx], wx * wy);
                }
            }
            out.pixels[size_t{y} * width + x] = acc.Get();
        }
    }
    return out;
}

ArgbImage BilinearResample(const ArgbImage& src, uint32_t width, uint32_t height) {
    ArgbImage out{width, height, std::vector<uint32_t>(size_t{width} * height)};
    // Coordinates beyond the border repeat the edge pixel. The source must not be empty, or the
    // upper bound would fall below 0; ResampleArgb sees to that.
    const auto at = [&](int x, int y) {
        x = std::clamp(x, 0, static_cast<int>(src.width) - 1);
        y = std::clamp(y, 0, static_cast<int>(src.height) - 1);
        return src.pixels[size_t(y) * src.width + x];
    };
    for (uint32_t y = 0; y < height; ++y) {
        // Pixel centres are matched, hence the halves. Growing from 2 to 4, output 0 falls at
        // -0.25 and output 1 at 0.25.
        const double fy = (y + 0.5) * src.height / height - 0.5;
        // A plain cast would turn -0.25 into 0 and make the fraction negative; floor gives -1 with
        // fraction 0.75, and clamping then makes both neighbours the edge pixel.
        const int iy = static_cast<int>(std::floor(fy));
        const double ty = fy - iy;
        for (uint32_t x = 0; x < width; ++x) {
            const double fx = (x + 0.5) * src.width / width - 0.5;
            const int ix = static_cast<int>(std::floor(fx));
            const double tx = fx - ix;
            Accum acc;
            acc.Add(at(ix, iy), (1 - tx) * (1 - ty));
            acc.Add(at(ix + 1, iy), tx * (1 - ty));
            acc.Add(at(ix, iy + 1), (1 - tx) * ty);
            acc.Add(at(ix + 1, iy + 1), tx * ty);
            out.pixels[size_t{y} * width + x] = acc.Get();
        }
    }
    return out;
}

}  // namespace

ArgbImage ResampleArgb(const ArgbImage& src, uint32_t width, uint32_t height, uint32_t filter) {
    if (src.width == width && src.height == height) return src;
    if (src.width == 0 || src.height == 0)
        return ArgbImage{width, height, std::vector<uint32_t>(size_t{width} * height)};
    if (filter == imgfilter::kNone) {
        ArgbImage out{width, height, std::vector<uint32_t>(size_t{width} * height)};
        // Neither picture may be overrun: the copy covers the top left part both have.
        const uint32_t w = std::min(width, src.width), h = std::min(height, src.height);
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(&out.pixels[size_t{y} * width], &src.pixels[size_t{y} * src.width], w * 4);
        return out;
    }
    // Coordinates are scaled in 64 bits and rounded down: from 4 pixels to 2, output 1 reads
    // source pixel 1 * 4 / 2 = 2.
    if (filter == imgfilter::kPoint) {
        ArgbImage out{width, height, std::vector<uint32_t>(size_t{width} * height)};
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                out.pixels[size_t{y} * width + x] =
                    src.pixels[size_t(uint64_t{y} * src.height / height) * src.width +
                               uint64_t{x} * src.width / width];
        return out;
    }
    // If one axis grows while the other shrinks, the picture goes to the bilinear path.
    if (width <= src.width && height <= src.height) return BoxResample(src, width, height);
    return BilinearResample(src, width, height);
}

ArgbImage HalveArgb(const ArgbImage& src) {
    // A side never falls below 1, so 4×1 becomes 2×1. An odd side rounds down: 5 becomes 2, and
    // each output pixel averages 2.5 source pixels on that axis.
    const uint32_t w = std::max(1u, src.width / 2), h = std::max(1u, src.height / 2);
    return BoxResample(src, w, h);
}

}  // namespace platform::d3d
