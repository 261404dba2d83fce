/*
 * Tests the SHA-256 helpers, single checksum lines in sha256sum's text format, and a part set's
 * checksum list. The list is the file checksumListName gives for a base path. readChecksumList
 * reads it against a part count, and judgeByList then says whether its lines agree with, differ
 * from, or say nothing of an entry's digest. Entry 0 is the set's _part0.qvo file and entries 1 to
 * the count are the _partN.qv parts. Each test reads a list, judges entries, then calls
 * closeChecksumList; the writer test builds a list line by line.
 */
#include "common/platform.h"
#include "common/sha256.h"
#include "engine/checksum_list.h"
#include "engine/part_set.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Reference digest of `bytes` taken in one call.
Sha256Digest digestOf(const std::string& bytes)
{
    Sha256Hash hash;
    startSha256(hash);
    addToSha256(hash, bytes.data(), bytes.size());
    return finishSha256(hash);
}

// Digests as sha256sum prints them, for the known texts.
const std::string emptyHex = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// The standard digest of "abc", used as the default digest of every list line.
const std::string abcHex = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
// The same digest in capitals, for the row that checks hex digits are read in either case.
const std::string abcHexUpper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

TEST(Sha256, GivesTheStandardDigestsWhateverThePieces)
{
    // checksumLine writes the lowercase hex digest, two spaces, the name and a line feed, so these
    // lines also check the digest's hex text.
    EXPECT_EQ(checksumLine(digestOf(""), "x"), emptyHex + "  x\n");
    EXPECT_EQ(checksumLine(digestOf("abc"), "x"), abcHex + "  x\n");
    Sha256Hash hash;
    startSha256(hash);
    addToSha256(hash, "a", 1);
    addToSha256(hash, "bc", 2);
    // Feeding the input in two pieces must give the same digest as one piece, so the hash has to
    // keep the partial block between calls.
    EXPECT_EQ(finishSha256(hash), digestOf("abc"));
    // 1,000,000 times 'a', the standard's long test, in uneven pieces.
    const std::string million(1000000, 'a');
    startSha256(hash);
    // 4093 is not a multiple of the 64-byte block, so every piece after the first starts
    // mid-block. The loop makes 245 pieces; the last is 1,000,000 - 244 * 4093 = 1,308 bytes.
    for (std::size_t done = 0; done < million.size(); done += 4093)
        addToSha256(hash, million.data() + done, std::min<std::size_t>(4093, million.size() - done));
    EXPECT_EQ(checksumLine(finishSha256(hash), "m"),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0  m\n");
}

struct LineCase {
    const char* why;
    std::string fileName;
    // The trailing line feed is part of the expected text.
    std::string line;  // as sha256sum writes it
};

class ChecksumLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ChecksumLineTest, IsWrittenAsSha256sumWritesItAndReadsBack)
{
    const LineCase& line = GetParam();
    EXPECT_EQ(checksumLine(digestOf("abc"), line.fileName), line.line) << line.why;
    Sha256Digest digest;
    std::string fileName;
    // The line feed is cut off, so parseChecksumLine is given one line's text with no end.
    ASSERT_TRUE(parseChecksumLine(line.line.substr(0, line.line.size() - 1), digest, fileName)) << line.why;
    EXPECT_EQ(digest, digestOf("abc"));
    EXPECT_EQ(fileName, line.fileName);
}

// A name with a backslash, line feed or carriage return is written with each escaped, and the line
// gets a leading backslash that tells the reader to unescape. Any other name, including spaces and
// bytes above 0x7F, is written unchanged.
INSTANTIATE_TEST_SUITE_P(
    Names, ChecksumLineTest,
    ::testing::Values(LineCase{"a plain name", "report_part1.qv", abcHex + "  report_part1.qv\n"},
                      LineCase{"spaces stay", "my report_part1.qv", abcHex + "  my report_part1.qv\n"},
                      LineCase{"a backslash", "a\\b_part1.qv", "\\" + abcHex + "  a\\\\b_part1.qv\n"},
                      LineCase{"a line end", "a\nb_part1.qv", "\\" + abcHex + "  a\\nb_part1.qv\n"},
                      LineCase{"a carriage return", "a\rb_part1.qv", "\\" + abcHex + "  a\\rb_part1.qv\n"},
                      LineCase{"bytes above 0x7F stay", "\xC3\xA9t\xC3\xA9_part0.qvo",
                               abcHex + "  \xC3\xA9t\xC3\xA9_part0.qvo\n"}));

// fileName is the name expected when valid is true; it is not checked otherwise.
struct ReadCase {
    const char* why;
    std::string line;
    bool valid;
    std::string fileName;
};

class ParseChecksumLineTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ParseChecksumLineTest, TakesOnlyChecksumLines)
{
    const ReadCase& read = GetParam();
    Sha256Digest digest;
    std::string fileName;
    EXPECT_EQ(parseChecksumLine(read.line, digest, fileName), read.valid) << read.why;
    if (read.valid) {
        EXPECT_EQ(digest, digestOf("abc")) << read.why;
        EXPECT_EQ(fileName, read.fileName) << read.why;
    }
}

// A name follows exactly two spaces, or a space and '*' in binary mode, and a trailing CR is
// dropped. The digest must be exactly 64 hex digits. In an escaped line, escapes the writer does
// not make (such as \t) fail, and so does a lone backslash at the end.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseChecksumLineTest,
    ::testing::Values(ReadCase{"text mode", abcHex + "  r_part1.qv", true, "r_part1.qv"},
                      ReadCase{"binary mode (sha256sum -b)", abcHex + " *r_part1.qv", true, "r_part1.qv"},
                      ReadCase{"capital hex digits", abcHexUpper + "  r_part1.qv", true, "r_part1.qv"},
                      ReadCase{"a CR LF line end", abcHex + "  r_part1.qv\r", true, "r_part1.qv"},
                      ReadCase{"an escaped name", "\\" + abcHex + "  a\\\\b\\nc", true, "a\\b\nc"},
                      ReadCase{"an unknown escape", "\\" + abcHex + "  a\\tb", false, ""},
                      ReadCase{"a backslash at the end", "\\" + abcHex + "  ab\\", false, ""},
                      ReadCase{"63 hex digits", abcHex.substr(1) + "  r_part1.qv", false, ""},
                      ReadCase{"65 hex digits", abcHex + "0  r_part1.qv", false, ""},
                      ReadCase{"not hex", "g" + abcHex.substr(1) + "  r_part1.qv", false, ""},
                      ReadCase{"one space only", abcHex + " r_part1.qv", false, ""},
                      ReadCase{"a tab", abcHex + "\t r_part1.qv", false, ""},
                      ReadCase{"no name", abcHex + "  ", false, ""},
                      ReadCase{"a BSD tag line", "SHA256 (r_part1.qv) = " + abcHex, false, ""},
                      ReadCase{"an empty line", "", false, ""}));

// A list of the set "r" of 3 parts, with every line a test needs; the digests are those of
// "abc" unless a line says otherwise.
class ChecksumListTest : public ::testing::Test {
protected:
    TempDir dir;
    // Base path of the set "r"; the list's name and the part names r_partN.qv are derived from it.
    std::string base = dir.path("r");
    // Writes `text` as the whole list, then reads it for a set of `partCount` parts (3 unless
    // given).
    ChecksumList read(const std::string& text, int32_t partCount = 3)
    {
        writeFile(checksumListName(base), text);
        return readChecksumList(base, partCount);
    }
    // One text-mode line for `name`, with the digest of "abc" unless `hex` is given.
    std::string line(const std::string& name, const std::string& hex = abcHex) { return hex + "  " + name + "\n"; }

    const Sha256Digest abc = digestOf("abc");
};

bool vouches(ChecksumList& list, int32_t entry, const Sha256Digest& digest)
{
    // Only Agrees counts, so Differs and NoLine both mean not vouched.
    return judgeByList(list, entry, digest) == LineVerdict::Agrees;
}

// `text` with each "@" made the digest of "abc" and each "#" another one.
std::string withDigests(std::string text)
{
    // Each search starts again from the front after a replacement. The hex text put in holds no
    // '@' or '#', so the loop ends.
    for (std::string::size_type at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, abcHex);
    for (std::string::size_type at; (at = text.find('#')) != std::string::npos;)
        text.replace(at, 1, emptyHex);
    return text;
}

// `text` in UTF-16 with its byte-order mark: little-endian, or big-endian.
std::string utf16Of(const std::string& text, bool littleEndian, bool withMark = true)
{
    // Each byte is paired with a zero byte, low byte first for little-endian, so this gives the
    // right units only for ASCII text.
    std::string units = withMark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (const char c : text) {
        units += littleEndian ? c : '\0';
        units += littleEndian ? '\0' : c;
    }
    return units;
}

TEST_F(ChecksumListTest, VouchesForEachNameOfTheSetInAnyOrder)
{
    // The lines are out of part order, and the info file's line stands for entry 0. All of entries
    // 0 to 3 must agree, and the digest of other bytes must not.
    ChecksumList list = read(line("r_part3.qv") + line("r_part0.qvo") + line("r_part1.qv") + line("r_part2.qv"));
    EXPECT_EQ(list.state, ListState::Read);
    for (int32_t entry = 0; entry <= 3; ++entry)
        EXPECT_TRUE(vouches(list, entry, abc)) << entry;
    EXPECT_FALSE(vouches(list, 1, digestOf("abd")));
    closeChecksumList(list);
}

struct ListCase {
    const char* why;
    std::string text;  // "@" stands for the digest of "abc", "#" for another one
    LineVerdict part2;
    // info is the verdict expected for entry 0 and part2 the one for entry 2, both judged against
    // the digest of "abc".
    LineVerdict info = LineVerdict::NoLine;
};

constexpr LineVerdict agrees = LineVerdict::Agrees;
constexpr LineVerdict differs = LineVerdict::Differs;
constexpr LineVerdict noLine = LineVerdict::NoLine;

class ListLinesTest : public ChecksumListTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListLinesTest, VouchesOnlyForOneAgreeingLine)
{
    ChecksumList list = read(withDigests(GetParam().text));
    EXPECT_EQ(list.state, ListState::Read) << GetParam().why;
    EXPECT_EQ(judgeByList(list, 2, abc), GetParam().part2) << GetParam().why;
    EXPECT_EQ(judgeByList(list, 0, abc), GetParam().info) << GetParam().why;
    closeChecksumList(list);
}

// One agreeing line vouches. A differing line makes the verdict Differs whatever the order or
// number of agreeing lines, so the three-line row still differs. A name must match the set, number
// and extension exactly, with no folder and no leading zero, though a leading ./ is allowed.
// Malformed or cut-short lines and an empty list say nothing. CR LF ends, a UTF-8 byte-order mark
// and a missing last line feed make no difference, and a line after one of 5000 characters is
// still found.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListLinesTest,
    ::testing::Values(ListCase{"its line", "@  r_part2.qv\n", agrees},
                      ListCase{"its line among others", "@  r_part1.qv\n#  x_part2.qv\n@  r_part2.qv\n", agrees},
                      ListCase{"a line that differs", "#  r_part2.qv\n", differs},
                      ListCase{"no line", "@  r_part1.qv\n@  r_part3.qv\n", noLine},
                      ListCase{"a malformed line", "@ r_part2.qv\n", noLine},
                      ListCase{"two lines that agree", "@  r_part2.qv\n@ *r_part2.qv\n", agrees},
                      ListCase{"two lines that differ", "@  r_part2.qv\n#  r_part2.qv\n", differs},
                      ListCase{"two that differ, the other first", "#  r_part2.qv\n@  r_part2.qv\n", differs},
                      ListCase{"three, two of them agreeing", "@  r_part2.qv\n#  r_part2.qv\n@  r_part2.qv\n", differs},
                      ListCase{"another set's line", "@  s_part2.qv\n", noLine},
                      ListCase{"a name with a folder", "@  sub/r_part2.qv\n", noLine},
                      ListCase{"a leading zero", "@  r_part02.qv\n", noLine},
                      ListCase{"a part name without its number", "@  r_part.qv\n@  r_part.qvo\n", noLine, noLine},
                      ListCase{"the info file's line", "@  r_part0.qvo\n", noLine, agrees},
                      ListCase{"CR LF ends", "@  r_part1.qv\r\n@  r_part2.qv\r\n", agrees},
                      ListCase{"names as ./NAME", "@  ./r_part2.qv\n@  ./r_part0.qvo\n", agrees, agrees},
                      ListCase{"a UTF-8 byte-order mark", "\xEF\xBB\xBF@  r_part2.qv\n", agrees},
                      ListCase{"a UTF-8 mark before the line of part 2", "\xEF\xBB\xBF@  r_part2.qv\r\n", agrees},
                      ListCase{"a last line without LF", "@  r_part1.qv\n@  r_part2.qv", agrees},
                      ListCase{"cut before its first line end", "@  r_part2.q", noLine},
                      ListCase{"after an overlong line", std::string(5000, 'x') + "\n@  r_part2.qv\n", agrees},
                      ListCase{"an empty list", "", noLine}));

// Lists in UTF-16, as PowerShell 5 writes them, are read as the lines they mean when they
// start with their byte-order mark; without it they vouch for nothing.
struct Utf16Case {
    const char* why;
    bool littleEndian;
    bool withMark;
    LineVerdict part2;
};

class Utf16ListTest : public ChecksumListTest, public ::testing::WithParamInterface<Utf16Case> {};

TEST_P(Utf16ListTest, IsReadWithItsMark)
{
    // Part 3's line carries the other digest. When the list is understood, entry 3 differs; when
    // it is not, every entry has no line.
    const std::string text = withDigests("@  r_part1.qv\r\n#  r_part3.qv\r\n@  r_part2.qv\r\n@  r_part0.qvo\r\n");
    ChecksumList list = read(utf16Of(text, GetParam().littleEndian, GetParam().withMark));
    EXPECT_EQ(list.state, ListState::Read);
    EXPECT_EQ(judgeByList(list, 2, abc), GetParam().part2) << GetParam().why;
    EXPECT_EQ(judgeByList(list, 0, abc), GetParam().part2) << GetParam().why;
    EXPECT_EQ(judgeByList(list, 3, abc), GetParam().part2 == agrees ? differs : noLine) << GetParam().why;
    // All four lines count as formatted only when the UTF-16 is understood; without the mark, none
    // count.
    EXPECT_EQ(list.formattedLines, GetParam().part2 == agrees ? 4 : 0) << GetParam().why;
    closeChecksumList(list);
}

INSTANTIATE_TEST_SUITE_P(Lists, Utf16ListTest,
                         ::testing::Values(Utf16Case{"little-endian", true, true, agrees},
                                           Utf16Case{"big-endian", false, true, agrees},
                                           Utf16Case{"little-endian without its mark", true, false, noLine},
                                           Utf16Case{"big-endian without its mark", false, false, noLine}));

TEST_F(ChecksumListTest, CountsItsLinesInTheFormatOfAnyName)
{
    // s_part1.qv belongs to another set but has the line format, so it counts toward the 2, while
    // "not a line" does not. listHasLineFor sees only this set's part 1.
    ChecksumList list = read(withDigests("@  s_part1.qv\nnot a line\n@  r_part1.qv\n"));
    EXPECT_EQ(list.formattedLines, 2);
    EXPECT_TRUE(listHasLineFor(list, 1));
    EXPECT_FALSE(listHasLineFor(list, 2));
    closeChecksumList(list);
}

// A directory at the list's name is a list that cannot be read, never no list.
TEST_F(ChecksumListTest, ADirectoryAtItsNameIsUnreadable)
{
    std::filesystem::create_directory(checksumListName(base));
    ChecksumList list = readChecksumList(base, 3);
    EXPECT_EQ(list.state, ListState::Unreadable);
    EXPECT_NE(list.problem.failure, FailureNone);
    // An unreadable list still answers judgeByList, with NoLine.
    EXPECT_EQ(judgeByList(list, 1, abc), noLine);
}

TEST_F(ChecksumListTest, NamesAboveTheCountAndOtherSetsAreIgnored)
{
    // r_part4.qv is above the count of 3, r_part1.qvo puts a part's number on the info file's
    // extension, and rr_part1.qv names another set. None of them vouches for entries 0 to 3.
    ChecksumList list = read(line("r_part4.qv") + line("r_part1.qvo") + line("rr_part1.qv"));
    for (int32_t entry = 0; entry <= 3; ++entry)
        EXPECT_FALSE(vouches(list, entry, abc)) << entry;
    closeChecksumList(list);
}

TEST_F(ChecksumListTest, AMissingListIsNoList)
{
    ChecksumList list = readChecksumList(base, 3);
    // A missing file gives Absent, which is kept apart from Unreadable.
    EXPECT_EQ(list.state, ListState::Absent);
    EXPECT_FALSE(vouches(list, 1, abc));
}

// A list far larger than the piece it is read in: lines on both sides of every piece's
// end, found again through the index.
TEST_F(ChecksumListTest, ALongListIsIndexedAcrossItsPieces)
{
    const int32_t partCount = 20000;
    std::string text;
    // The lines are written from the highest part down, so each part's line must be found through
    // the index wherever it lies.
    for (int32_t part = partCount; part >= 1; --part)
        text += checksumLine(digestOf(std::to_string(part)), fileNameOf(partName(base, part)));
    ChecksumList list = read(text, partCount);
    for (int32_t part = 1; part <= partCount; ++part)
        ASSERT_TRUE(vouches(list, part, digestOf(std::to_string(part)))) << part;
    // Part 7 judged with part 8's digest must not agree.
    EXPECT_FALSE(vouches(list, 7, digestOf("8")));
    closeChecksumList(list);
}

// An agreeing line of part 2 repeated in the list's second piece sends the scan back to the
// first one, near the start: it must go on where it was, or the lines after it are read
// from the wrong place and a sound part is taken for a changed one.
TEST_F(ChecksumListTest, ARepeatedLineLeavesTheScanInItsPlace)
{
    const int32_t partCount = 3000;
    std::string text;
    for (int32_t part = 1; part <= partCount; ++part) {
        text += checksumLine(digestOf(std::to_string(part)), fileNameOf(partName(base, part)));
        // After part 1000's line, a second line for part 2 with the same digest, so entry 2 is
        // named twice and agrees both times.
        if (part == 1000)
            text += checksumLine(digestOf("2"), "r_part2.qv");
    }
    // The text comes to 238,971 bytes: 9 lines of 77 bytes, 90 of 78, 900 of 79, 2001 of 80 and
    // the extra 78. That is above the 196,608 asserted here.
    ASSERT_GT(text.size(), 3u * 64 * 1024);
    ChecksumList list = read(text, partCount);
    for (int32_t part = 1; part <= partCount; ++part)
        ASSERT_TRUE(vouches(list, part, digestOf(std::to_string(part)))) << part;
    closeChecksumList(list);
}

TEST_F(ChecksumListTest, TheWriterWritesItsLinesInOneFile)
{
    ChecksumListWriter writer;
    ASSERT_TRUE(openChecksumListForWriting(writer, checksumListName(base), nullptr));
    addChecksumLine(writer, abc, "r_part1.qv");
    addChecksumLine(writer, digestOf(""), "r_part0.qvo");
    EXPECT_TRUE(closeChecksumListWriter(writer));
    // The file is compared only after closeChecksumListWriter returns true. The expected text
    // keeps the lines in the order they were added, not in part order.
    EXPECT_EQ(readFile(checksumListName(base)), line("r_part1.qv") + line("r_part0.qvo", emptyHex));
}

}  // namespace
