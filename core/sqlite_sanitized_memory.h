#pragma once
// SQLite's memory in the builds checked by AddressSanitizer (the tests, the fuzz programs).
//
// Debian's SQLite is built without its lookaside, so every expression of every statement it
// parses (a company's layout is about 250 KB of trigger text, parsed at every opening) is a
// malloc of its own. The sanitizer keeps every freed block out of use for the next 256 MB of
// frees, so each test process ran on fresh pages, a page fault each (about a third of the test
// run's CPU). Here SQLite's blocks of up to 64 KB are kept by size when freed and handed out
// again, oldest first, up to 64 MB in all; a kept block stays poisoned, as is the part of a
// block past the size asked for, so a read through a stale or overlong pointer into SQLite's
// memory is still reported. The program's own memory keeps the sanitizer's whole quarantine,
// now no longer filled by SQLite's.
//
// Elsewhere (the program users run) this does nothing: SQLite uses the system's malloc.

// Before SQLite's first use in the process (otherwise SQLite keeps the system's malloc). True
// when SQLite's memory comes from here.
bool install_sqlite_sanitized_memory();
