#pragma once
// The process's SQLite file layer: the system's own, except that a connection's write-ahead
// log is handed to the system a commit at a time. SQLite writes each page of a commit to the
// log as two writes (a 24-byte frame header, then the page); on a virtual machine each of the
// hundred-odd calls of a save costs more than the copy it makes. The frames are kept in memory
// until the commit's last page is written, then written in calls of up to 124 KB, before
// SQLite syncs the log or tells any other connection the commit is there. The file's bytes are
// exactly those SQLite wrote, in the same places.

// Makes that layer the default for every connection the process opens from now on. Safe to
// call from any thread, any number of times.
void install_wal_batching_vfs();
