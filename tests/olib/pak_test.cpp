// Archives: mounting, merging, lookups and member reads over real archive files
// written into a sandboxed program folder.
#include "olib/pak.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "olib/file.h"
#include "platform/os/sync.h"
#include "platform/os/text.h"
#include "tests/support/decimal_comma_locale.h"
#include "tests/support/log_capture.h"
#include "tests/support/pak_writer.h"
#include "tests/support/sandbox.h"

namespace pak_test {

using testing_support::PakWriter;

constexpr uint64_t kOld = PakWriter::kDefaultTime;
// Larger than kOld, so a member written with it counts as the newer one when archives are merged.
constexpr uint64_t kNew = PakWriter::kDefaultTime + 10'000'000;

// Makes repeatable test data: the same size and seed give the same bytes, so a test can call it
// again instead of keeping a copy. The bytes range from 'A' to 'O' and so never equal the '#' used
// as a guard.
std::string Sample(size_t size, uint32_t seed) {
    std::string out(size, '\0');
    // The shift steps below turn zero into zero, so the added constant keeps seed 0 from producing
    // a constant state.
    uint32_t x = seed * 2654435761u + 12345;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The second term changes every 128 bytes and repeats after 640. The highest value is 'A'
        // + 10 + 4, which is 'O'.
        out[i] = static_cast<char>('A' + (x % 11) + ((i >> 7) % 5));
    }
    return out;
}

class PakTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the indexing threads are joined while
    // events_ and sandbox_ still exist.
    void TearDown() override { PakShutdown(); }

    std::wstring Program() const { return platform::os::WideFromUtf8(sandbox_.program()); }
    std::wstring PathOf(const std::string& name) const {
        return Program() + platform::os::WideFromUtf8(name);
    }

    // A failed ASSERT_TRUE in here leaves this helper, not the test that called it.
    void Write(const std::string& name, const PakWriter& writer) {
        ASSERT_TRUE(writer.WriteTo(sandbox_.program() + name));
    }

    // Opens one archive and waits until its index is merged, so that tests choose
    // the merge order. The event outlives the indexing thread (joined at shutdown).
    bool OpenAndWait(const std::string& name) {
        // A deque does not move its elements when it grows at the end, so the address handed to
        // PakOpen stays valid when later archives are opened.
        platform::os::Event& event = events_.emplace_back(true, false);
        bool ok = PakOpen(PathOf(name).c_str(), &event);
        // Waited for even when PakOpen returned false, because a rejected archive must set its
        // event too.
        EXPECT_TRUE(event.Wait(120000)) << "event of " << name << " never set";
        return ok;
    }

    int MountAllAndWait() {
        int result = PakMountAll((Program() + L"*.pak").c_str());
        // The result is taken first; the wait then lets the merges finish, so that lookups in the
        // test see the complete tree.
        PakWaitAll();
        return result;
    }

    // The member's bytes, or "<missing>" / "<failed>".
    static std::string Read(const wchar_t* path) {
        uint32_t size = 0;
        // A null buffer with capacity 0 asks for the size alone. It fails when the path is not in
        // the index, which is how "<missing>" differs from "<failed>", where the entry exists but
        // its bytes cannot be delivered.
        if (!PakReadMember(path, nullptr, 0, &size)) return "<missing>";
        std::string out(size, '\0');
        uint32_t got = 0;
        if (!PakReadMember(path, out.data(), size, &got)) return "<failed>";
        EXPECT_EQ(got, size);
        return out;
    }

    // Every name an enumeration yields, in order.
    static std::vector<std::wstring> Enumerate(const wchar_t* path) {
        std::vector<std::wstring> names;
        DataFindRecord record;
        // The first call passes the path and starts the enumeration; later calls pass null and
        // continue from the position kept in the record.
        for (bool more = PakFindEntry(&record, path); more; more = PakFindEntry(&record, nullptr))
            names.push_back(record.name);
        return names;
    }

    testing_support::Sandbox sandbox_;
    std::deque<platform::os::Event> events_;
};

TEST_F(PakTest, MountAllMergesEveryArchiveAndSetsTheirEvents) {
    const std::string item = Sample(50000, 1);
    PakWriter a;
    a.File("data\\item.dat", item, kNew).File("bmp\\title.png", "picture");
    Write("a.pak", a);
    PakWriter b;
    b.File("sound\\se001.ogg", Sample(3000, 2));
    Write("b.pak", b);
    // Does not match *.pak, so it must not be opened; a file with wrong contents would stop the
    // mount and turn the result into 0.
    sandbox_.WriteFile("program/readme.txt", "not an archive");

    // Two archives are mounted and the result is still 1: it tells success, not a count.
    EXPECT_EQ(MountAllAndWait(), 1);
    EXPECT_EQ(Read(L"data\\item.dat"), item);
    EXPECT_EQ(Read(L"bmp\\title.png"), "picture");
    EXPECT_EQ(Read(L"sound\\se001.ogg"), Sample(3000, 2));
    EXPECT_EQ(Read(L"readme.txt"), "<missing>");

    DataFindRecord record;
    ASSERT_TRUE(PakFindEntry(&record, L"data\\item.dat"));
    // Names come back in upper case, although the archive was written with lower-case ones.
    EXPECT_EQ(record.name, L"ITEM.DAT");
    EXPECT_EQ(record.size, item.size());
    EXPECT_EQ(record.attributes, 0x20u);
    EXPECT_EQ(record.write_time, kNew);
    // The three times differ by one each, so two fields read in the wrong order would show up
    // here.
    EXPECT_EQ(record.access_time, kNew - 1);
    EXPECT_EQ(record.creation_time, kNew - 2);

    ASSERT_TRUE(PakFindEntry(&record, L"data"));
    EXPECT_EQ(record.name, L"DATA");
    // The mask tests the folder bit alone and leaves the entry's other attributes open.
    EXPECT_EQ(record.attributes & 0x10u, 0x10u);
}

TEST_F(PakTest, MountAllWithNoMatchReturnsZero) {
    // PakWaitAll also has to return when no archive was opened.
    EXPECT_EQ(MountAllAndWait(), 0);
}

TEST_F(PakTest, NewerMemberWinsInEitherMergeOrderAndEqualTimesKeepTheFirst) {
    struct Case {
        uint64_t time_x, time_y;
        bool x_first;
        const char* expected;
    };
    // With different times the merge order must not matter. With equal times it decides: both kOld
    // and y opened first leaves "from y".
    const Case cases[] = {
        {kOld, kNew, true, "from y"},  {kOld, kNew, false, "from y"}, {kNew, kOld, true, "from x"},
        {kNew, kOld, false, "from x"}, {kOld, kOld, true, "from x"},  {kOld, kOld, false, "from y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.time_x << " " << c.time_y << " x first " << c.x_first);
        PakWriter x;
        // Spelled in other case than in y.pak, so the two members collide only if names are
        // compared without regard to case.
        x.File("data\\ITEM.DAT", "from x", c.time_x);
        Write("x.pak", x);
        PakWriter y;
        y.File("DATA\\item.dat", "from y", c.time_y);
        Write("y.pak", y);
        ASSERT_TRUE(OpenAndWait(c.x_first ? "x.pak" : "y.pak"));
        ASSERT_TRUE(OpenAndWait(c.x_first ? "y.pak" : "x.pak"));
        EXPECT_EQ(Read(L"data\\item.dat"), c.expected);
        // Unmounts both archives, since the next round writes new files under the same names and
        // needs an empty tree.
        PakShutdown();
    }
}

TEST_F(PakTest, NewerFileReplacesOlderFolderOfTheSameName) {
    PakWriter x;
    x.File("data\\thing\\inner.dat", "inner", kOld);
    Write("x.pak", x);
    PakWriter y;
    y.File("data\\thing", "now a file", kNew);
    Write("y.pak", y);
    ASSERT_TRUE(OpenAndWait("x.pak"));
    ASSERT_TRUE(OpenAndWait("y.pak"));
    EXPECT_EQ(Read(L"data\\thing"), "now a file");
    // The file takes the folder's place together with everything below it, so the old inner path
    // no longer leads anywhere.
    EXPECT_EQ(Read(L"data\\thing\\inner.dat"), "<missing>");
}

TEST_F(PakTest, PathsMatchWhateverTheirCaseSeparatorsOrProgramFolderPrefix) {
    PakWriter a;
    a.File("data\\sub\\ITEM.dat", "the item");
    Write("a.pak", a);
    ASSERT_TRUE(OpenAndWait("a.pak"));

    const std::wstring program = Program();  // ends in '/'
    const std::wstring found[] = {
        L"DATA\\SUB\\ITEM.DAT", L"data\\sub\\item.dat",           L"Data/Sub/Item.Dat",
        L"data\\sub/item.dat",  program + L"data\\sub\\item.dat", program + L"DATA/SUB/ITEM.DAT",
    };
    for (const std::wstring& path : found) {
        SCOPED_TRACE(platform::os::Utf8FromWide(path));
        EXPECT_EQ(Read(path.c_str()), "the item");
    }
    // Near misses: a path without its first folder, a shortened name, a doubled separator, a
    // foreign folder in front, and a file used as if it were a folder, with or without a name
    // after it.
    const std::wstring missing[] = {
        L"sub\\item.dat",
        L"data\\item.dat",
        L"data\\sub\\item.da",
        L"data\\\\sub\\item.dat",
        L"/elsewhere/data\\sub\\item.dat",
        L"data\\sub\\item.dat\\more",
        L"data\\sub\\",
    };
    for (const std::wstring& path : missing) {
        SCOPED_TRACE(platform::os::Utf8FromWide(path));
        DataFindRecord record;
        EXPECT_FALSE(PakFindEntry(&record, path.c_str()));
    }
}

TEST_F(PakTest, ShiftJisNamesAreFoundByTheirWideText) {
    // "ソート.dat": the trail byte of the first character is a backslash.
    const std::string sjis_name = "\x83\x5c\x81\x5b\x83\x67.dat";
    PakWriter a;
    a.File("data\\" + sjis_name, "sorted");
    Write("a.pak", a);
    ASSERT_TRUE(OpenAndWait("a.pak"));

    // Splitting the stored bytes at each 0x5C would cut this name after its first byte 0x83 and
    // look for a folder that does not exist.
    EXPECT_EQ(Read(L"data\\\u30bd\u30fc\u30c8.dat"), "sorted");
    DataFindRecord record;
    ASSERT_TRUE(PakFindEntry(&record, L"DATA\\*.DAT"));
    // Upper-casing touches the ASCII extension and leaves the katakana as they are.
    EXPECT_EQ(record.name, L"\u30bd\u30fc\u30c8.DAT");
}

// Keys fold ASCII letters only, whatever the locale: a member indexed while the
// process's locale was "C" is still found after a library set a German one, under
// which the C library folds fullwidth letters too.
TEST_F(PakTest, KeysFoldTheSameUnderADecimalCommaLocale) {
    // "ａｂ.dat": fullwidth a and b in Shift-JIS.
    PakWriter a;
    a.File("data\\\x82\x81\x82\x82.dat", "wide");
    Write("a.pak", a);
    ASSERT_TRUE(OpenAndWait("a.pak"));
    testing_support::DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.why();
    // The ASCII letters differ in case and must match, while the fullwidth letters stay as
    // written. Folding U+FF41 to U+FF21 in the lookup would give a key that the index does not
    // hold.
    EXPECT_EQ(Read(L"DATA\\\uff41\uff42.DAT"), "wide");
    DataFindRecord record;
    ASSERT_TRUE(PakFindEntry(&record, L"data\\\uff41*"));
    EXPECT_EQ(record.name, L"\uff41\uff42.DAT");
}

TEST_F(PakTest, WildcardEnumerationReturnsMatchesInOrderThenStops) {
    PakWriter a;
    a.File("bmp\\b.png", "1").File("bmp\\a.jpg", "2").File("bmp\\Title.PNG", "3");
    a.File("bmp\\sub\\deep.png", "4").File("bmp\\c.png", "5").File("bmp\\png", "6");
    Write("a.pak", a);
    ASSERT_TRUE(OpenAndWait("a.pak"));

    // Matches come in the order they were added, not sorted by name. The entry named PNG has no
    // dot and does not match, and deep.png is not listed because the search stays in one folder.
    EXPECT_EQ(Enumerate(L"bmp\\*.png"), (std::vector<std::wstring>{L"B.PNG", L"TITLE.PNG", L"C.PNG"}));
    // A question mark stands for one character, so TITLE.PNG drops out.
    EXPECT_EQ(Enumerate(L"BMP\\?.PNG"), (std::vector<std::wstring>{L"B.PNG", L"C.PNG"}));
    EXPECT_EQ(Enumerate(L"bmp\\*"),
              (std::vector<std::wstring>{L"B.PNG", L"A.JPG", L"TITLE.PNG", L"SUB", L"C.PNG", L"PNG"}));
    EXPECT_EQ(Enumerate(L"bmp\\*.gif"), std::vector<std::wstring>{});

    // After the last match the record stays finished.
    DataFindRecord record;
    ASSERT_TRUE(PakFindEntry(&record, L"bmp\\c.*"));
    EXPECT_EQ(record.name, L"C.PNG");
    EXPECT_FALSE(PakFindEntry(&record, nullptr));
    EXPECT_FALSE(PakFindEntry(&record, nullptr));
    EXPECT_EQ(record.name, L"C.PNG");  // a failed lookup leaves the record's name

    DataFindRecord fresh;
    // A record that never started an enumeration has nothing to continue, so null gives false.
    EXPECT_FALSE(PakFindEntry(&fresh, nullptr));
}

TEST_F(PakTest, NamesWithoutExtensionMatchPatternsEndingInDotStar) {
    PakWriter a;
    a.File("music\\BGM01.OGG", "ogg").File("music\\BGM01", "bare").File("music\\BGM012.OGG", "other");
    Write("a.pak", a);
    ASSERT_TRUE(OpenAndWait("a.pak"));

    struct Case {
        const wchar_t* pattern;
        std::vector<std::wstring> names;
    };
    // "BGM01.*" finds the bare BGM01 because the lookup treats the name as if it ended in a dot.
    // "BGM01." gets no such help and finds nothing. In "BGM01?.OGG" the question mark must consume
    // a character, which leaves BGM012.OGG.
    const Case cases[] = {
        {L"music\\BGM01", {L"BGM01"}},
        {L"music\\bgm01.ogg", {L"BGM01.OGG"}},
        {L"music\\BGM01.*", {L"BGM01.OGG", L"BGM01"}},
        {L"music\\*.*", {L"BGM01.OGG", L"BGM01", L"BGM012.OGG"}},
        {L"music\\BGM01?.OGG", {L"BGM012.OGG"}},
        {L"music\\*1.ogg", {L"BGM01.OGG"}},
        {L"music\\BGM01.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::os::Utf8FromWide(c.pattern));
        EXPECT_EQ(Enumerate(c.pattern), c.names);
    }
}

TEST(PakMatchWildcard, FollowsWindowsRules) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* name;
        bool match;
    };
    // In "a*b?c" against "AxxbYc" the star takes "xx" and the question mark takes "Y". Against
    // "Axxbc" the question mark uses up the "c" and nothing is left for the last letter. The last
    // row has many stars and no final b, where trying every split in turn would take far too long.
    const Case cases[] = {
        {L"", L"", true},
        {L"", L"A", false},
        {L"*", L"", true},
        {L"*", L"ANYTHING.TXT", true},
        {L"?", L"", false},
        {L"?", L"x", true},
        {L"abc", L"ABC", true},
        {L"ABC", L"abd", false},
        {L"a*b?c", L"AxxbYc", true},
        {L"a*b?c", L"Axxbc", false},
        {L"*a", L"bbb", false},
        {L"*.*", L"NAME", false},  // the implicit dot is added by the lookup, not here
        {L"*.*", L"NAME.", true},
        {L"**?", L"q", true},
        {L"*a*a*a*a*a*a*a*a*b", L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::os::Utf8FromWide(c.pattern) + " / " + platform::os::Utf8FromWide(c.name));
        EXPECT_EQ(PakMatchWildcard(c.pattern, c.name), c.match);
    }
    EXPECT_TRUE(PakMatchWildcard(L"*.*", L"NAME", true));
    EXPECT_TRUE(PakMatchWildcard(L"NAME.", L"name", true));
    // With the flag set the name counts as "NAME.", and a pattern without a dot leaves that dot
    // unmatched.
    EXPECT_FALSE(PakMatchWildcard(L"NAME", L"NAME", true));
}

TEST_F(PakTest, ReadsStopAtTheCapacityAndNeverWritePastIt) {
    const std::string big = Sample(300000, 3);  // several 64 KB chunks, packed and inflated
    PakWriter a;
    a.File("data\\big.dat", big).File("data\\empty.dat", "");
    a.File("data\\zero.dat", "").MemberPacked("data\\zero.dat", "");
    Write("a.pak", a);
    ASSERT_TRUE(OpenAndWait("a.pak"));

    uint32_t size = 0;
    ASSERT_TRUE(PakReadMember(L"data\\big.dat", nullptr, 0, &size));
    EXPECT_EQ(size, big.size());

    // The capacities stop at different points of the 64 KB chunks: 65536 ends exactly on one,
    // 200001 ends 3393 bytes into the fourth, and 400000 is more than the member holds.
    for (uint32_t capacity : {1u, 1000u, 65536u, 200001u, 300000u, 400000u}) {
        SCOPED_TRACE(capacity);
        std::string buffer(capacity + 16, '#');
        uint32_t got = 0;
        ASSERT_TRUE(PakReadMember(L"data\\big.dat", buffer.data(), capacity, &got));
        const uint32_t expected = std::min<uint32_t>(capacity, big.size());
        EXPECT_EQ(got, expected);
        EXPECT_EQ(buffer.substr(0, expected), big.substr(0, expected));
        // Covers the 16 guard bytes and any unused capacity: for 400000 that is 400016 - 300000 =
        // 100016 untouched bytes.
        EXPECT_EQ(buffer.substr(expected), std::string(buffer.size() - expected, '#'));
    }

    // Empty members, with and without packed bytes, read as success writing nothing.
    for (const wchar_t* path : {L"data\\empty.dat", L"data\\zero.dat"}) {
        char guard[4] = {'#', '#', '#', '#'};
        // Starts at a value other than 0, so the check below proves that the call stored the
        // count.
        uint32_t got = 99;
        EXPECT_TRUE(PakReadMember(path, guard, sizeof guard, &got));
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(std::string(guard, 4), "####");
    }
    EXPECT_FALSE(PakReadMember(L"data\\absent.dat", nullptr, 0, &size));
}

TEST_F(PakTest, DamagedMembersFailToRead) {
    const std::string body = Sample(100000, 4);
    PakWriter a;
    a.File("m\\good", body);
    a.File("m\\garbage", body).CorruptMember("m\\garbage");
    a.File("m\\cut", body).TruncateMember("m\\cut", 1000);
    // The index claims 100001 bytes while the data inflates to 100000, so a full read comes up one
    // byte short.
    a.File("m\\claims_more", body).MemberSize("m\\claims_more", body.size() + 1);
    a.File("m\\no_packed", body).MemberPacked("m\\no_packed", "");
    Write("a.pak", a);
    ASSERT_TRUE(OpenAndWait("a.pak"));

    EXPECT_EQ(Read(L"m\\good"), body);
    for (const wchar_t* path : {L"m\\garbage", L"m\\cut", L"m\\claims_more", L"m\\no_packed"}) {
        SCOPED_TRACE(platform::os::Utf8FromWide(path));
        // Not "<missing>": the index entry is intact and gives a size, and the failure comes when
        // the bytes are read.
        EXPECT_EQ(Read(path), "<failed>");
    }
    // A read that stops short of the damage still succeeds.
    std::string head(500, '\0');
    uint32_t got = 0;
    EXPECT_TRUE(PakReadMember(L"m\\cut", head.data(), 500, &got));
    EXPECT_EQ(head, body.substr(0, 500));
}

TEST_F(PakTest, MemberPastTheEndOfTheFileFailsToRead) {
    const std::string body = Sample(20000, 5);
    PakWriter a;
    a.File("m\\x", body);
    std::string bytes = a.Bytes();
    bytes.resize(bytes.size() - 10);  // the member's last packed bytes are missing
    sandbox_.WriteFile("program/a.pak", bytes);
    // The mount succeeds because the index is still whole; the missing bytes matter when the
    // member is read.
    ASSERT_TRUE(OpenAndWait("a.pak"));
    EXPECT_EQ(Read(L"m\\x"), "<failed>");
}

TEST_F(PakTest, RejectedArchivesSetTheirEventAndMergeNothing) {
    struct Case {
        const char* what;
        void (*damage)(PakWriter&);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    const Case cases[] = {
        {"wrong magic", [](PakWriter& w) { w.Magic("PAX"); }},
        {"version 1", [](PakWriter& w) { w.Version(1); }},
        {"garbage index", [](PakWriter& w) { w.CorruptIndex(); }},
        {"packed index past the end of the file", [](PakWriter& w) { w.PackedIndexSize(0x7FFFFFFF); }},
        {"absurd index size", [](PakWriter& w) { w.IndexSize(0xF0000000u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PakWriter w;
        w.File("data\\item.dat", "payload");
        c.damage(w);
        Write("bad.pak", w);
        EXPECT_FALSE(OpenAndWait("bad.pak"));
        // The archive holds a valid member, so finding it would mean that part of a rejected index
        // had been merged.
        EXPECT_EQ(Read(L"data\\item.dat"), "<missing>");
        PakShutdown();
    }
}

TEST_F(PakTest, IndexThatInflatesToMoreOrLessThanRecordedIsRejected) {
    PakWriter probe;
    probe.File("data\\item.dat", "payload");
    const std::string bytes = probe.Bytes();
    // Reads the low 16 bits of the recorded index size, low byte first: bytes 2C 01 would give
    // 0x012C = 300. This holds while the index is smaller than 65536 bytes. The casts keep a byte
    // above 0x7F from being sign-extended.
    const uint32_t u = static_cast<uint8_t>(bytes[28]) | (static_cast<uint8_t>(bytes[29]) << 8);
    // Being off by one in either direction must be enough for rejection.
    for (uint32_t recorded : {u - 1, u + 1}) {
        SCOPED_TRACE(recorded);
        PakWriter w;
        w.File("data\\item.dat", "payload").IndexSize(recorded);
        Write("bad.pak", w);
        EXPECT_FALSE(OpenAndWait("bad.pak"));
        EXPECT_EQ(Read(L"data\\item.dat"), "<missing>");
        PakShutdown();
    }
}

TEST_F(PakTest, WrongMagicStopsTheMountAndLaterArchivesStayUnmounted) {
    PakWriter good;
    good.File("a.dat", "first");
    Write("a.pak", good);
    PakWriter bad;
    bad.File("b.dat", "second").Magic("ZIP");
    Write("b.pak", bad);
    PakWriter later;
    later.File("c.dat", "third");
    Write("c.pak", later);

    // The result is 0 although a.pak was mounted: the mount ends at b.pak, and what was merged
    // before it stays usable.
    EXPECT_EQ(MountAllAndWait(), 0);
    EXPECT_EQ(Read(L"a.dat"), "first");
    EXPECT_EQ(Read(L"b.dat"), "<missing>");
    EXPECT_EQ(Read(L"c.dat"), "<missing>");
}

TEST_F(PakTest, EmptyFileIsAnArchiveWithoutEntries) {
    sandbox_.WriteFile("program/empty.pak", "");
    // Unlike a rejected archive, an empty one opens with success and adds nothing.
    EXPECT_TRUE(OpenAndWait("empty.pak"));
    EXPECT_EQ(Enumerate(L"*"), std::vector<std::wstring>{});
}

// Every archive that is empty, cut or not an archive is named in the log and kept
// for the start-up failure report.
TEST_F(PakTest, DamagedArchivesAreNamedInTheLogAndInTheProblems) {
    const std::string body = Sample(50000, 7);
    PakWriter whole;
    whole.File("data\\item.dat", body);
    const std::string bytes = whole.Bytes();
    struct Case {
        const char* file;
        std::string bytes;
        const char* line;
    };
    const Case cases[] = {
        {"empty.pak", "", "Archive file is empty: \""},
        {"short.pak", bytes.substr(0, 9), "Archive header cut short: \""},
        {"half.pak", bytes.substr(0, bytes.size() / 2),
         "Archive member cannot be read: data\\item.dat in \""},
        {"random.pak", Sample(bytes.size(), 9), "Archive rejected: not an archive \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        sandbox_.WriteFile(std::string("program/") + c.file, c.bytes);
        testing_support::LogCapture log;
        // The result is ignored because it differs between the cases: the empty archive opens, the
        // random one is rejected.
        OpenAndWait(c.file);
        // half.pak keeps its index and loses member data, so its problem is reported when the
        // member is read, not when it is opened.
        Read(L"data\\item.dat");
        // The line in the table ends with an opening quote; the full path and the closing quote
        // are added here.
        EXPECT_TRUE(log.contains(c.line + sandbox_.program() + c.file + "\"")) << log.text();
        const std::vector<std::string> problems = PakProblems();
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems.front().find(c.file), std::string::npos) << problems.front();
        PakShutdown();
        // The shutdown also clears the list, so in the next round front() belongs to that round's
        // archive.
        EXPECT_TRUE(PakProblems().empty());
    }
}

TEST_F(PakTest, OverrunningIndexStopsTheMergeKeepingWhatCameBefore) {
    struct Case {
        const char* what;
        void (*damage)(PakWriter&);
    };
    const Case cases[] = {
        {"top-level count too large", [](PakWriter& w) { w.TopCount(1000); }},
        {"child count too large", [](PakWriter& w) { w.ChildCount("z", 0xFFFFFFFFu); }},
        {"last name without NUL", [](PakWriter& w) { w.CutIndex(1); }},
        {"last entry cut inside its fixed bytes", [](PakWriter& w) { w.CutIndex(60); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PakWriter w;
        // z is written last, so the damage in the cases strikes there or behind it, and
        // a\first.dat has already been merged.
        w.File("a\\first.dat", "first").File("z\\last.dat", "last");
        c.damage(w);
        Write("bad.pak", w);
        // An index that overruns its end is not a reason for rejection: the open succeeds with the
        // entries read so far.
        EXPECT_TRUE(OpenAndWait("bad.pak"));
        EXPECT_EQ(Read(L"a\\first.dat"), "first");
        // A count that is too large is noticed after the real entries have been read, so
        // z\last.dat survives. A cut index damages that last entry itself, and it is dropped.
        if (std::strcmp(c.what, "top-level count too large") == 0 ||
            std::strcmp(c.what, "child count too large") == 0)
            EXPECT_EQ(Read(L"z\\last.dat"), "last");
        else
            EXPECT_EQ(Read(L"z\\last.dat"), "<missing>");
        PakShutdown();
    }
}

TEST_F(PakTest, DeeplyNestedIndexMergesAndUnmountsWithoutRecursion) {
    // A hundred thousand nested folders: recursion over them would run out of stack.
    constexpr int kDepth = 100000;
    std::string index;
    std::wstring path;
    for (int i = 0; i < kDepth; ++i) {
        // Each folder holds one child, the next folder, so the entries form a single chain that
        // ends in the leaf.
        index += PakWriter::Entry("d", true, 1);
        path += L"d\\";
    }
    index += PakWriter::Entry("leaf", false, 0);
    path += L"leaf";
    PakWriter w;
    w.RawIndex(index, 1);
    Write("deep.pak", w);
    EXPECT_TRUE(OpenAndWait("deep.pak"));
    // An empty string means the leaf was found and has no bytes; a failed lookup would give
    // "<missing>".
    EXPECT_EQ(Read(path.c_str()), "");
    // Called here and not left to TearDown, because taking down the deep tree is part of the test.
    PakShutdown();
    EXPECT_EQ(Read(path.c_str()), "<missing>");
}

TEST_F(PakTest, EnumerationStopsWhenAMergeRanSinceItsLastCall) {
    PakWriter a;
    a.File("bmp\\a.png", "1").File("bmp\\b.png", "2");
    Write("a.pak", a);
    PakWriter b;
    b.File("bmp\\c.png", "3");
    Write("b.pak", b);
    ASSERT_TRUE(OpenAndWait("a.pak"));

    DataFindRecord record;
    ASSERT_TRUE(PakFindEntry(&record, L"bmp\\*.png"));
    ASSERT_TRUE(OpenAndWait("b.pak"));
    // The merge changed the tree that the record's position refers to, so the enumeration ends
    // here even though B.PNG was still to come.
    EXPECT_FALSE(PakFindEntry(&record, nullptr));
    // A new enumeration sees the merged tree.
    EXPECT_EQ(Enumerate(L"bmp\\*.png"), (std::vector<std::wstring>{L"A.PNG", L"B.PNG", L"C.PNG"}));

    ASSERT_TRUE(PakFindEntry(&record, L"bmp\\*.png"));
    PakShutdown();
    // Unmounting ends a running enumeration in the same way.
    EXPECT_FALSE(PakFindEntry(&record, nullptr));
}

TEST_F(PakTest, ConcurrentReadersEachGetTheirOwnMember) {
    PakWriter a;
    std::vector<std::string> bodies;
    for (int i = 0; i < 8; ++i) {
        // Sizes from 150000 to 157000 and seeds from 10 to 17 make the eight bodies differ, so
        // data handed to the wrong reader would be noticed.
        bodies.push_back(Sample(150000 + i * 1000, 10 + i));
        a.File("m\\" + std::to_string(i), bodies.back());
    }
    Write("a.pak", a);
    ASSERT_TRUE(OpenAndWait("a.pak"));

    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i) {
        // i is captured by value because it changes while the threads run; the rest is captured by
        // reference and outlives them thanks to the joins below.
        readers.emplace_back([&, i] {
            std::wstring path = L"m\\" + std::to_wstring(i);
            for (int round = 0; round < 20; ++round)
                if (Read(path.c_str()) != bodies[i]) ++mismatches;
        });
    }
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(PakTest, LoadFileToMemoryPrefersLooseFilesOverMembers) {
    PakWriter a;
    a.File("data\\item.dat", "packed item").File("data\\broken.dat", "x").CorruptMember("data\\broken.dat");
    Write("a.pak", a);
    ASSERT_TRUE(OpenAndWait("a.pak"));

    uint32_t size = 0;
    local_block_t block = LoadFileToMemory(L"data\\item.dat", &size, 0);
    ASSERT_TRUE(block);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.get()), size), "packed item");
    // Four zero bytes follow the data and are not counted in size, so the block is longer than the
    // size it reports.
    EXPECT_EQ(std::memcmp(block.get() + size, "\0\0\0\0", 4), 0);

    sandbox_.WriteFile("program/data/item.dat", "loose item");
    // The archive stays mounted and is not opened again; the loose file wins as soon as it exists.
    block = LoadFileToMemory(L"data\\item.dat", &size, 0);
    ASSERT_TRUE(block);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.get()), size), "loose item");

    // A member that cannot be inflated gives an empty block, not a partly filled one.
    EXPECT_FALSE(LoadFileToMemory(L"data\\broken.dat", &size, 0));
}

}  // namespace pak_test
