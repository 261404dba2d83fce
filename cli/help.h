#pragma once
#include <string>

// The command line's help: its commands and options, and every exit status with its
// meaning, made from the outcome table and the command line's own statuses.
std::string helpText();
