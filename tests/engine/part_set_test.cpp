/*
 * Tests the helpers that name and describe a split set. These are flipHighBits, the byte transform
 * the info record is stored under, and the names derived from a base name along with their length
 * limits. They also include finding the base name from any file of a set and parsing, writing and
 * reading the info record. Most tests are parameterized: a case struct holds one input and its
 * expected result, and an INSTANTIATE_TEST_SUITE_P list supplies the rows. InfoFileTest gives each
 * test its own TempDir, with a base name "report" inside it, so the files one test writes are not
 * seen by another.
 */
#include "common/platform.h"
#include "common/text.h"
#include "engine/part_set.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A one-character string of the platform's separator, so expected paths are built with the same
// separator the code under test uses.
const std::string sep(1, pathSeparator);

// Joins a directory and a file name with the platform separator, so expected base names carry
// their directory part on any platform.
std::string inDir(const std::string& directory, const std::string& name)
{
    return directory + sep + name;
}

TEST(FlipHighBits, TogglesTheHighBitOfEveryByteAndIsItsOwnInverse)
{
    // 'a', 'b' and 'c' are 0x61 to 0x63; toggling bit 7 gives 0xE1 to 0xE3.
    EXPECT_EQ(flipHighBits("abc"), "\xE1\xE2\xE3");
    // '0' (0x30) becomes 0xB0, '.' (0x2E) becomes 0xAE and the blank (0x20) becomes 0xA0.
    EXPECT_EQ(flipHighBits("0. 9"), "\xB0\xAE\xA0\xB9");
    // Builds all 256 byte values, so the round trip below covers NUL and the bytes whose high bit
    // is already set.
    const std::string everyByte = [] {
        std::string bytes;
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
        return bytes;
    }();
    EXPECT_EQ(flipHighBits(flipHighBits(everyByte)), everyByte);
    // Both strings are built with an explicit length of 2 to keep the NUL. A NUL becomes 0x80 and
    // 0x80 becomes NUL, so the transform must work over the byte count rather than stop at a NUL.
    EXPECT_EQ(flipHighBits(std::string("\0\x80", 2)), std::string("\x80\0", 2));
}

TEST(IsDigitsOnly, AcceptsOnlyTheTenDigits)
{
    // The empty string passes, so a caller that needs a number must refuse empty text itself, as
    // the "size empty" and "count empty" rows below expect of parseInfoLine.
    EXPECT_TRUE(isDigitsOnly(""));
    EXPECT_TRUE(isDigitsOnly("0123456789"));
    // Signs, blanks, a decimal point, an exponent, and '/' and ':' (the ASCII characters just
    // below '0' and just above '9') are all refused.
    for (const char* text : {" 1", "1 ", "-1", "+1", "1.5", "1e3", "a", "/", ":"})
        EXPECT_FALSE(isDigitsOnly(text)) << text;
}

TEST(PartSetNames, FollowTheBaseName)
{
    const std::string base = inDir("docs", "report");
    // Part numbers are not zero-padded: part 12 is "_part12.qv".
    EXPECT_EQ(partName(base, 1), base + "_part1.qv");
    EXPECT_EQ(partName(base, 12), base + "_part12.qv");
    // The info file is part 0, with its own ".qvo" extension.
    EXPECT_EQ(infoName(base), base + "_part0.qvo");
    EXPECT_EQ(mergedName(base, ".txt"), base + "_merged.txt");
    // A lone "." stands for a file with no extension, and then the merged name ends at "_merged"
    // with no dot.
    EXPECT_EQ(mergedName(base, "."), base + "_merged");
    EXPECT_EQ(checksumListName(base), base + "_parts.sha256");
    // fileNameOf drops the directory, leaving only the list's file name.
    EXPECT_EQ(fileNameOf(checksumListName(base)), "report_parts.sha256");
}

// Every name of a set must fit a path of 259 characters and a file name of 255, the list's
// name and the merged one's included.
struct NamesFitCase {
    // Label printed when the row fails.
    const char* why;
    std::size_t stemLength;  // the file name part of baseName
    const char* extension;
    // Whether mergeabilityOf is expected to answer Mergeable.
    bool fits;
};

class SetNamesFitTest : public ::testing::TestWithParam<NamesFitCase> {};

TEST_P(SetNamesFitTest, KeepsEveryNameWithinTheLimits)
{
    const NamesFitCase& names = GetParam();
    // The base is one separator plus the stem, so a path is one character longer than its file
    // name. With a stem of 242, "_parts.sha256" (13 characters) makes a 255-character list name
    // and a 256-character path, which both fit; a stem of 243 gives a 256-character name, which
    // does not.
    std::string base(1, pathSeparator);
    base.append(names.stemLength, 'n');
    // The record is three parts of a 10-byte file, which is valid, so the answer turns on the
    // lengths of the names built from base and the extension.
    EXPECT_EQ(mergeabilityOf(base, {3, names.extension, 10}) == Mergeability::Mergeable, names.fits) << names.why;
}

// The merged name is stem + "_merged" (7) + extension: 240 + 7 + ".txtxtxtx" (9) = 256 is refused,
// and 240 + 7 + ".txtxtxt" (8) = 255 is kept.
INSTANTIATE_TEST_SUITE_P(Limits, SetNamesFitTest,
                         ::testing::Values(NamesFitCase{"the list's name at 255", 242, ".b", true},
                                           NamesFitCase{"the list's name at 256", 243, ".b", false},
                                           NamesFitCase{"a name of 249 characters at a drive's root", 245, ".txt",
                                                        false},
                                           NamesFitCase{"the merged name at 256", 240, ".txtxtxtx", false},
                                           NamesFitCase{"the merged name at 255", 240, ".txtxtxt", true},
                                           NamesFitCase{"the whole list path at 260", 246, ".b", false}));

// An input path and the base name and extension that splitNamesOf is expected to give.
struct SplitNamesCase {
    std::string input;
    std::string baseName;
    std::string extension;
};

class SplitNamesTest : public ::testing::TestWithParam<SplitNamesCase> {};

TEST_P(SplitNamesTest, CutsAtTheLastDotOfTheFileName)
{
    // The extension keeps its dot, and a file name with no dot gets "." as its extension, the same
    // lone dot that mergedName and the info record take for "no extension".
    const SplitNames names = splitNamesOf(GetParam().input);
    EXPECT_EQ(names.baseName, GetParam().baseName);
    EXPECT_EQ(names.extension, GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(Inputs, SplitNamesTest,
                         ::testing::Values(SplitNamesCase{inDir("data", "song.mp3"), inDir("data", "song"), ".mp3"},
                                           SplitNamesCase{inDir("data", "archive.tar.gz"), inDir("data", "archive.tar"),
                                                          ".gz"},
                                           // A dot in a directory name is not the file's extension.
                                           SplitNamesCase{inDir("my.dir", "notes"), inDir("my.dir", "notes"), "."},
                                           SplitNamesCase{inDir("docs", "README"), inDir("docs", "README"), "."},
                                           SplitNamesCase{inDir("my.dir", "a.b"), inDir("my.dir", "a"), ".b"}));

// A file of a set, the status baseNameOfSetFile should return, and the base name it should leave
// in its output.
struct SetFileCase {
    std::string path;
    StatusCode code;
    std::string baseName;
};

class BaseNameOfSetFileTest : public ::testing::TestWithParam<SetFileCase> {};

TEST_P(BaseNameOfSetFileTest, DerivesTheSetFromAnyOfItsFiles)
{
    // Preset so the failing rows can show that the output is left untouched.
    std::string baseName = "unchanged";
    EXPECT_EQ(baseNameOfSetFile(GetParam().path, baseName), GetParam().code);
    EXPECT_EQ(baseName, GetParam().baseName);
}

// The base name is cut at the file name's last underscore: "my_report_part1.qv" gives "my_report"
// and "report_copy.qv" gives "report". Case matters and a longer extension is refused (".QV",
// ".qv2"). An underscore found only in the directory name gives StatusBadPartName rather than
// StatusNotMergeable.
INSTANTIATE_TEST_SUITE_P(
    Paths, BaseNameOfSetFileTest,
    ::testing::Values(SetFileCase{inDir("docs", "report_part2.qv"), StatusOk, inDir("docs", "report")},
                      SetFileCase{inDir("docs", "report_part0.qvo"), StatusOk, inDir("docs", "report")},
                      SetFileCase{inDir("docs", "my_report_part1.qv"), StatusOk, inDir("docs", "my_report")},
                      SetFileCase{inDir("docs", "report_copy.qv"), StatusOk, inDir("docs", "report")},
                      SetFileCase{inDir("docs", "report_part2.QV"), StatusNotMergeable, "unchanged"},
                      SetFileCase{inDir("docs", "report_part2.qv2"), StatusNotMergeable, "unchanged"},
                      SetFileCase{inDir("docs", "README"), StatusNotMergeable, "unchanged"},
                      SetFileCase{inDir("my_docs", "report.qv"), StatusBadPartName, "unchanged"}));

// A record line of a parse case, with a label printed when the row fails and the status expected.
struct RecordLineCase {
    const char* why;
    std::string line;  // decoded
    StatusCode code;
};

class ParseInfoLineTest : public ::testing::TestWithParam<RecordLineCase> {};

TEST_P(ParseInfoLineTest, JudgesTheRecord)
{
    // Only the status is compared; the record just receives the output.
    InfoRecord record;
    // The rows fix the rules. Count and size are plain digits, and leading zeros are allowed.
    // Neither may be zero, the count may not exceed the size, and the size may be at most
    // 314572800 (300 MiB, the largest a split writes). The extension may hold non-ASCII bytes but
    // no '/', '\', ':', control character or DEL. Text before the signature is ignored.
    EXPECT_EQ(parseInfoLine(GetParam().line, record), GetParam().code) << GetParam().why;
}

// A plain record is this signature, ".", the count, the extension with its own dot, ".", and the
// size. For example, 3 parts of ".txt" totalling 10 bytes give sig + ".3.txt.10", and no extension
// gives sig + ".3..10".
const std::string sig = infoSignature;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseInfoLineTest,
    ::testing::Values(
        RecordLineCase{"as written", sig + ".3.txt.10", StatusOk},
        RecordLineCase{"bytes before the signature", "xyz" + sig + ".3.txt.10", StatusOk},
        RecordLineCase{"leading zeros", sig + ".03.txt.0025", StatusOk},
        RecordLineCase{"no extension recorded as a lone dot", sig + ".3..10", StatusOk},
        RecordLineCase{"no signature", "Quorvanteline v 2.0.3.txt.10", StatusInfoInvalid},
        RecordLineCase{"empty", "", StatusInfoInvalid},
        RecordLineCase{"signature only", sig, StatusInfoInvalid},
        RecordLineCase{"size empty", sig + ".3.txt.", StatusInfoInvalid},
        RecordLineCase{"size zero", sig + ".3.txt.0", StatusInfoInvalid},
        RecordLineCase{"size signed", sig + ".3.txt.+10", StatusInfoInvalid},
        RecordLineCase{"size with a blank", sig + ".3.txt. 10", StatusInfoInvalid},
        RecordLineCase{"count empty", sig + "..txt.10", StatusInfoInvalid},
        RecordLineCase{"count zero", sig + ".0.txt.10", StatusInfoInvalid},
        RecordLineCase{"count not digits", sig + ".3a.txt.10", StatusInfoInvalid},
        RecordLineCase{"size beyond 32 bits", sig + ".3.txt.2147483648", StatusInfoInvalid},
        RecordLineCase{"size above any split's", sig + ".3.txt.314572801", StatusInfoInvalid},
        RecordLineCase{"two thousand million parts", sig + ".2000000000.txt.2000000000", StatusInfoInvalid},
        RecordLineCase{"no second-last dot", sig + "5", StatusInfoInvalid},
        RecordLineCase{"no third-last dot: the count starts at the line's start", sig + "txt.10", StatusInfoInvalid},
        RecordLineCase{"no third-last dot, digits before the signature", "3" + sig + "txt.10", StatusInfoInvalid},
        RecordLineCase{"the count at the line's start, ended by a NUL", std::string("3\0", 2) + sig + ".10", StatusOk},
        RecordLineCase{"extension with DEL", sig + ".3.t\x7Fx.10", StatusInfoInvalid},
        RecordLineCase{"size far beyond 32 bits", sig + ".3.txt.99999999999999999999", StatusInfoInvalid},
        RecordLineCase{"count beyond 32 bits", sig + ".4294967299.txt.10", StatusInfoInvalid},
        RecordLineCase{"largest size a split writes", sig + ".3.txt.314572800", StatusOk},
        RecordLineCase{"more parts than bytes", sig + ".11.txt.10", StatusInfoInvalid},
        RecordLineCase{"as many parts as bytes", sig + ".10.txt.10", StatusOk},
        RecordLineCase{"extension with a slash", sig + ".3.x/y.10", StatusInfoInvalid},
        RecordLineCase{"extension with a backslash", sig + ".3.dir\\notes.10", StatusInfoInvalid},
        RecordLineCase{"extension with a drive colon", sig + ".3.c:x.10", StatusInfoInvalid},
        RecordLineCase{"extension with a control character", sig + ".3.t\x01x.10", StatusInfoInvalid},
        RecordLineCase{"extension with a non-ASCII byte", sig + ".3.t\xC3\xA9x.10", StatusOk}));
// clang-format on

TEST(ParseInfoLine, ReadsTheFieldsFromTheEnd)
{
    // The fields are found from the end. The last dot starts the size, the dot before it starts
    // the extension, and the one before that starts the count. The "junk." ahead of the signature
    // is skipped, and "0025" reads as 25.
    InfoRecord record;
    ASSERT_EQ(parseInfoLine("junk." + sig + ".12.gz.0025", record), StatusOk);
    EXPECT_EQ(record.partCount, 12);
    EXPECT_EQ(record.extension, ".gz");
    EXPECT_EQ(record.fileSize, 25);
}

class InfoFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // The base name that infoName, writeInfoFile and readInfoFile work from, inside this test's
    // directory.
    std::string base = dir.path("report");
};

TEST_F(InfoFileTest, WritesTheTransformedRecordAndReadsItBack)
{
    // infoFileBytes builds the plain record and writeInfoFile stores it under infoName(base).
    ASSERT_EQ(writeInfoFile(base, infoFileBytes({3, ".txt", 10})), StatusOk);
    const std::string stored = readFile(infoName(base));
    // 28 bytes are the record ".3.txt.10" (9 bytes) after a 19-byte signature, with no line end
    // appended.
    EXPECT_EQ(stored.size(), 28u);
    // Every stored byte has its high bit toggled; toggling again gives back the plain record.
    EXPECT_EQ(flipHighBits(stored), sig + ".3.txt.10");

    InfoRecord record;
    ASSERT_EQ(readInfoFile(base, record), StatusOk);
    EXPECT_EQ(record.partCount, 3);
    EXPECT_EQ(record.extension, ".txt");
    EXPECT_EQ(record.fileSize, 10);
}

TEST_F(InfoFileTest, ReplacesAnEarlierInfoFile)
{
    // A longer file is already in place; the readback equals only the new record, so none of the
    // old 100 bytes is left as a tail.
    writeFile(infoName(base), std::string(100, 'x'));
    ASSERT_EQ(writeInfoFile(base, infoFileBytes({1, ".a", 5})), StatusOk);
    EXPECT_EQ(flipHighBits(readFile(infoName(base))), sig + ".1.a.5");
}

TEST_F(InfoFileTest, ReportsAnInfoFileThatCannotBeCreated)
{
    // The "missing" directory is never created, so the info file cannot be opened for writing.
    EXPECT_EQ(writeInfoFile(dir.path("missing") + pathSeparator + "report", infoFileBytes({1, ".a", 5})),
              StatusInfoNotCreated);
}

TEST_F(InfoFileTest, ReadingStopsAtTheFirstLineEnd)
{
    // The "\n" is written unflipped, so the reader's line ends there; the flipped ".99" after it
    // would change the size if it were read.
    writeFile(infoName(base), flipHighBits(sig + ".3.txt.10") + "\n" + flipHighBits(".99"));
    InfoRecord record;
    ASSERT_EQ(readInfoFile(base, record), StatusOk);
    EXPECT_EQ(record.fileSize, 10);
}

TEST_F(InfoFileTest, AByteThatDecodesToALineEndCutsTheRecord)
{
    // 0x8A in an extension is stored as 0x0A, where the reader's line ends.
    writeFile(infoName(base), flipHighBits(sig + ".3.t\x8Ax.10"));
    InfoRecord record;
    // Cut after the "t", the line no longer parses as a record.
    EXPECT_EQ(readInfoFile(base, record), StatusInfoInvalid);
}

TEST_F(InfoFileTest, RefusesMissingUntransformedAndOverlongRecords)
{
    InfoRecord record;
    // No info file at all gives StatusInfoMissing rather than StatusInfoInvalid.
    EXPECT_EQ(readInfoFile(base, record), StatusInfoMissing);
    // Plain text is read through the transform, so an unflipped record does not parse.
    writeFile(infoName(base), sig + ".3.txt.10");
    EXPECT_EQ(readInfoFile(base, record), StatusInfoInvalid);
    // A mebibyte of padding ahead of an intact record takes the line past infoReadLimit, so the
    // reader refuses it without parsing.
    writeFile(infoName(base), std::string(1 << 20, '\xB1') + flipHighBits(sig + ".3.txt.10"));
    EXPECT_EQ(readInfoFile(base, record), StatusInfoInvalid);
}

// The reader's size bound, met exactly: a record line of infoReadLimit - 1 bytes is read
// whole, one of infoReadLimit bytes is refused unread, and a line end as the last byte
// the reader takes still ends the line. The line is padded in front of the signature.
struct InfoAtTheBound {
    // Suffix of the generated test name.
    const char* name;
    // Passed through static_cast to std::size_t when the padding is built, so it must be at least
    // the record's length.
    int64_t lineLength;  // bytes of the line, padding and record
    bool lineEnd;        // a line end follows the line
    StatusCode expected;
};

// Joins the fixture's temporary directory with the parameter rows.
class InfoAtTheBoundTest : public InfoFileTest, public ::testing::WithParamInterface<InfoAtTheBound> {};

TEST_P(InfoAtTheBoundTest, IsJudgedByItsLength)
{
    const InfoAtTheBound& bound = GetParam();
    // Cut short by one byte, this record would still be valid, with a size of 1.
    const std::string record = sig + ".1.txt.10";
    // The padding is lineLength minus the record's length in 'x' bytes, which the parser skips as
    // text before the signature.
    const std::string line = std::string(static_cast<std::size_t>(bound.lineLength) - record.size(), 'x') + record;
    // The line end, when present, is the byte right after lineLength bytes.
    writeFile(infoName(base), flipHighBits(line) + (bound.lineEnd ? "\n" : ""));
    InfoRecord read;
    EXPECT_EQ(readInfoFile(base, read), bound.expected);
}

// At infoReadLimit - 1 bytes the line is read whole, and a following line end is the last byte
// taken. At infoReadLimit bytes the line is refused, whether or not a line end follows.
INSTANTIATE_TEST_SUITE_P(
    Reader, InfoAtTheBoundTest,
    ::testing::Values(InfoAtTheBound{"OneByteUnderWithoutLineEnd", infoReadLimit - 1, false, StatusOk},
                      InfoAtTheBound{"AtTheBoundWithoutLineEnd", infoReadLimit, false, StatusInfoInvalid},
                      InfoAtTheBound{"LineEndAsTheLastByteRead", infoReadLimit - 1, true, StatusOk},
                      InfoAtTheBound{"LineEndJustBeyondTheBound", infoReadLimit, true, StatusInfoInvalid}),
    [](const ::testing::TestParamInfo<InfoAtTheBound>& info) { return std::string(info.param.name); });

}  // namespace
