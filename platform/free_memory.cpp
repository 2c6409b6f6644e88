/*
 * Hands freed heap memory back to the system through glibc's malloc_trim.
 */
#include "platform/free_memory.h"

#include <malloc.h>

void give_back_free_memory() { malloc_trim(0); }
