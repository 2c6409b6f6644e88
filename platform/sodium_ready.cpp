/*
 * Calls sodium_init once, on first use, and caches whether it succeeded.
 */
#include "platform/sodium_ready.h"

#include <sodium.h>

bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}
