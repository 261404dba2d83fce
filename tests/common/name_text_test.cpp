/*
 * Checks three ways the program handles a file name's bytes: quotedName against the text the
 * command-line tools print for the name, windowName, which puts '?' for what cannot be shown, and
 * isValidUtf8. Each function has a table of rows, the name beside its expected result, run through
 * one parameterized test. PrintTo makes a failing row print as its quoted name.
 */
#include "common/name_text.h"
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row: the raw bytes of a name and the text the function under test must return. The rows are
// built from string literals, so a name cannot hold a zero byte.
struct NameRow {
    std::string name;
    std::string shown;
};

// gtest finds this through argument-dependent lookup, because NameRow is in the same unnamed
// namespace; without it a failing row would be printed as the struct's raw bytes.
void PrintTo(const NameRow& row, std::ostream* out)
{
    *out << '"' << row.name << '"';
}

// Each name with what GNU coreutils 9.1 printed for it on Debian 12, taken from
//   LC_ALL=C.UTF-8 cat -- NAME
// ("cat: SHOWN: No such file or directory"). The odd rows near the end are what coreutils
// really writes for a name with a ' that ends, or starts, unprintable.
class QuotedNameTest : public ::testing::TestWithParam<NameRow> {};

TEST_P(QuotedNameTest, IsWhatCoreutilsPrints)
{
    // Worked cases: "it's.txt" has a ' and nothing else to protect, so the whole name goes in
    // double quotes. "a'b\"c" holds both kinds of quote, so it is single-quoted and its ' is
    // written as '\'', which closes the quotes, escapes the ' and reopens them.
    EXPECT_EQ(quotedName(GetParam().name), GetParam().shown);
}

// The rows show the rules. A name is bare unless it holds a character a shell treats as special. ~
// and # count only at the start ("~home" is quoted, "x~" is not), and "{" alone is quoted while
// "{x}" is not. The empty name is ''. A byte that cannot be shown goes into a $'...' part, either
// as its C escape (\n, \t, \r, \a) or as a backslash and three octal digits. The printable runs
// around it stay in '...' parts, so a name that starts with such a byte begins with ''.
INSTANTIATE_TEST_SUITE_P(
    CoreutilsLines, QuotedNameTest,
    ::testing::Values<NameRow>(
        // clang-format off
        NameRow{"plain.txt", "plain.txt"},
        NameRow{"my file.txt", "'my file.txt'"},
        NameRow{"a:b.txt", "'a:b.txt'"},
        NameRow{"it's.txt", "\"it's.txt\""},
        NameRow{"new\nline.txt", "'new'$'\\n''line.txt'"},
        NameRow{"", "''"},
        NameRow{"\xe9t\xe9.txt", "''$'\\351''t'$'\\351''.txt'"},
        NameRow{"Gr\xc3\xb6\xc3\x9f" "e.txt", "Gr\xc3\xb6\xc3\x9f" "e.txt"},
        NameRow{"\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82_part1.qv", "\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82_part1.qv"},
        NameRow{"\xe5\xa0\xb1\xe5\x91\x8a.txt", "\xe5\xa0\xb1\xe5\x91\x8a.txt"},
        NameRow{"tab\there", "'tab'$'\\t''here'"},
        NameRow{"a\"b", "'a\"b'"},
        NameRow{"a'b\"c", "'a'\\''b\"c'"},
        NameRow{"~home", "'~home'"},
        NameRow{"x~", "x~"},
        NameRow{"#hash", "'#hash'"},
        NameRow{"a#b", "a#b"},
        NameRow{"semi;colon", "'semi;colon'"},
        NameRow{"a=b", "'a=b'"},
        NameRow{"-dash", "-dash"},
        NameRow{"star*", "'star*'"},
        NameRow{"back\\slash", "'back\\slash'"},
        NameRow{"a,b%c+d@e]f_g", "a,b%c+d@e]f_g"},
        NameRow{"{", "'{'"},
        NameRow{"{x}", "{x}"},
        NameRow{"a!b", "'a!b'"},
        NameRow{"\x7f", "''$'\\177'"},
        NameRow{"bad\xff\xfe", "'bad'$'\\377\\376'"},
        NameRow{"\xe2\x80\xa8ls", "''$'\\342\\200\\250''ls'"},
        NameRow{"esc\x1b[0m", "'esc'$'\\033''[0m'"},
        NameRow{"\r", "''$'\\r'"},
        NameRow{"\x07\x08\x0c\x0b", "''$'\\a\\b\\f\\v'"},
        NameRow{"'", "\"'\""},
        NameRow{"it's x:y", "\"it's x:y\""},
        NameRow{"#a'b", "\"#a'b\""},
        NameRow{"a'b#c", "'a'\\''b#c'"},
        NameRow{"a'b{c", "'a'\\''b{c'"},
        NameRow{"\nit's", "''$'\\n''it'\\''s'"},
        NameRow{"it's\n", "'''it'\\''s'$'\\n'"},
        NameRow{"a'\x01", "'''a'\\'''$'\\001'"},
        NameRow{"\x01" "a'\x02", "'\\001''a'\\'''$'\\002'"},
        NameRow{"\xe2\x80x", "''$'\\342\\200''x'"},
        NameRow{"\xed\xa0\x80", "''$'\\355\\240\\200'"},
        NameRow{"\xc0\xaf", "''$'\\300\\257'"},
        NameRow{"\xc2\xa0nbsp", "\xc2\xa0nbsp"},
        NameRow{"\xcd\xb8", "''$'\\315\\270'"},
        // clang-format on
        NameRow{"last.txt", "last.txt"}));

// How a window shows a name: as it is, each control character, unprintable character or
// byte that is not UTF-8 as one '?'.
class WindowNameTest : public ::testing::TestWithParam<NameRow> {};

TEST_P(WindowNameTest, ShowsControlsAsQuestionMarks)
{
    // No quoting is added here: spaces and ' stay as they are.
    EXPECT_EQ(windowName(GetParam().name), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Names, WindowNameTest,
                         ::testing::Values(NameRow{"my file.txt", "my file.txt"}, NameRow{"it's.txt", "it's.txt"},
                                           NameRow{"new\nline.txt", "new?line.txt"}, NameRow{"", ""},
                                           NameRow{"Gr\xc3\xb6\xc3\x9f"
                                                   "e.txt",
                                                   "Gr\xc3\xb6\xc3\x9f"
                                                   "e.txt"},
                                           NameRow{"bad\xff\xfe.txt", "bad??.txt"},
                                           NameRow{"line\xe2\x80\xa8sep\r", "line?sep?"},
                                           NameRow{"esc\x1b[0m\x7f", "esc?[0m?"}));

// A byte string and whether isValidUtf8 must accept it.
struct Utf8Row {
    std::string text;
    bool valid;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Row> {};

TEST_P(Utf8Test, IsValidOnlyForWholeShortestForms)
{
    // Streaming the text into the failure message shows which row failed. The empty string counts
    // as valid.
    EXPECT_EQ(isValidUtf8(GetParam().text), GetParam().valid) << GetParam().text;
}

// Each invalid row breaks a single rule: truncated, overlong, surrogate, beyond the last code
// point, a stray byte. A check that skips any one rule therefore lets its row through. The valid
// rows cover sequences of one to four bytes.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8Test,
                         ::testing::Values(Utf8Row{"", true}, Utf8Row{"plain", true},
                                           Utf8Row{"Gr\xc3\xb6\xc3\x9f"
                                                   "e",
                                                   true},                                              // Latin
                                           Utf8Row{"\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82", true},  // Cyrillic
                                           Utf8Row{"\xe5\xa0\xb1\xe5\x91\x8a", true},                  // CJK
                                           Utf8Row{"\xf0\x9f\x98\x80", true},  // beyond the first plane
                                           Utf8Row{"Gr\xf6\xdf"
                                                   "e",
                                                   false},          // the same name in CP1252
                                           Utf8Row{"\xc3", false},  // cut short
                                           Utf8Row{"\xe5\xa0", false}, Utf8Row{"\xc0\xaf", false},  // overlong
                                           Utf8Row{"\xed\xa0\x80", false},                          // a surrogate
                                           Utf8Row{"\xf4\x90\x80\x80", false},                      // beyond U+10FFFF
                                           Utf8Row{"\x80", false}, Utf8Row{"\xff", false}));

}  // namespace
