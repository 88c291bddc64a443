// The compiler of animation scripts: "p" frame lists with label and sound events,
// "s" frame durations and "m" movements, into the words the sprite player walks.
#include <cctype>
#include <cmath>
#include <cstring>

#include "graphics/sprite_data.h"

namespace {

// Compiles script text into command words in one left-to-right pass. The main loop looks at the
// next character, and each command letter reads its operands from the shared cursor and appends
// words through one capped writer. The duration last set by "s" carries over to later frame lists,
// where it is added to the total for each frame shown. A frame list stops at a character it does
// not know and leaves it for the main loop, which either starts a command or empties the script.
class ScriptReader {
public:
    ScriptReader(const char* text, size_t length) : p_(text), end_(text + length) {}
    bool at_end() const { return p_ >= end_; }
    char peek() const { return p_ < end_ ? *p_ : 0; }
    char peek(size_t ahead) const { return p_ + ahead < end_ ? p_[ahead] : 0; }
    void skip(size_t n = 1) { p_ += n; }

    // A run of digits with at most one "." (which must be followed by a digit); an
    // empty run reads 0.
    double Number() {
        double value = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) value = value * 10 + (*p_++ - '0');
        if (peek() == '.' && std::isdigit(static_cast<unsigned char>(peek(1)))) {
            ++p_;
            double scale = 0.1;
            while (std::isdigit(static_cast<unsigned char>(peek()))) {
                value += (*p_++ - '0') * scale;
                scale /= 10;
            }
        }
        return value;
    }
    double SignedNumber() {
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            ++p_;
        }
        const double v = Number();
        return negative ? -v : v;
    }
    const char* position() const { return p_; }
    const char* end() const { return end_; }

private:
    const char* p_;
    const char* end_;
};

class Emitter {
public:
    Emitter(std::vector<uint16_t>& words, size_t room) : words_(words), room_(room) {}
    // At the cap nothing is added and the caller must give up: PutFloat may already have written
    // its first half.
    bool Put(uint16_t w) {
        if (words_.size() >= room_) return false;
        words_.push_back(w);
        return true;
    }
    bool PutFloat(float f) {
        uint16_t halves[2];
        std::memcpy(halves, &f, 4);
        return Put(halves[0]) && Put(halves[1]);
    }

private:
    std::vector<uint16_t>& words_;
    size_t room_;
};

// The letters m, p and s start commands and so have to end a frame list. An n ends it too but
// starts no command, so it empties the script.
bool IsLabelLetter(char c) {
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l >= 'a' && l <= 'z' && l != 'm' && l != 'n' && l != 'p' && l != 's';
}

// Integer the way the format stores it: truncated toward zero.
int64_t Truncate(double v) {
    // The negated test also catches NaN, and infinity fails it, so the cast below never sees a
    // value outside int64_t, which would be undefined. The clamp lies far past the frame limit, so
    // an oversized frame number is still refused.
    if (!(v > -1e12 && v < 1e12)) return v > 0 ? int64_t{1000000000000} : -int64_t{1000000000000};
    return static_cast<int64_t>(std::trunc(v));
}

}  // namespace

// Both out and error must be valid pointers. error is written only on failure, and out then holds
// a partial stream without kEnd. An unknown character is no failure: the result is true with just
// kEnd.
bool CompileSpriteScript(const char* text, size_t length, bool float_moves,
                         const std::function<int(const std::string&)>& sound_slot, size_t room,
                         CompiledScript* out, const char** error) {
    *out = {};
    static const char* const kTooLong = "compiled commands exceed 64 KiB";
    Emitter emit(out->words, room > 0 ? room - 1 : 0);  // one word stays for the end
    ScriptReader in(text, length);
    uint16_t duration = 20;
    while (!in.at_end()) {
        const char c = in.peek();
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (static_cast<unsigned char>(c) < '!' || c == ',') {
            in.skip();
        } else if (lower == 's') {
            in.skip();
            // The low 16 bits are kept, so "s70000" stores 4464, and a bare "s" stores 0. The
            // value goes into the stream and also stays here for total_ms.
            duration = static_cast<uint16_t>(Truncate(in.SignedNumber()));
            if (!emit.Put(sprite_cmd::kDuration) || !emit.Put(duration)) return *error = kTooLong, false;
        } else if (lower == 'm') {
            in.skip();
            const int count = float_moves ? 3 : 2;
            double values[3] = {};
            // Separators are skipped only between numbers, and a missing number reads 0. "m3,-4"
            // in whole pixels gives kMove, 3, 0xFFFC; the operand -4 equals kMove itself, so a
            // reader has to step over operands by count: two words here, six for three floats.
            for (int i = 0; i < count; ++i) {
                if (i > 0)
                    while (in.peek() == ' ' || in.peek() == ',') in.skip();
                values[i] = in.SignedNumber();
            }
            bool ok = emit.Put(sprite_cmd::kMove);
            for (int i = 0; i < count && ok; ++i)
                ok = float_moves ? emit.PutFloat(static_cast<float>(values[i]))
                                 : emit.Put(static_cast<uint16_t>(static_cast<int16_t>(Truncate(values[i]))));
            if (!ok) return *error = kTooLong, false;
        } else if (lower == 'p') {
            in.skip();
            if (!emit.Put(sprite_cmd::kFrameList)) return *error = kTooLong, false;
            // Starting from 0 lets "p-3" show frames 1, 2 and 3.
            int64_t previous = 0;
            auto show = [&](int64_t frame) {
                out->total_ms += duration;
                ++out->frame_count;
                return emit.Put(static_cast<uint16_t>(frame));
            };
            for (;;) {
                const char item = in.peek();
                if (in.at_end()) break;
                if (item == ' ' || item == ',') {
                    in.skip();
                } else if (std::isdigit(static_cast<unsigned char>(item)) ||
                           (item == '.' && std::isdigit(static_cast<unsigned char>(in.peek(1))))) {
                    const int64_t frame = Truncate(in.Number());
                    // 65280 is 0xFF00, where the control words begin, so a frame at or past it
                    // could not be told from a command.
                    if (frame >= sprite_cmd::kFrameLimit) return *error = "frame number past 65279", false;
                    if (!show(frame)) return *error = kTooLong, false;
                    previous = frame;
                } else if (item == '-') {
                    in.skip();
                    const int64_t last = Truncate(in.SignedNumber());
                    if (last >= sprite_cmd::kFrameLimit) return *error = "frame number past 65279", false;
                    // The first number of "5-8" was already shown, so the loop adds 6, 7 and 8.
                    // "5-3" adds nothing and previous stays 5.
                    for (int64_t f = previous + 1; f <= last; ++f)
                        if (!show(f)) return *error = kTooLong, false;
                    if (last > previous) previous = last;
                } else if (item == '(') {
                    in.skip();
                    const char* name_begin = in.position();
                    const char* close = static_cast<const char*>(
                        std::memchr(name_begin, ')', static_cast<size_t>(in.end() - name_begin)));
                    if (!close) return *error = "sound name without \")\"", false;
                    std::string name(name_begin,
                                     std::min<size_t>(static_cast<size_t>(close - name_begin), 63));
                    // Skips the whole name even when only its first 63 characters were kept.
                    in.skip(static_cast<size_t>(close - name_begin) + 1);
                    const int slot = sound_slot ? sound_slot(name) : -1;
                    // A negative slot drops the event but keeps the rest of the list.
                    if (slot >= 0 &&
                        (!emit.Put(sprite_cmd::kSound) || !emit.Put(static_cast<uint16_t>(slot))))
                        return *error = kTooLong, false;
                } else if (IsLabelLetter(item)) {
                    in.skip();
                    const uint16_t letter =
                        static_cast<uint16_t>(std::tolower(static_cast<unsigned char>(item)) - 'a');
                    if (!emit.Put(sprite_cmd::kLabel) || !emit.Put(letter)) return *error = kTooLong, false;
                } else {
                    break;
                }
            }
            if (!emit.Put(sprite_cmd::kListEnd)) return *error = kTooLong, false;
        } else {
            // Anything else ends the script and drops what was compiled.
            out->words.clear();
            out->empty = true;
            break;
        }
    }
    // Added directly because the writer's cap leaves this word out.
    out->words.push_back(sprite_cmd::kEnd);
    return true;
}
