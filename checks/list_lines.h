#pragma once
#include "engine/set_check.h"

#include <string>
#include <string_view>
#include <vector>

// What the front ends say of a set's checksum list, from the report of its pass: nothing
// for a list that is absent or holds a line for every file of the set that matches it;
// otherwise lines that name the list, never the parts it holds no line for, so that nobody
// deletes a good part on the word of a list that cannot vouch for it. A list whose lines
// the recovery data contradicts is named as the damaged file.

// How a front end writes a file's name in its text: quoted on a terminal (quotedName), as
// a file manager shows it in a window (windowName); both in common/name_text.h.
using NameText = std::string (*)(std::string_view);

// Every line, each "LIST: words" with `listName` as the list's name, every name written by
// `shown`: the system's reason for a list that cannot be read; one line for a list that
// vouches for no file of the set (saying so when its names are in a Windows code page);
// one line per file of the set that it holds no line for (the first listedPartsLimit
// parts, then how many more), after a line on its names in a Windows code page if some are;
// first, a line for each file whose line is damaged (RecoveryVerdict::damagedLines).
std::vector<std::string> listLinesOf(const SetReport& report, const std::string& listName, NameText shown);

// The same in one line, for a window's status text; empty when there is nothing to say.
std::string listLineOf(const SetReport& report, const std::string& listName, NameText shown);
