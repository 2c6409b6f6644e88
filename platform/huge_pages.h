#pragma once
// A large block written once from end to end (a year's list of invoices) asked of the system in
// huge pages: its first touch then costs one fault every 2 MB instead of one every 4 KB, which on
// a virtual machine is a fifth of the time spent filling such a list.
#include <cstddef>

// Advice only: the block works the same when the system keeps to small pages.
void prefer_huge_pages(void* data, size_t bytes);
