#pragma once
// The database's failures that come from the machine rather than from what was asked of it (a
// full disk, a read-only folder, a damaged file), put in words the user can act on. Every
// statement, transaction and opening of a company's file reports through here.
#include <string>

// The reason in a few words ("the disk is full"); empty for a failure that is not the
// machine's (a constraint, a statement the program got wrong).
std::string db_fault_reason(int extended_code, int system_errno);

// What happened and what to do ("The disk is full: nothing was saved; free some space and save
// again"); a failure while writing says that nothing was saved. Empty when db_fault_reason is.
std::string db_fault_message(int extended_code, int system_errno, bool writing);

// Why the first open of books of an earlier build could not make them ready for this version,
// which it does whole or not at all, and what makes it go through ("the disk is full. Nothing
// was changed; the company opens once some space is freed"). Empty when db_fault_reason is.
std::string db_fault_preparing_message(int extended_code, int system_errno);

// True when the folder holding `file` may not be written: its disk is mounted read-only, or this
// user has no right to write there. SQLite reports such a folder only as a file it cannot open.
bool folder_is_read_only(const std::string& file);
