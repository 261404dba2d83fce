#pragma once
#include <string>
#include <string_view>

// How a file name is written for a reader. Names are bytes, UTF-8 on every system as far
// as they are text.

// `name` as GNU coreutils quotes a file name in its messages in a UTF-8 locale (the
// shell-escape style of `quotef`), on every system and whatever the locale, so that a
// reader and a script always see where a name ends:
//   plain.txt   'my file.txt'   'a:b.txt'   "it's.txt"   'new'$'\n''line.txt'   ''
// A name of letters, digits and the harmless signs stays as it is; printable UTF-8 is kept;
// a control character, a character that cannot be shown and a byte that is not UTF-8 are
// written $'\n', $'\t' or $'\NNN' (octal), one escape per byte.
std::string quotedName(std::string_view name);

// `name` as a file manager shows it in a window: unquoted, with each control character,
// character that cannot be shown and byte that is not UTF-8 replaced by '?', so that a
// name never breaks a line of text.
std::string windowName(std::string_view name);
