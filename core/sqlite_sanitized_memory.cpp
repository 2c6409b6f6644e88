#include "core/sqlite_sanitized_memory.h"

#ifndef BEXLA_ADDRESS_CHECKED

bool install_sqlite_sanitized_memory() { return false; }

#else

#include <pthread.h>
#include <sanitizer/asan_interface.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Every block starts with this, out of SQLite's reach (poisoned).
struct alignas(16) Header {
    uint32_t size;   // the size SQLite asked for, rounded to 8: all of it is SQLite's
    uint32_t klass;  // its size class, or kLarge
};
static_assert(sizeof(Header) == 16);

// Block sizes: 16 to 64 bytes by 16, then four steps in every doubling up to 64 KB, so a block
// wastes at most a quarter of itself. (The test build is not optimized: this is plain code.)
constexpr uint32_t kClasses = 4 + 10 * 4;
constexpr uint32_t kLarge = kClasses;
constexpr uint32_t kLargest = 65536;
constexpr size_t kMostKept = size_t{64} << 20;

constexpr uint32_t class_size(uint32_t klass) {
    if (klass < 4) return 16 * (klass + 1);
    const uint32_t p = 64u << ((klass - 4) / 4);
    return p + p / 4 * ((klass - 4) % 4 + 1);
}
static_assert(class_size(3) == 64 && class_size(4) == 80 && class_size(kClasses - 1) == kLargest);

uint32_t class_of(uint32_t size) {
    if (size <= 64) return size <= 16 ? 0 : (size + 15) / 16 - 1;
    if (size > kLargest) return kLarge;
    const uint32_t bits = 32 - static_cast<uint32_t>(__builtin_clz(size - 1));  // p < size <= 2p
    const uint32_t p = 1u << (bits - 1);
    const uint32_t step = (size - p + p / 4 - 1) / (p / 4);                      // 1 to 4
    return 4 + (bits - 7) * 4 + (step - 1);
}

// The kept blocks of each size, oldest first, in a ring of their own. The rings are held apart
// from the blocks (the leak checker reads no pointer out of poisoned memory) and never freed:
// SQLite frees into them until the process ends, and the leak checker, after the static
// destructors, must still find every kept block through them.
struct Ring {
    Header** slots = nullptr;
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t room = 0;
};

std::mutex g_lock;
Ring g_kept[kClasses];
size_t g_kept_bytes = 0;

uint32_t round8(int n) { return (static_cast<uint32_t>(n) + 7u) & ~7u; }

void* user_of(Header* h) { return h + 1; }
Header* header_of(void* p) { return static_cast<Header*>(p) - 1; }

Header* pop_oldest(Ring& r) {
    Header* h = r.slots[r.first];
    r.first = r.first + 1 == r.room ? 0 : r.first + 1;
    --r.count;
    return h;
}

// False when there is no memory for a larger ring.
bool push_newest(Ring& r, Header* h) {
    if (r.count == r.room) {
        const uint32_t room = r.room ? r.room * 2 : 64;
        auto* slots = static_cast<Header**>(std::malloc(sizeof(Header*) * room));
        if (!slots) return false;
        for (uint32_t i = 0; i < r.count; ++i) slots[i] = r.slots[(r.first + i) % r.room];
        std::free(r.slots);
        r.slots = slots;
        r.first = 0;
        r.room = room;
    }
    uint32_t at = r.first + r.count;
    if (at >= r.room) at -= r.room;
    r.slots[at] = h;
    ++r.count;
    return true;
}

// The header is read and written only here, where the sanitizer does not look.
__attribute__((no_sanitize("address"))) Header* take_kept(uint32_t klass) {
    std::lock_guard<std::mutex> hold(g_lock);
    Ring& r = g_kept[klass];
    if (r.count == 0) return nullptr;
    g_kept_bytes -= class_size(klass);
    return pop_oldest(r);
}

__attribute__((no_sanitize("address"))) void* hand_out(Header* h, uint32_t size) {
    h->size = size;
    void* p = user_of(h);
    ASAN_UNPOISON_MEMORY_REGION(p, size);
    if (h->klass != kLarge) ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + size, class_size(h->klass) - size);
    return p;
}

__attribute__((no_sanitize("address"))) void* mem_malloc(int n) {
    if (n <= 0) return nullptr;
    const uint32_t size = round8(n);
    const uint32_t klass = class_of(size);
    Header* h = klass == kLarge ? nullptr : take_kept(klass);
    if (!h) {
        h = static_cast<Header*>(std::malloc(sizeof(Header) + (klass == kLarge ? size : class_size(klass))));
        if (!h) return nullptr;
        h->klass = klass;
        ASAN_POISON_MEMORY_REGION(h, sizeof(Header));
    }
    return hand_out(h, size);
}

__attribute__((no_sanitize("address"))) void mem_free(void* p) {
    if (!p) return;
    Header* h = header_of(p);
    const uint32_t klass = h->klass;
    if (klass == kLarge) {
        std::free(h);
        return;
    }
    ASAN_POISON_MEMORY_REGION(p, class_size(klass));
    Header* gone = h;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        Ring& r = g_kept[klass];
        // Over the bound the oldest of this size goes back to the system's allocator (and so
        // to the sanitizer's quarantine); without room in the ring, the block itself goes.
        if (push_newest(r, h)) {
            g_kept_bytes += class_size(klass);
            gone = nullptr;
            if (g_kept_bytes > kMostKept) {
                gone = pop_oldest(r);
                g_kept_bytes -= class_size(klass);
            }
        }
    }
    if (gone) std::free(gone);
}

__attribute__((no_sanitize("address"))) int mem_size(void* p) {
    return p ? static_cast<int>(header_of(p)->size) : 0;
}

__attribute__((no_sanitize("address"))) void* mem_realloc(void* p, int n) {
    if (!p) return mem_malloc(n);
    if (n <= 0) return nullptr;
    Header* h = header_of(p);
    const uint32_t size = round8(n);
    const uint32_t old = h->size;
    if (h->klass != kLarge && size <= class_size(h->klass)) return hand_out(h, size);
    void* q = mem_malloc(n);
    if (!q) return nullptr;
    std::memcpy(q, p, std::min(old, size));
    mem_free(p);
    return q;
}

int mem_roundup(int n) { return static_cast<int>(round8(n)); }
int mem_init(void*) { return SQLITE_OK; }
void mem_shutdown(void*) {}

// A child forked while another thread held the lock would wait on it forever.
void lock_for_fork() { g_lock.lock(); }
void unlock_after_fork() { g_lock.unlock(); }

}  // namespace

bool install_sqlite_sanitized_memory() {
    static const bool installed = [] {
        static const sqlite3_mem_methods methods{mem_malloc, mem_free,    mem_realloc,  mem_size,
                                                 mem_roundup, mem_init, mem_shutdown, nullptr};
        if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK) return false;
        pthread_atfork(lock_for_fork, unlock_after_fork, unlock_after_fork);
        return true;
    }();
    return installed;
}

#endif
