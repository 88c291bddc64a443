/*
 * Checks how loader text is cut into tokens, how tokens are classified and pushed back, and which
 * file and line an error names. Each test loader overrides Parse, which is given the first token
 * and pulls the rest with NextToken until that returns null. A load that gets as far as Parse
 * gives back what Parse returns, so a parser that reports an error also returns false.
 */
#include "field/text_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace text_loader_test {

// Collects every token; "@stop" reports an error there.
class Collector : public quenlow::field::CTextLoader {
public:
    Collector() : CTextLoader("Collector") {}
    bool Parse(char* token) override {
        for (; token; token = NextToken()) {
            if (std::string(token) == "@stop") {
                PrintError("stopped at %s", token);
                return false;
            }
            tokens.emplace_back(token);
        }
        return true;
    }
    bool Run(const std::string& text) { return LoadFromMemory(text.data(), text.size()); }
    std::vector<std::string> tokens;
};

TEST(TextLoader, CutsTokensQuotesAndComments) {
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    // A // opens a comment only at the start of a token, so a//b stays whole, but a quoted token
    // that begins with // is dropped with the rest of its line. Empty quotes give an empty token,
    // an unclosed quote runs to the end of the text, and a lone \r ends a line.
    const Case cases[] = {
        {"a,\"b c\" \"\" // x y\r\n-z .5", {"a", "b c", "", "-z", ".5"}},
        {"", {}},
        {" ,\t\r\n// only a comment", {}},
        {"\"x\"\"y\" \"open to the end", {"x", "y", "open to the end"}},
        {"\"// quoted comment\" gone\nkept", {"kept"}},
        {"a//b c", {"a//b", "c"}},
        {"one\rtwo // c\rthree", {"one", "two", "three"}},
        // A double-byte character whose trail byte is '\' stays one token.
        {"\x95\x5c\x82\xa0 z", {"\x95\x5c\x82\xa0", "z"}},
    };
    for (const Case& c : cases) {
        Collector loader;
        EXPECT_TRUE(loader.Run(c.text)) << c.text;
        EXPECT_EQ(loader.tokens, c.tokens) << c.text;
    }
}

TEST(TextLoader, ClassifiesByFirstCharacter) {
    Collector l;
    // Only the first character decides, so a bare sign and 0abc count as numbers.
    for (const char* t : {"-", "+", "0abc", "9"}) EXPECT_TRUE(l.IsNumber(t) && l.IsReal(t)) << t;
    EXPECT_TRUE(l.IsReal("."));
    EXPECT_FALSE(l.IsNumber("."));
    EXPECT_FALSE(l.IsNumber("a1"));
    EXPECT_TRUE(l.IsCommand("@x"));
    EXPECT_FALSE(l.IsCommand("x@"));
}

TEST(TextLoader, PushBackReturnsTheTokenOnce) {
    struct Pusher : quenlow::field::CTextLoader {
        Pusher() : CTextLoader("Pusher") {}
        bool Parse(char* first) override {
            // Puts back the token Parse was given: the next NextToken returns "one" again and the
            // one after it "two".
            PushBack();
            seen.emplace_back(NextToken());
            seen.emplace_back(NextToken());
            return first != nullptr;
        }
        std::vector<std::string> seen;
    } p;
    const std::string text = "one two";
    EXPECT_TRUE(p.LoadFromMemory(text.data(), text.size()));
    EXPECT_EQ(p.seen, (std::vector<std::string>{"one", "two"}));
}

TEST(TextLoader, ErrorLinesNameFileAndLine) {
    struct Case {
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"@stop", 1},
        {"a\r\nb\r\n@stop\r\n", 3},
        {"a\rb\n\n@stop", 4},
        {"// c\n\"@stop\"", 2},
    };
    for (const Case& c : cases) {
        testing_support::LogCapture log;
        Collector loader;
        loader.set_path("t.txt");
        EXPECT_FALSE(loader.Run(c.text));
        EXPECT_TRUE(log.contains("Collector: error: file(t.txt): line(" + std::to_string(c.line) +
                                 "): stopped at @stop"))
            << c.text << "\n"
            << log.text();
    }
}

TEST(TextLoader, ErrorAfterTheLastTokenNamesTheLastLine) {
    struct Late : quenlow::field::CTextLoader {
        Late() : CTextLoader("Late") {}
        bool Parse(char* token) override {
            while (token) token = NextToken();
            PrintError("%s", "end");
            return false;
        }
    };
    testing_support::LogCapture log;
    Late late;
    const std::string text = "a\r\nb\r\n";
    EXPECT_FALSE(late.LoadFromMemory(text.data(), text.size()));
    EXPECT_TRUE(log.contains("Late: error: file(*): line(3): end")) << log.text();
}

TEST(TextLoader, LongMessagesAreNotCut) {
    testing_support::LogCapture log;
    Collector loader;
    const std::string long_path(9000, 'p');
    loader.set_path(long_path);
    EXPECT_FALSE(loader.Run("@stop"));
    EXPECT_TRUE(log.contains(long_path + "): line(1): stopped at @stop"));
}

TEST(TextLoader, LoadReadsAFileAndSetsItsPath) {
    testing_support::Sandbox sandbox;
    sandbox.WriteFile("program/mesh/t.txt", "x y");
    Collector loader;
    EXPECT_FALSE(loader.Load("mesh\\missing.txt"));
    // A failed load leaves the path at its starting *.
    EXPECT_EQ(loader.path(), "*");
    sandbox.WriteFile("program/mesh/empty.txt", "");
    // An empty file is a failed load, although empty text from memory succeeds above.
    EXPECT_FALSE(loader.Load("mesh\\empty.txt"));
    EXPECT_TRUE(loader.Load("mesh\\t.txt"));
    EXPECT_EQ(loader.path(), "mesh\\t.txt");
    EXPECT_EQ(loader.tokens, (std::vector<std::string>{"x", "y"}));
}

}  // namespace text_loader_test
