#pragma once

// How the command line's messages reach a terminal. Names inside the program are UTF-8 on
// every system; a Windows console shows bytes in its own output code page, so there the
// console is switched to UTF-8 for as long as the program runs and given back its own code
// page when it ends. One implementation per platform (unix/console.cpp, win/console.cpp).

// Called first thing in main: from now on UTF-8 written to standard output and standard
// error shows as the characters it stands for.
void useUtf8Console();

// Gives the console back the code page it had before useUtf8Console. Runs by itself at a
// normal exit; a process that ends otherwise calls it first.
void restoreConsole();
