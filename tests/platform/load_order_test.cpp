// The build's list of the web engine's libraries in the order to load them one at a
// time (load_order.cmake), run on a small made-up module whose libraries ldd lists in an
// order where one comes before a library it needs: with readelf each comes after all it
// needs; without readelf the list is ldd's reversed; without ldd it is empty.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/sandbox.h"

namespace load_order_test {

// The module needs a.so and c.so; a.so needs b.so, which needs c.so; d.so is listed by
// ldd but named by no NEEDED entry of the others.
constexpr const char* kLdd =
    "#!/bin/sh\n"
    "printf '\\tlinux-vdso.so.1 (0x1)\\n'\n"
    "printf '\\ta.so => %s/a.so (0x2)\\n' \"$(dirname \"$0\")\"\n"
    "printf '\\tc.so => %s/c.so (0x3)\\n' \"$(dirname \"$0\")\"\n"
    "printf '\\tb.so => %s/b.so (0x4)\\n' \"$(dirname \"$0\")\"\n"
    "printf '\\td.so => %s/d.so (0x5)\\n' \"$(dirname \"$0\")\"\n"
    "printf '\\t/lib64/ld-linux-x86-64.so.2 (0x6)\\n'\n";
constexpr const char* kReadelf =
    "#!/bin/sh\n"
    "needed() { printf ' 0x0000000000000001 (NEEDED)             Shared library: [%s]\\n' \"$1\"; }\n"
    "case \"$(basename \"$2\")\" in\n"
    "  module.so) needed a.so; needed c.so; needed libc.so.6 ;;\n"
    "  a.so) needed b.so ;;\n"
    "  b.so) needed c.so ;;\n"
    "esac\n";

TEST(LoadOrder, EachLibraryComesAfterThoseItNeedsWithWhatTheBuildHas) {
    testing_support::Sandbox sandbox;
    const std::string bin = sandbox.root() + "bin/";
    sandbox.WriteFile("bin/ldd", kLdd);
    sandbox.WriteFile("bin/readelf", kReadelf);
    sandbox.WriteFile("bin/module.so", "");
    ASSERT_EQ(chmod((bin + "ldd").c_str(), 0755), 0);
    ASSERT_EQ(chmod((bin + "readelf").c_str(), 0755), 0);
    const struct {
        const char* what;
        std::string ldd, readelf;
        const char* order;
    } cases[] = {
        {"ldd and readelf", bin + "ldd", bin + "readelf", "c.so\nb.so\na.so\nd.so\n"},
        {"no readelf", bin + "ldd", "", "d.so\nb.so\nc.so\na.so\n"},
        {"no readelf found", bin + "ldd", "READELF-NOTFOUND", "d.so\nb.so\nc.so\na.so\n"},
        {"no ldd", "LDD-NOTFOUND", bin + "readelf", "\n"},
        {"an ldd that fails", "/bin/false", bin + "readelf", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = sandbox.root() + "module.so.order";
        const std::string command = std::string("\"") + QUENLOW_CMAKE_COMMAND + "\" \"-DLDD=" + c.ldd +
                                    "\" \"-DREADELF=" + c.readelf + "\" \"-DMODULE=" + bin +
                                    "module.so\" \"-DOUT=" + out + "\" -P \"" + QUENLOW_SOURCE_DIR +
                                    "/platform/window/desktop/web_engine/load_order.cmake\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(sandbox.ReadFile("module.so.order"), c.order);
    }
}

}  // namespace load_order_test
