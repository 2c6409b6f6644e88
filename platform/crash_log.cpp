/*
 * Records crash entries in one text file, from fatal signals, from uncaught C++ exceptions and
 * from errors the callers report. The path and last action sit in fixed zero-ended buffers, and
 * the UTC offset and program image are captured ahead of time, so the signal handler only reads
 * prepared state. install_crash_handlers must run first: it fills the image bounds, warms
 * backtrace and the time zone, and installs the handlers. The ordinary path formats with the C
 * library; crash_filter builds its text by hand through Out and writes it with raw write calls.
 */
#include "platform/crash_log.h"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>

namespace {

// Fixed buffers: the signal handler reads them and may not allocate.
char g_path[4096];
// Zero-ended and cut on a UTF-8 boundary by copy_bounded, so its first byte being zero means
// nothing was set.
char g_last_action[1024];
// Kernel thread id from set_window_thread; 0 until then, and no thread has id 0, so every crash
// reads as background.
std::atomic<long> g_window_thread{0};
std::atomic<long> g_utc_offset{0};  // seconds east of UTC, refreshed at every ordinary entry

struct Image {
    uint64_t load = 0;   // load bias: what offsets are counted from
    uint64_t begin = 0;  // lowest and highest address of the loaded program
    uint64_t end = 0;
};
Image g_image;
std::once_flag g_image_once;

// Returning 1 stops dl_iterate_phdr after the first object. begin and end become the lowest start
// and highest end over its PT_LOAD segments, each moved by the load bias.
int find_program(struct dl_phdr_info* info, size_t, void* data) {
    // The first object listed is the program itself.
    auto* image = static_cast<Image*>(data);
    image->load = info->dlpi_addr;
    bool first = true;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        uint64_t b = info->dlpi_addr + ph.p_vaddr, e = b + ph.p_memsz;
        if (first || b < image->begin) image->begin = b;
        if (first || e > image->end) image->end = e;
        first = false;
    }
    return 1;
}

const Image& program_image() {
    std::call_once(g_image_once, [] { dl_iterate_phdr(find_program, &g_image); });
    return g_image;
}

// The kernel's thread id, the same number set_window_thread stores, so crash_filter can compare
// them.
long thread_id() { return static_cast<long>(syscall(SYS_gettid)); }

void copy_bounded(char* dst, size_t cap, std::string_view src) {
    // Keeps room for the ending zero. Example: cap 4 and "ab€" (61 62 E2 82 AC) give n 3, which
    // points at 0x82, so n backs to 2 and "ab" is copied.
    size_t n = src.size() < cap - 1 ? src.size() : cap - 1;
    // Never cut a UTF-8 character in half.
    while (n > 0 && n < src.size() && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
    std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

// Appending into a fixed buffer, cut at its end.
struct Out {
    // ch keeps counting past the buffer, so n is the length the text would need, while at most cap
    // - 1 bytes are stored.
    char* p;
    size_t cap;
    size_t n = 0;
    void ch(char c) {
        if (n + 1 < cap) p[n] = c;
        ++n;
    }
    void str(const char* s) {
        while (*s) ch(*s++);
    }
    void hex(uint64_t v, int min_digits, bool upper) {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char tmp[16];
        int k = 0;
        // The do-while makes a value of 0 give the single digit "0".
        do {
            tmp[k++] = digits[v & 15];
            v >>= 4;
        } while (v);
        while (k < min_digits) tmp[k++] = '0';
        while (k) ch(tmp[--k]);
    }
    void dec(uint64_t v, int min_digits) {
        char tmp[20];
        int k = 0;
        do {
            tmp[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        while (k < min_digits) tmp[k++] = '0';
        while (k) ch(tmp[--k]);
    }
    // Puts the ending zero and returns the stored length, at most cap - 1. With cap 0 nothing is
    // written and 0 is returned.
    size_t end() {
        if (cap) p[n < cap ? n : cap - 1] = 0;
        return n < cap ? n : (cap ? cap - 1 : 0);
    }
};

// "%Y-%m-%d %H:%M:%S" of a time plus an offset from UTC, by arithmetic alone.
void civil_time_text(time_t t, long utc_offset, char out[20]) {
    int64_t s = static_cast<int64_t>(t) + utc_offset;
    // Rounds toward minus infinity: s = -1 gives days -1 and secs 86399, which prints 23:59:59 of
    // the day before.
    int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
    int64_t secs = s - days * 86400;
    // Days since 1970-01-01 to year, month, day (proleptic Gregorian calendar).
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Worked for days 0: z 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, so d 1 and m 1, and
    // m <= 2 lifts y from 1969 to 1970, giving 1970-01-01.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    Out o{out, 20};
    o.dec(static_cast<uint64_t>(y), 4);
    o.ch('-');
    o.dec(static_cast<uint64_t>(m), 2);
    o.ch('-');
    o.dec(static_cast<uint64_t>(d), 2);
    o.ch(' ');
    o.dec(static_cast<uint64_t>(secs / 3600), 2);
    o.ch(':');
    o.dec(static_cast<uint64_t>(secs / 60 % 60), 2);
    o.ch(':');
    o.dec(static_cast<uint64_t>(secs % 60), 2);
    o.end();
}

void write_all(int fd, const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, s, n);
        // An error or a zero-byte write drops the rest of the text.
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

const int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
alignas(16) char g_signal_stack[64 * 1024];

}  // namespace

void set_crash_log_path(const std::string& path) { copy_bounded(g_path, sizeof g_path, path); }
std::string crash_log_path() { return g_path; }

void set_last_action(std::string_view text) { copy_bounded(g_last_action, sizeof g_last_action, text); }
std::string last_action() { return g_last_action; }

void set_window_thread() { g_window_thread = thread_id(); }

uint64_t program_load_address() { return program_image().load; }

std::string crash_entry_text(std::string_view time_text, std::string_view kind, uint32_t code, const void* address,
                             uint64_t offset, std::string_view last_action) {
    const std::string t(time_text), k(kind), a(last_action);
    const char* format = "[%s] %s code=0x%08lX addr=%p offset=0x%llx\n  last action: %s\n";
    // A first guess at the size: the three strings plus room for the fixed text and numbers.
    std::string s(t.size() + k.size() + a.size() + 96, '\0');
    for (;;) {
        int n = std::snprintf(s.data(), s.size(), format, t.c_str(), k.c_str(), static_cast<unsigned long>(code),
                              address, static_cast<unsigned long long>(offset), a.c_str());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < s.size()) {
            s.resize(static_cast<size_t>(n));
            return s;
        }
        // snprintf gave the full length, so the buffer is made exactly big enough plus the zero
        // and the format runs again. A negative result gives an empty entry.
        s.assign(static_cast<size_t>(n) + 1, '\0');
    }
}

size_t format_crash_entry(char* out, size_t cap, const char* time_text, const char* kind, uint32_t code,
                          const void* address, uint64_t offset, const char* last_action) {
    Out o{out, cap};
    o.ch('[');
    o.str(time_text);
    o.str("] ");
    o.str(kind);
    o.str(" code=0x");
    // Eight upper-case digits, matching %08lX in crash_entry_text.
    o.hex(code, 8, true);
    o.str(" addr=");
    if (address) {
        o.str("0x");
        // Lower-case hex after "0x", as %p prints a pointer with the GNU C library.
        o.hex(reinterpret_cast<uintptr_t>(address), 1, false);
    } else {
        o.str("(nil)");  // as the C library prints a null pointer
    }
    o.str(" offset=0x");
    o.hex(offset, 1, false);
    o.str("\n  last action: ");
    o.str(last_action);
    o.ch('\n');
    return o.end();
}

void write_crash_line(std::string_view kind, uint32_t code, const void* address) {
    if (!g_path[0]) return;
    time_t now = std::time(nullptr);
    struct tm local {};
    char when[32] = "";
    if (localtime_r(&now, &local)) {
        // Each ordinary entry refreshes the offset that crash_filter later adds to the time, since
        // localtime is not usable inside a signal handler.
        g_utc_offset = local.tm_gmtoff;
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    }
    uint64_t offset = reinterpret_cast<uintptr_t>(address) - program_load_address();
    std::string entry = crash_entry_text(when, kind, code, address, offset, g_last_action);
    if (FILE* f = std::fopen(g_path, "a")) {
        std::fwrite(entry.data(), 1, entry.size(), f);
        std::fclose(f);
    }
}

void on_terminate() {
    std::string text;
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            text = ex.what();
        } catch (...) {
        }
    }
    write_crash_line("UNCAUGHT C++ EXCEPTION", 0, nullptr);
    if (!text.empty() && g_path[0]) {
        if (FILE* f = std::fopen(g_path, "a")) {
            std::fprintf(f, "  exception: %s\n", text.c_str());
            std::fclose(f);
        }
    }
    // abort() raises SIGABRT; the entry is written already, so the crash filter must not add one.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void crash_filter(int signal, siginfo_t* info, void*) {
    // A signal sent by kill() or raise() carries no fault address.
    const void* address = info && info->si_code > 0 ? info->si_addr : nullptr;
    // Read directly instead of through program_image, because call_once may not run in a signal
    // handler; install_crash_handlers has filled it already.
    const Image& image = g_image;
    char when[20];
    // A buffer of 20 bytes holds the 19 characters of the time and the ending zero.
    civil_time_text(time(nullptr), g_utc_offset.load(), when);

    char entry[2048];
    size_t n = format_crash_entry(entry, sizeof entry, when, "CRASH", static_cast<uint32_t>(signal), address,
                                  reinterpret_cast<uintptr_t>(address) - image.load, g_last_action);

    char stack[1024];
    Out o{stack, sizeof stack};
    long tid = thread_id();
    o.str("  thread ");
    o.dec(static_cast<uint64_t>(tid), 1);
    o.str(tid == g_window_thread.load() ? " (window)" : " (background)");
    o.str(", stack:");
    void* frames[64];
    int count = backtrace(frames, 64);
    int written = 0;
    for (int i = 1; i < count && written < 24; ++i) {  // frame 0 is this handler
        uint64_t v = reinterpret_cast<uintptr_t>(frames[i]);
        // Skips return addresses outside the program's loaded range, and those in its first 4096
        // bytes.
        if (v <= image.begin + 4096 || v >= image.end) continue;
        o.ch(' ');
        // Written as offsets from the load bias, the same base as the entry's offset.
        o.hex(v - image.load, 1, false);
        ++written;
    }
    o.ch('\n');
    size_t stack_len = o.end();

    if (g_path[0]) {
        // open and write instead of fopen, which may allocate and is not allowed in a signal
        // handler.
        int fd = open(g_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            write_all(fd, entry, n);
            write_all(fd, stack, stack_len);
            close(fd);
        }
    }
    // A fixed text written with write, so no formatting or allocation is needed here.
    const char note[] = "Bexla ERP stopped unexpectedly. Details were saved to crash.log next to the program.\n";
    write_all(STDERR_FILENO, note, sizeof note - 1);

    // Let the signal's default action end the process (the handler was reset on entry).
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    // Sets the default action again before raising, so the raised signal ends the process instead
    // of reentering this handler.
    sigaction(signal, &dfl, nullptr);
    raise(signal);
}

void install_crash_handlers() {
    // Fills g_image now, outside any handler.
    program_image();
    // Settles the time zone and loads what backtrace() needs now, outside any signal handler.
    time_t now = std::time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local)) g_utc_offset = local.tm_gmtoff;
    void* warm[2];
    backtrace(warm, 2);

    stack_t ss{};
    ss.ss_sp = g_signal_stack;
    ss.ss_size = sizeof g_signal_stack;
    // A static 64 KiB stack, so the handler still runs after the thread's own stack overflows.
    sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_sigaction = crash_filter;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND puts the default action back on entry, so a second fault inside the handler
    // ends the process.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (int s : fatal_signals) sigaction(s, &sa, nullptr);
    std::set_terminate(on_terminate);
}
