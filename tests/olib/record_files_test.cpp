// Record files (FLD0/FLD1) and data documents: header checks, their exact log lines,
// loads from loose files and archives, and the required-document failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/odlDeserialize.h"
#include "olib/odlFLD.h"
#include "olib/pak.h"
#include "olib/tagged_writer.h"
#include "platform/os/debug_output.h"
#include "platform/os/sync.h"
#include "platform/os/text.h"
#include "tests/support/log_capture.h"
#include "tests/support/pak_writer.h"
#include "tests/support/sandbox.h"

namespace record_files_test {

using quenlow::fld_read_records;
using quenlow::fld_records_t;

// Everything written to the debugger output while the fixture lives.
using LogCapture = testing_support::LogCapture;

// The record-file and document lines with their line numbers replaced by "#",
// since those follow the source.
std::string loader_lines(testing_support::LogCapture& log) {
    // The log is cut at "\n" with the terminator kept, so the "\r\n" of a line stays in the result
    // and is part of what the tests compare. Lines that do not begin with "olib\odl", such as
    // "File not found." or those of the parser, are dropped, so they cannot disturb an exact
    // comparison. A last line without a terminator is taken to the end of the text.
    std::string out;
    const std::string all = log.text();
    size_t start = 0;
    while (start < all.size()) {
        size_t stop = all.find('\n', start);
        stop = stop == std::string::npos ? all.size() : stop + 1;
        std::string line = all.substr(start, stop - start);
        start = stop;
        if (line.rfind("olib\\odl", 0) != 0) continue;
        const size_t open = line.find('(');
        const size_t close = line.find(')', open);
        // Only a non-empty run of digits between the parentheses is replaced: "olib\odlFLD(123):
        // error" becomes "olib\odlFLD(#): error". Any other content stays as it is, so a change in
        // the line format shows up as a mismatch.
        if (open != std::string::npos && close != std::string::npos &&
            line.find_first_not_of("0123456789", open + 1) == close && close > open + 1)
            line.replace(open + 1, close - open - 1, "#");
        out += line;
    }
    return out;
}

// Appends the lowest byte first whatever the byte order of the host: 24 goes out as 18 00 00 00.
void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Records of `size` bytes whose bytes count up from a per-record start, so that a
// wrong offset shows.
std::string Records(uint32_t count, uint32_t size) {
    // Byte b of record r is r * 16 + b + 1, so record 0 starts with 1 and record 1 with 17.
    // Records of up to 16 bytes share no values this way. The largest value used here, in twelve
    // records of 8 bytes, is 11 * 16 + 8 = 184 and still fits in a byte.
    std::string out;
    for (uint32_t r = 0; r < count; ++r)
        for (uint32_t b = 0; b < size; ++b) out += static_cast<char>(r * 16 + b + 1);
    return out;
}

// The total counts the 8 header bytes too: a body of 16 bytes records 24. A total of 0 or more
// replaces the computed one, which lets a case claim a wrong file size.
std::string Fld0(const std::string& body, int64_t total = -1) {
    std::string out = "FLD0";
    put_u32(out, static_cast<uint32_t>(total >= 0 ? total : static_cast<int64_t>(body.size() + 8)));
    return out + body;
}

// The header is 16 bytes: magic, total size, element size and record count. Element size and count
// are written as given and not checked against the body, so the cases can make them disagree with
// it.
std::string Fld1(uint32_t element_size, uint32_t recorded_count, const std::string& body,
                 int64_t total = -1) {
    std::string out = "FLD1";
    put_u32(out, static_cast<uint32_t>(total >= 0 ? total : static_cast<int64_t>(body.size() + 16)));
    put_u32(out, element_size);
    put_u32(out, recorded_count);
    return out + body;
}

// The pointer looks into the string's own buffer, so the string has to outlive it and stay
// unchanged; a temporary must not be passed here.
const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

struct ImageCase {
    const char* label;
    std::string image;
    // The size the caller asks for. It is passed to fld_read_records and may differ from the
    // element size written in the image's header.
    uint32_t element_size;
    // Expected: records at this offset (-1: null) and this many of them.
    int64_t first_offset;
    uint32_t count;
    std::string log;  // exact lines, line numbers as "#"
};
// GoogleTest finds this overload through the namespace of the type, so it has to stay in the same
// namespace as ImageCase. Without it a failing case would be printed as raw bytes instead of its
// label.
void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.label;
}

class FldImageTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(FldImageTest, ValidatesHeaderAndLogsExactly) {
    const ImageCase& c = GetParam();
    LogCapture log;
    // The image belongs to the test parameter and is not copied, so the addresses compared below
    // stay valid. Comparing addresses rather than contents shows that the records are viewed in
    // place.
    const uint8_t* begin = Bytes(c.image);
    const fld_records_t got = fld_read_records(begin, begin + c.image.size(), "btTest", c.element_size);
    if (c.first_offset < 0)
        EXPECT_EQ(got.first, nullptr);
    else
        EXPECT_EQ(got.first, begin + c.first_offset);
    EXPECT_EQ(got.count, c.count);
    EXPECT_EQ(loader_lines(log), c.log);
}

// The read count is the number of whole records after the header: 96 bytes of size 8 give 12, and
// 16 + 3 bytes give 2. The smaller of read and recorded count is taken, so 12 against 10 gives 10.
// A wrong element size rejects the image only if at least one whole record was read: 32 bytes give
// 4 and fail, while 5 bytes give 0 and pass with a warning at most. OtherMagic and Fld1TenBytes
// record their true sizes, 12 and 10, so that the file size check does not answer first.
INSTANTIATE_TEST_SUITE_P(
    RecordFiles, FldImageTest,
    ::testing::Values(
        ImageCase{"Fld1Exact", Fld1(8, 3, Records(3, 8)), 8, 16, 3, ""},
        ImageCase{"Fld1MoreDataThanCount", Fld1(8, 10, Records(12, 8)), 8, 16, 10,
                  "olib\\odlFLD(#): warning: element count. read count:12 recorded count:10 btTest\r\n"},
        ImageCase{"Fld1LessDataThanCount", Fld1(8, 10, Records(8, 8)), 8, 16, 8,
                  "olib\\odlFLD(#): warning: element count. read count:8 recorded count:10 btTest\r\n"},
        ImageCase{"Fld1WrongElementSize", Fld1(4, 8, Records(4, 8)), 8, -1, 0,
                  "olib\\odlFLD(#): error: element size. request size:8 recorded size:4 btTest\r\n"
                  "olib\\odlFLD(#): warning: element count. read count:4 recorded count:8 btTest\r\n"},
        ImageCase{"Fld1WrongElementSizeNoRecords", Fld1(4, 0, ""), 8, 16, 0, ""},
        ImageCase{"Fld1WrongElementSizeNoRecordsCountDiffers", Fld1(4, 3, std::string(5, 'x')), 8, 16, 0,
                  "olib\\odlFLD(#): warning: element count. read count:0 recorded count:3 btTest\r\n"},
        // A count with the top bit set is negative: nothing is taken, nothing read past.
        ImageCase{"Fld1NegativeRecordedCount", Fld1(8, 0xFFFFFFFFu, Records(2, 8)), 8, 16, 0,
                  "olib\\odlFLD(#): warning: element count. read count:2 recorded count:-1 btTest\r\n"},
        ImageCase{
            "Fld1HugeRecordedCount", Fld1(8, 0x7FFFFFFFu, Records(2, 8)), 8, 16, 2,
            "olib\\odlFLD(#): warning: element count. read count:2 recorded count:2147483647 btTest\r\n"},
        ImageCase{"Fld0TrailingBytesIgnored", Fld0(Records(2, 8) + "abc"), 8, 8, 2, ""},
        ImageCase{"Fld0HeaderOnly", Fld0(""), 8, 8, 0, ""},
        ImageCase{"ShorterThanEight", std::string("FLD1\x07\x00\x00", 7), 8, -1, 0,
                  "olib\\odlFLD(#): error: unknown file format. btTest\r\n"},
        ImageCase{"Empty", "", 8, -1, 0, "olib\\odlFLD(#): error: unknown file format. btTest\r\n"},
        ImageCase{"TotalSizeDiffers", Fld1(8, 1, Records(1, 8), 25), 8, -1, 0,
                  "olib\\odlFLD(#): error: file size. read size:24 wrote size:25 btTest\r\n"},
        ImageCase{"OtherMagic", "FLD2" + std::string("\x0c\0\0\0\0\0\0\0", 8), 8, -1, 0,
                  "olib\\odlFLD(#): error: unknown file version. btTest\r\n"},
        ImageCase{"Fld1TenBytes", std::string("FLD1\x0a\0\0\0\0\0", 10), 8, -1, 0,
                  "olib\\odlFLD(#): error: header size. read size:10 header size:16 btTest\r\n"},
        // A record size of 0 would divide by zero.
        ImageCase{"Fld0ElementSizeZero", Fld0(Records(2, 8)), 0, -1, 0,
                  "olib\\odlFLD(#): error: element size. request size:0 btTest\r\n"},
        ImageCase{"Fld1ElementSizeZero", Fld1(0, 0, ""), 0, -1, 0,
                  "olib\\odlFLD(#): error: element size. request size:0 recorded size:0 btTest\r\n"}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.label); });

// An empty range is refused before any header byte is read, and a null name is logged as empty
// text, which leaves the blank before the line end.
TEST(RecordFiles, NullImageIsRejected) {
    LogCapture log;
    const fld_records_t got = fld_read_records(nullptr, nullptr, nullptr, 8);
    EXPECT_EQ(got.first, nullptr);
    EXPECT_EQ(got.count, 0u);
    EXPECT_EQ(loader_lines(log), "olib\\odlFLD(#): error: unknown file format. \r\n");
}

// Loads through the file-id table from a sandboxed program folder.
class RecordFileLoadTest : public ::testing::Test {
protected:
    // The tables have to be in place before the first fld_load or LoadDataDocument, since names
    // are looked up through them.
    void SetUp() override { InstallFileIdTables(); }
    // TearDown runs before the members are destroyed, so an archive opened by a test is shut down
    // while its sandbox still exists, and it does not serve files to the next test.
    void TearDown() override { PakShutdown(); }

    // Takes the name as the loaders take it, without folder or extension: "btTable" becomes
    // program/data/btTable.dat. An existing name must not be given with its ".dat".
    void WriteData(const std::string& name, const std::string& bytes) {
        sandbox.WriteFile("program/data/" + name + ".dat", bytes);
    }

    testing_support::Sandbox sandbox;
    // Members are built before SetUp runs, so the capture already covers the installation of the
    // tables.
    LogCapture log;
};

TEST_F(RecordFileLoadTest, LoadsRecordsOfAnFld1File) {
    const std::string records = Records(3, 12);
    WriteData("btTable", Fld1(12, 3, records));
    quenlow::fld_table_t table = quenlow::fld_load("btTable", true, 12);
    ASSERT_NE(table.block, nullptr);
    ASSERT_NE(table.first, nullptr);
    // The table points into the block it owns, just behind the 16-byte header, so the records live
    // only as long as the table keeps its block.
    EXPECT_EQ(table.first, table.block.get() + 16);
    EXPECT_EQ(table.count(12), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.first), table.end - table.first), records);
    EXPECT_EQ(loader_lines(log), "");
}

TEST_F(RecordFileLoadTest, RejectedFileKeepsTheTableEmpty) {
    // The 32 body bytes hold 4 records of size 8, which equals the recorded count. No count
    // warning is due, and the element size alone causes the rejection.
    WriteData("btTable", Fld1(4, 4, Records(4, 8)));
    quenlow::fld_table_t table = quenlow::fld_load("btTable", true, 8);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.first, nullptr);
    EXPECT_EQ(table.end, nullptr);
    EXPECT_NE(loader_lines(log).find("element size. request size:8 recorded size:4 btTable"),
              std::string::npos);
}

TEST_F(RecordFileLoadTest, BareArrayIgnoresTrailingBytes) {
    WriteData("raw", Records(2, 10) + "xyz");
    // With false the file has no header: the records start at the first byte of the block, and 23
    // bytes of size 10 give 2 records with 3 bytes left over.
    quenlow::fld_table_t table = quenlow::fld_load("raw", false, 10);
    ASSERT_NE(table.first, nullptr);
    EXPECT_EQ(table.first, table.block.get());
    EXPECT_EQ(table.count(10), 2u);

    // Without a header there is no recorded size to report, so this line names the requested size
    // only.
    quenlow::fld_table_t zero = quenlow::fld_load("raw", false, 0);
    EXPECT_TRUE(zero.empty());
    EXPECT_NE(loader_lines(log).find("error: element size. request size:0 raw"), std::string::npos);
}

TEST_F(RecordFileLoadTest, MissingAndEmptyFilesGiveEmptyTablesAndNameTheFile) {
    quenlow::fld_table_t missing = quenlow::fld_load("btNothing", true, 8);
    EXPECT_EQ(missing.block, nullptr);
    EXPECT_TRUE(missing.empty());
    // The message for a missing file comes from below the record loader, which adds no line of its
    // own; hence the search in the whole log and the empty loader lines.
    EXPECT_NE(log.text().find("File not found."), std::string::npos);
    EXPECT_EQ(loader_lines(log), "");

    WriteData("btEmpty", "");
    for (bool fld_format : {true, false}) {
        // Both formats have to give the same line for an empty file, so the log is emptied to let
        // each pass see only its own.
        log.clear();
        quenlow::fld_table_t empty = quenlow::fld_load("btEmpty", fld_format, 8);
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(empty.first, nullptr);
        const std::string lines = loader_lines(log);
        // Only the start and the end of the line are compared, because the path between them
        // depends on where the sandbox lies.
        EXPECT_EQ(lines.rfind("olib\\odlFLD(#): error: empty file. \"", 0), 0u) << lines;
        EXPECT_NE(lines.find("btEmpty.dat\"\r\n"), std::string::npos) << lines;
    }
}

TEST_F(RecordFileLoadTest, LoadsFromAnArchiveMember) {
    const std::string records = Records(2, 8);
    // No loose file of this name is written, so the records can come only from the archive. The
    // member carries its folder and extension, while the load below uses the bare name.
    ASSERT_TRUE(testing_support::PakWriter()
                    .File("data\\btPacked.dat", Fld0(records))
                    .WriteTo(sandbox.program() + "game00.pak"));
    platform::os::Event done(true, false);
    ASSERT_TRUE(PakOpen(platform::os::WideFromUtf8(sandbox.program() + "game00.pak").c_str(), &done));
    // The load has to wait for the event handed to PakOpen; loading earlier could look for the
    // member before the archive is ready.
    ASSERT_TRUE(done.Wait(10000));

    quenlow::fld_table_t table = quenlow::fld_load("btPacked", true, 8);
    ASSERT_NE(table.first, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.first), table.end - table.first), records);
}

// ---- data documents ---------------------------------------------------------

std::string Document() {
    // Keys and values are put in turn, so the order of these calls is the structure of the object:
    // "Name" is followed by its value "slime", "Level" by 7.
    auto root = quenlow::tagged_writer_t::open_root_object();
    root.put_string("Name");
    root.put_string("slime");
    root.put_string("Level");
    root.put_int32(7);
    const std::vector<uint8_t> bytes = root.close_scope();
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(RecordFileLoadTest, EmptyAndBrokenDocumentsNameTheFileInTheLog) {
    WriteData("empty", "");
    EXPECT_TRUE(quenlow::LoadDataDocument({"empty", 0, false}).root.is_empty());
    const std::string lines = loader_lines(log);
    EXPECT_EQ(lines.rfind("olib\\odlDeserialize(#): error: empty file. \"", 0), 0u) << lines;
    EXPECT_NE(lines.find("empty.dat\"\r\n"), std::string::npos) << lines;

    log.clear();
    // The root tag takes 1 byte and the key "Name" 6 (tag, length, four letters), so the value
    // "slime" begins at offset 7. Nine bytes keep its tag and length but none of its text, which
    // is the offset and size the message reports.
    WriteData("cut", Document().substr(0, 9));
    EXPECT_TRUE(quenlow::LoadDataDocument({"cut", 0, false}).root.is_empty());
    const std::string text = log.text();
    EXPECT_NE(text.find("tagged_parse: error: a value runs past the end (offset 7 of 9 bytes) \""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("cut.dat\"\r\n"), std::string::npos) << text;
}

TEST_F(RecordFileLoadTest, DocumentParsesWithItsBlockAlive) {
    WriteData("doc", Document());
    // The second field chooses how keys are kept: with 0 they keep their case, with 1, as in the
    // last load of this test, they are folded to lower case. The third makes a failed load throw.
    quenlow::data_document_t plain = quenlow::LoadDataDocument({"doc", 0, true});
    ASSERT_TRUE(plain.root.is_object());
    EXPECT_NE(plain.root.find("Level"), nullptr);
    EXPECT_EQ(plain.root.find("level"), nullptr);
    // Scalars view the document's own block.
    const uint8_t* tag = plain.root.find("Level")->tag();
    // The tag has to lie within the block, from its first byte to before its end; a view into any
    // other buffer would fail here.
    EXPECT_GE(tag, plain.block.get());
    EXPECT_LT(tag, plain.block.get() + plain.size);

    // Moving the document keeps the views valid: the block does not move.
    quenlow::data_document_t moved = std::move(plain);
    EXPECT_EQ(moved.root.find("Level")->tag(), tag);

    quenlow::data_document_t folded = quenlow::LoadDataDocument({"doc", 1, false});
    // Folding changes the stored keys, not the lookup: "level" is found, and the original spelling
    // "Level" no longer is.
    EXPECT_NE(folded.root.find("level"), nullptr);
    EXPECT_EQ(folded.root.find("Level"), nullptr);
}

struct DocumentFailure {
    const char* label;
    const char* name;
    const char* file_bytes;  // null: no file
    // Given apart from the bytes because these are not plain C strings. A size of 0 with non-null
    // bytes writes an empty file, which is a different case from no file.
    size_t file_size;
    const char* message;  // of the required load
};
void PrintTo(const DocumentFailure& c, std::ostream* os) {
    *os << c.label;
}

// The parameter comes through WithParamInterface because RecordFileLoadTest already derives from
// ::testing::Test; TestWithParam would bring in a second Test base.
class DocumentFailureTest : public RecordFileLoadTest,
                            public ::testing::WithParamInterface<DocumentFailure> {};

TEST_P(DocumentFailureTest, RequiredThrowsOtherwiseEmpty) {
    const DocumentFailure& c = GetParam();
    if (c.file_bytes != nullptr) WriteData(c.name, std::string(c.file_bytes, c.file_size));

    quenlow::data_document_t optional;
    // The same broken file is loaded twice, first as optional and then as required, so the two
    // outcomes differ by the flag alone.
    EXPECT_NO_THROW(optional = quenlow::LoadDataDocument({c.name, 0, false}));
    EXPECT_TRUE(optional.root.is_empty());

    try {
        quenlow::LoadDataDocument({c.name, 0, true});
        // Reached only if the required load returned; the message expected below holds the bare
        // document name, not its path.
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
}

// A file that is absent or empty gives "can't load.", one with bytes that make no document gives
// "can't deserialize.". The scalar is a complete string of length 3. The truncated array holds a
// string that claims 0x40 = 64 bytes where 2 remain. The literals are split after the length byte
// because a, b and c are hex digits and would otherwise be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentFailureTest,
    ::testing::Values(DocumentFailure{"Missing", "absent", nullptr, 0, "can't load. absent"},
                      DocumentFailure{"EmptyFile", "empty", "", 0, "can't load. empty"},
                      // A string root is not a document.
                      DocumentFailure{"NotAContainer", "scalar",
                                      "\x17\x03"
                                      "abc",
                                      5, "can't deserialize. scalar"},
                      // An array whose string claims more bytes than remain.
                      DocumentFailure{"Truncated", "cut",
                                      "\x08\x17\x40"
                                      "ab",
                                      5, "can't deserialize. cut"}),
    [](const ::testing::TestParamInfo<DocumentFailure>& info) { return std::string(info.param.label); });

TEST_F(RecordFileLoadTest, DocumentNamesStayInsideTheDataFolder) {
    // A file one level up exists, but a name must not reach it.
    sandbox.WriteFile("program/secret.dat", Document());
    // The names cover both separators, a path that enters a folder and then climbs out by two, a
    // rooted path and a drive path. The third shows that it does not help to start with an
    // ordinary folder.
    for (const char* name : {"..\\secret", "../secret", "sub\\..\\..\\secret", "\\etc\\passwd", "C:\\x"}) {
        SCOPED_TRACE(name);
        log.clear();
        quenlow::data_document_t doc = quenlow::LoadDataDocument({name, 0, false});
        EXPECT_TRUE(doc.root.is_empty());
        // A null block shows that nothing was loaded, not merely that nothing could be parsed.
        EXPECT_EQ(doc.block, nullptr);
        EXPECT_EQ(
            loader_lines(log),
            std::string("olib\\odlDeserialize(#): error: outside the data folder. \"") + name + "\"\r\n");
    }
    // A dotted name that is not ".." is an ordinary name (its dot counts as an
    // extension, so no ".dat" is added).
    sandbox.WriteFile("program/data/a..b", Document());
    EXPECT_TRUE(quenlow::LoadDataDocument({"a..b", 0, true}).root.is_object());
}

TEST(DocumentErrors, IndexedErrorPrefixesTheIndex) {
    try {
        // The index and a colon go in front of the text of the given exception.
        quenlow::throw_indexed_error(42, std::runtime_error("bad value"));
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "42:bad value");
    }
    // Nested elements stack their indices; overlong messages are cut, not overrun.
    const std::string long_text(5000, 'x');
    try {
        try {
            // The largest 32-bit index shows that it is printed unsigned. "4294967295:" adds 11
            // characters to the 5000, and the outer call adds "1:" in front, so the outermost
            // index comes first and the tail of the text is what gets lost.
            quenlow::throw_indexed_error(4294967295u, std::runtime_error(long_text));
        } catch (const std::exception& inner) {
            quenlow::throw_indexed_error(1, inner);
        }
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.size(), 4095u);
        EXPECT_EQ(what.rfind("1:4294967295:xxx", 0), 0u);
    }
}

TEST(DocumentErrors, DeserializeErrorLine) {
    LogCapture log;
    // Only logs and does not throw. The exception text is used unchanged, so an index prefix such
    // as "3:" shows which element failed.
    quenlow::log_deserialize_error(std::runtime_error("3:not array"), "btRange");
    EXPECT_EQ(loader_lines(log), "olib\\odlDeserialize(#): error: deserialize. 3:not array \"btRange\"\r\n");
}

TEST(DocumentErrors, FormatException) {
    // The exception is returned, not thrown, and takes printf-style arguments. The temporary lives
    // to the end of the full expression, so what() can be compared here but must not be kept.
    EXPECT_STREQ(quenlow::make_format_exception("can't load. %s", "btX").what(), "can't load. btX");
    EXPECT_STREQ(quenlow::make_format_exception("%d-%s", 12, "z").what(), "12-z");
    EXPECT_STREQ(quenlow::make_format_exception("%s", "").what(), "");
}

}  // namespace
