// The Tally XML import of a busy company: the masters file (about 8,000 ledgers and items) and
// a transactions file of a year of 100,000 vouchers, both as the program's own Tally export of
// the bench's generated books writes them, imported into a new company. What a user waits for
// is the whole import, wall time; its peak memory is that of a process doing nothing else, so
// each import runs in a child process of its own (this program started again) that reports
// its time and its peak resident size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/book_generator.h"
#include "core/books.h"
#include "interchange/tally_import.h"
#include "interchange/tally_masters.h"
#include "interchange/tally_vouchers.h"
#include "print/output_files.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr const char* kChildJob = "BEXLA_TALLY_IMPORT_CHILD";

struct ExportFiles {
    std::string masters, vouchers;
};

// The export of the kept books for the spec, written once next to them.
ExportFiles export_files(const BookSpec& spec) {
    const fs::path books_file = cached_books(spec);
    const fs::path folder = books_file.parent_path();
    ExportFiles files{(folder / "tally-Masters.xml").string(), (folder / "tally-Vouchers.xml").string()};
    if (fs::exists(files.masters) && fs::exists(files.vouchers)) return files;
    TempFolder scratch;
    Books books;
    books.open(copy_of_books(spec, scratch.path().string()));
    std::fprintf(stderr, "Writing the Tally export of %s (kept for later runs)...\n", folder.filename().c_str());
    // Each written beside its final name and moved into place whole.
    for (const auto& [path, text] : {std::pair{files.masters, tally_masters_xml(books, "Bench Traders")},
                                     std::pair{files.vouchers, tally_vouchers_xml(books, "Bench Traders", 0, 0)}}) {
        write_file(path + ".part", text);
        fs::rename(path + ".part", path);
    }
    return files;
}

// The child's work: a new company, then both files imported as the import form does.
void import_child(const std::string& job) {
    std::remove(job.substr(job.rfind('|') + 1).c_str());
    const size_t bar = job.find('|'), second = job.find('|', bar + 1);
    const std::string masters = job.substr(0, bar), vouchers = job.substr(bar + 1, second - bar - 1),
                      out = job.substr(second + 1);
    TempFolder data;
    CompanyInfo info;
    info.name = "Imported Traders";
    Books books;
    books.open(Books::create_company(data.path().string(), info, 0));
    const auto start = std::chrono::steady_clock::now();
    // With BEXLA_TALLY_PHASES set, each progress text goes to stderr with the seconds so far.
    TallyProgress phases;
    if (std::getenv("BEXLA_TALLY_PHASES"))
        phases = [start](const std::string& text) {
            if (text.starts_with("Vouchers:") && text.find("000 /") == std::string::npos) return;
            std::fprintf(stderr, "%7.2f s  %s\n",
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), text.c_str());
        };
    const TallyImportResult m = import_tally_file(books, masters, phases, true);
    const TallyImportResult v = import_tally_file(books, vouchers, phases);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::ofstream(out) << seconds << ' ' << usage.ru_maxrss << ' ' << (m.ledgers + m.items + m.groups) << ' '
                       << v.vouchers << ' ' << (v.failed + m.issues.size()) << '\n';
}

// A child started from this program's own file with the job in its environment runs only this
// benchmark: the import, once.
const bool child_registered = [] {
    if (std::getenv(kChildJob))
        benchmark::RegisterBenchmark("tally_import_child", [](benchmark::State& state) {
            for (auto _ : state) {
                try {
                    import_child(std::getenv(kChildJob));
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "import failed: %s\n", e.what());
                    state.SkipWithError("import failed");
                }
            }
        })->Iterations(1);
    return true;
}();

void BM_tally_import_year(benchmark::State& state) {
    (void)child_registered;
    const ExportFiles files = export_files(year_spec());
    TempFolder scratch;
    const std::string out = scratch.file("result.txt");
    const std::string job = std::string(kChildJob) + "=" + files.masters + "|" + files.vouchers + "|" + out;
    double seconds = 0, peak_kb = 0, masters = 0, vouchers = 0, failed = 0;
    for (auto _ : state) {
        std::vector<char*> env;
        for (char** e = environ; *e; ++e) env.push_back(*e);
        std::string job_var = job;
        env.push_back(job_var.data());
        env.push_back(nullptr);
        char self[] = "/proc/self/exe";
        char filter[] = "--benchmark_filter=tally_import_child";
        char* argv[] = {self, filter, nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int started = posix_spawn(&pid, "/proc/self/exe", &quiet, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&quiet);
        if (started != 0) {
            state.SkipWithError("cannot start the import process");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        std::ifstream in(out);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !(in >> seconds >> peak_kb >> masters >> vouchers >> failed)) {
            state.SkipWithError("the import process failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MB"] = peak_kb / 1024;
    state.counters["masters"] = masters;
    state.counters["vouchers"] = vouchers;
    state.counters["failed"] = failed;
    state.counters["file_MB"] =
        static_cast<double>(fs::file_size(files.masters) + fs::file_size(files.vouchers)) / (1 << 20);
}
BENCHMARK(BM_tally_import_year)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
