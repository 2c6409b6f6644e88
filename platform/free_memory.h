#pragma once
// Memory a large view let go of, handed back to the system: the allocator otherwise keeps what a
// year's list took, free but still held by the program, long after the list is closed.
void give_back_free_memory();
