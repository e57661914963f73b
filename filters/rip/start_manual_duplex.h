// StartManualDuplex: exported for the spooler's asynchronous UI host, which calls it on the
// user's desktop with the command text of the manual-duplex request ("<n> <program> <list
// file>", manual_duplex_texts.h). It starts the assistant program from this module's directory
// with the command line "<language id> <list file>" and waits for it to end. A text that does
// not read as such a command (or names a program outside this directory) starts nothing.
#pragma once

#include "windef.h"

extern "C" {
// Returns a constant empty string in every case.
const WCHAR* StartManualDuplex(const WCHAR* commandText);
}
