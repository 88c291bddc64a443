// The bit32 and flag32 tables as scripts see them: results, result types and the
// error texts of bad arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/LuaScript.h"
#include "tests/script/script_fixture.h"

namespace quenlow::script_testing {
namespace bit_libraries_test {

// Checks the bit32 and flag32 tables by running Lua expressions and comparing what they note with
// an expected text. Each test starts one engine, then passes its table of cases through Eval(),
// which wraps an expression in a small script of its own, loads it and returns the noted line.
// Comparing text covers the value, its Lua type and its sign at once, so -1 and 4294967295 count
// as different results. The engine must be running before the first Eval(), because loading the
// chunk is what runs the expression.
class BitLibrariesTest : public ScriptTest {
protected:
    // Runs `expression` in a protected call inside a script chunk and gives what the
    // script noted: "true <results>" or "false <error text>".
    std::string Eval(const std::string& expression) {
        // Drops the notes of earlier expressions, as Notes() joins whatever has been noted so far.
        script_notes().clear();
        // A fresh name for each call: a path that has loaded once is not run again in the same
        // state, so a reused name would note nothing.
        const std::string name = "eval" + std::to_string(++count_);
        // The pcall turns an error into the values false and text, so the chunk itself still loads
        // and the error can be compared like a result. Several results of one expression are all
        // passed on to note().
        WriteScript(name, "note(pcall(function() return " + expression + " end))\n");
        // EXPECT instead of ASSERT, since the fatal form needs a function that returns void.
        EXPECT_TRUE(LoadScript(PathOf(name).c_str()));
        return Notes();
    }
    // Raised before use, so the first script is "eval1".
    int count_ = 0;
};

// One row of a table; the noted text has to match exactly, spaces included.
struct Case {
    const char* expression;
    const char* noted;
};

TEST_F(BitLibrariesTest, Bit32Results) {
    // Operands are taken modulo 2^32: band(-1, 0xF0F0, 0xFF00) starts from 0xFFFFFFFF and leaves
    // 0xF000, which is 61440. An arithmetic right shift copies bit 31 downwards, so 0x80000000 by
    // 4 gives 0xF8000000, or 4160749568. For replace, the value is cut to the width first: 0xFFFF
    // at field 8 with width 4 puts in 0xF shifted by 8, which is 3840.
    const Case cases[] = {
        // bnot is signed, the folds unsigned
        {"bit32.bnot(0)", "true -1"},
        {"bit32.bnot(-1)", "true 0"},
        {"bit32.band(0xFFFFFFFF)", "true 4294967295"},
        {"bit32.band(-1, 0xF0F0, 0xFF00)", "true 61440"},
        {"bit32.bor(1, 2, 4.9)", "true 7"},
        {"bit32.bxor(0xFF, 0x0F)", "true 240"},
        {"bit32.btest(6, 3)", "true true"},
        {"bit32.btest(4, 3)", "true false"},
        {"bit32.band('12', 4)", "true 4"},  // a numeric string is a number
        // rotates: n mod 32, negative the other way
        {"bit32.lrotate(0x80000001, 1)", "true 3"},
        {"bit32.lrotate(1, -1)", "true 2147483648"},
        {"bit32.rrotate(1, 1)", "true 2147483648"},
        {"bit32.rrotate(3, 33)", "true 2147483649"},
        {"bit32.lrotate(5, 32)", "true 5"},
        // shifts: past 31 either way gives 0
        {"bit32.lshift(1, 32)", "true 0"},
        {"bit32.rshift(1, -32)", "true 0"},
        {"bit32.lshift(1, 31)", "true 2147483648"},
        {"bit32.lshift(0x80, -4)", "true 8"},
        {"bit32.rshift(0x80000000, 31)", "true 1"},
        {"bit32.rshift(1, -4)", "true 16"},
        {"bit32.arshift(0x80000000, 40)", "true 4294967295"},
        {"bit32.arshift(0x40000000, 40)", "true 0"},
        {"bit32.arshift(0x80000000, -40)", "true 0"},
        {"bit32.arshift(0x80000000, 4)", "true 4160749568"},
        {"bit32.arshift(1, -4)", "true 16"},
        // extract and replace are signed
        {"bit32.extract(0xF0, 4)", "true 1"},
        {"bit32.extract(0xF0, 4, 3)", "true 7"},
        {"bit32.extract(0x87654321, 0, 32)", "true -2023406815"},
        {"bit32.extract(0x80000000, 31, 1)", "true 1"},
        {"bit32.replace(0, 1, 31)", "true -2147483648"},
        {"bit32.replace(0xFF, 0, 4, 4)", "true 15"},
        {"bit32.replace(0, 0xFFFF, 8, 4)", "true 3840"},
        {"bit32.replace(7, 0x12345678, 0, 32)", "true 305419896"},
    };
    // One engine and one Lua state serve the whole table; the scripts are written and loaded while
    // it runs.
    Start();
    // All cases share this line, so the expression is added to the failure text to tell which one
    // differed. A mismatch does not stop the remaining cases.
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.noted) << c.expression;
}

TEST_F(BitLibrariesTest, Bit32ArgumentErrors) {
    // Count and types are refused with one text per function, ranges with another. A field of -1
    // is read as 4294967295 and so lands in the "field >= 32" case. Field 31 with width 2 reaches
    // past the top bit and is refused, while field 31 with width 1 is accepted in the results
    // table above. A width of 0 shares the text of a width that is too large.
    const Case cases[] = {
        {"bit32.bnot()", "false bit32.bnot: invalid arguments."},
        {"bit32.bnot(1, 2)", "false bit32.bnot: invalid arguments."},
        {"bit32.bnot('x')", "false bit32.bnot: invalid arguments."},
        {"bit32.band()", "false bit32.band: invalid arguments."},
        {"bit32.bor(1, nil)", "false bit32.bor: invalid arguments."},
        {"bit32.bxor(1, {})", "false bit32.bxor: invalid arguments."},
        {"bit32.btest()", "false bit32.btest: invalid arguments."},
        {"bit32.lrotate(1)", "false bit32.lrotate: invalid arguments."},
        {"bit32.rrotate(1, 2, 3)", "false bit32.rrotate: invalid arguments."},
        {"bit32.lshift(1, 'a')", "false bit32.lshift: invalid arguments."},
        {"bit32.rshift(true, 1)", "false bit32.rshift: invalid arguments."},
        {"bit32.arshift(1)", "false bit32.arshift: invalid arguments."},
        {"bit32.extract(1)", "false bit32.extract: invalid arguments."},
        {"bit32.extract(1, 2, 3, 4)", "false bit32.extract: invalid arguments."},
        {"bit32.extract(1, 32)", "false bit32.extract: out of range. field >= 32"},
        {"bit32.extract(1, -1)", "false bit32.extract: out of range. field >= 32"},
        {"bit32.extract(1, 31, 2)", "false bit32.extract: out of range. (field + width) >= 32"},
        {"bit32.extract(1, 0, 0)", "false bit32.extract: out of range. (field + width) >= 32"},
        {"bit32.extract(1, 0, 33)", "false bit32.extract: out of range. (field + width) >= 32"},
        // a width whose sum with the field wraps past 2^32 is refused too
        {"bit32.extract(1, 2, -1)", "false bit32.extract: out of range. (field + width) >= 32"},
        {"bit32.replace(1, 2)", "false bit32.replace: invalid arguments."},
        {"bit32.replace(1, 2, 3, 4, 5)", "false bit32.replace: invalid arguments."},
        {"bit32.replace(1, 2, 32)", "false bit32.replace: out of range. field >= 32"},
        {"bit32.replace(1, 2, 0, 0)", "false bit32.replace: out of range. (field + width) >= 32"},
        {"bit32.replace(1, 2, 30, 3)", "false bit32.replace: out of range. (field + width) >= 32"},
    };
    Start();
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.noted) << c.expression;
}

TEST_F(BitLibrariesTest, Flag32) {
    // The flags after the first argument are combined before use: down(15, 1, 4) clears 5 from 15
    // and leaves 10, and test(5, 2, 4) is true because one shared bit (4) is enough. Results are
    // signed, so raising bit 31 gives -2147483648. In set() the second argument chooses between
    // raising and clearing; nil is accepted there and clears, but it counts as an argument, and at
    // least one flag must follow it.
    const Case cases[] = {
        {"flag32.up(1, 4)", "true 5"},
        {"flag32.up(1, 2, 4, 8)", "true 15"},
        {"flag32.up(0, 0x80000000)", "true -2147483648"},
        {"flag32.down(15, 1, 4)", "true 10"},
        {"flag32.set(5, false, 4)", "true 1"},
        {"flag32.set(1, true, 2, 4)", "true 7"},
        {"flag32.set(1, nil, 1)", "true 0"},
        {"flag32.set(1, 0, 2)", "true 3"},  // 0 is true in Lua
        {"flag32.test(5, 2, 8)", "true false"},
        {"flag32.test(5, 2, 4)", "true true"},
        // the first flag is read without a type check
        {"flag32.up(1, 'x')", "true 1"},
        {"flag32.set(1, true, {})", "true 1"},
        {"flag32.up(1)", "false flag32.up: invalid arguments."},
        {"flag32.up('a', 1)", "false flag32.up: invalid arguments."},
        {"flag32.up(1, 2, 'x')", "false flag32.up: invalid arguments."},
        {"flag32.down(1)", "false flag32.down: invalid arguments."},
        {"flag32.test(1, 1, nil)", "false flag32.test: invalid arguments."},
        {"flag32.set(1, true)", "false flag32.set: invalid arguments."},
        {"flag32.set(nil, true, 1)", "false flag32.set: invalid arguments."},
        {"flag32.set(1, true, 1, false)", "false flag32.set: invalid arguments."},
    };
    Start();
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.noted) << c.expression;
}

TEST_F(BitLibrariesTest, EveryNewStateGetsTheTables) {
    Start();
    // Creates a state directly, with no second Start(), so the check below shows that the tables
    // come with state creation itself.
    ASSERT_TRUE(CreateLuaState());
    EXPECT_EQ(Eval("bit32.bor(1, 2), flag32.up(0, 8)"), "true 3 8");
}

}  // namespace
}  // namespace quenlow::script_testing
