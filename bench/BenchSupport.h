// What every benchmark program shares: the clock and best-of-N timing, the
// scratch file folder, the summary line that sets a figure beside its anchor
// from the same run, and the program's main steps. Header only; each
// benchmark program includes it once.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

inline double SecondsSince(Clock::time_point start) { return Seconds(start, Clock::now()); }

// The shortest of `runs` timings of a step, in seconds.
template <typename Step>
double BestOf(int runs, Step step)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        step();
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

// The result of `runs` calls of run() whose Total() is the smallest: for
// runs that time several steps themselves.
template <typename Run>
auto BestRun(int runs, Run run) -> decltype(run())
{
    decltype(run()) best{};
    double bestTotal = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto result = run();
        if (result.Total() < bestTotal) {
            bestTotal = result.Total();
            best = result;
        }
    }
    return best;
}

// A scratch file of the given name in $TMPDIR, or /tmp, behind a tag of
// this run: two benchmark programs running at once never share (or delete)
// each other's files.
inline std::string ScratchFile(const std::string& name)
{
    static const std::string tag = std::to_string(std::random_device{}());
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + tag + "_" + name;
}

inline const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

// Every ratio a program prints goes one way: the library's cost over its
// anchor's (time over time, bytes over bytes; a rate is turned into the
// time it stands for), so that below 1 the library does better and a
// target is always an upper bound. Each program's summary opens with a
// line that says so (RatioNote).
inline const char* RatioNote()
{
    return "ratio = library time / anchor time; for memory, library bytes / anchor bytes";
}

// The ratio of a library cost to its anchor's; 0 when either is missing.
inline double CostRatio(double figure, double anchor) { return figure > 0 && anchor > 0 ? figure / anchor : 0.0; }
// The same ratio from two rates (things per second): the anchor's rate over
// the library's is the library's time over the anchor's.
inline double RateRatio(double figure, double anchor) { return figure > 0 && anchor > 0 ? anchor / figure : 0.0; }

// A target on the ratio of library cost to anchor cost: at most a multiple.
struct Target {
    double bound;
    bool MetBy(double ratio) const { return ratio <= bound; }
};
inline Target AtMost(double multiple) { return {multiple}; }

// One measured quantity of a summary line, with its name.
struct Figure {
    const char* name;
    double value;
};

namespace detail {

inline void PrintTargetLine(const char* label, Figure figure, Figure anchor, const char* unit, int decimals,
                            double ratio, Target target)
{
    if (ratio <= 0)
        return;
    std::printf("  %-13s %s %.*f %s   %s %.*f %s   ratio %.2f  target <= %.2f: %s\n", label, figure.name, decimals,
                figure.value, unit, anchor.name, decimals, anchor.value, unit, ratio, target.bound,
                Verdict(target.MetBy(ratio)));
}

} // namespace detail

// One summary line for a cost (a time or a size): the figure beside its
// anchor (same unit, printed with `decimals` decimals), figure over anchor
// and whether it meets the target, e.g.
//   append        1M keys 0.0312 s   100k keys 0.0030 s   ratio 10.40  target <= 12.00: met
// Prints nothing when either value is missing (not positive): the
// benchmark that measures it was filtered out.
inline void PrintTarget(const char* label, Figure figure, Figure anchor, const char* unit, int decimals,
                        Target target)
{
    detail::PrintTargetLine(label, figure, anchor, unit, decimals, CostRatio(figure.value, anchor.value), target);
}

// The same for a rate (MB/s, evaluations per second): the rates are
// printed, the ratio is the time one (anchor rate over figure rate), e.g.
//   binary read   reader 1234 MB/s   read(2) 2000 MB/s   ratio 1.62  target <= 2.00: met
inline void PrintRateTarget(const char* label, Figure figure, Figure anchor, const char* unit, int decimals,
                            Target target)
{
    detail::PrintTargetLine(label, figure, anchor, unit, decimals, RateRatio(figure.value, anchor.value), target);
}

// A summary line for a step without a target: the figure beside its anchor
// (nanoseconds, one decimal) and their ratio; nothing when either is missing.
inline void PrintRatio(const char* label, Figure figure, Figure anchor)
{
    if (figure.value <= 0 || anchor.value <= 0)
        return;
    std::printf("  %-13s %s %.1f ns   %s %.1f ns   ratio %.1f\n", label, figure.name, figure.value, anchor.name,
                anchor.value, figure.value / anchor.value);
}

// The program's main steps: reads the benchmark options (refusing unknown
// ones), calls prepare() so that shared data is built outside the timed
// runs, runs the benchmarks and then report() for the summary.
template <typename Prepare, typename Report>
int RunBenchmarks(int argc, char** argv, Prepare prepare, Report report)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    return 0;
}

template <typename Report>
int RunBenchmarks(int argc, char** argv, Report report)
{
    return RunBenchmarks(argc, argv, [] {}, report);
}

} // namespace bench

// --- figures measured in a fresh process -------------------------------------------------------
//
// A program that measures some figures each in a process of its own (so
// that first touch of memory and the allocator's state count as they would
// for a real caller) runs itself again with "--figure=<name>"; that run
// measures one figure, prints "figure <seconds>" and ends.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <vector>

namespace bench {

// The figure asked for on the command line ("" when none).
inline std::string FigureArgument(int argc, char** argv)
{
    const std::string prefix = "--figure=";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.compare(0, prefix.size(), prefix) == 0)
            return a.substr(prefix.size());
    }
    return "";
}

// What the run of one figure prints.
inline void PrintFigure(double seconds) { std::printf("figure %.9f\n", seconds); }

// Seconds of one figure measured by a fresh run of this program; 0 when
// the run failed.
inline double MeasureInFreshProcess(const std::string& figure)
{
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error)
        return 0.0;
    const std::string command = "'" + self + "' --figure=" + figure;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0.0;
    double seconds = 0.0;
    char line[256];
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "figure %lf", &seconds) == 1)
            break;
    while (std::fgets(line, sizeof line, pipe)) {
    }
    return pclose(pipe) == 0 ? seconds : 0.0;
}

// The middle value of the values (the upper middle one of an even count);
// 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `self --figure=<figure>` in a fresh process and reads the numbers it
// prints into `numbers`, in order; false when the run fails or prints fewer.
inline bool ReadFreshRun(const std::string& self, const char* figure, std::initializer_list<double*> numbers)
{
    const std::string out = ScratchFile(std::string("figure_") + figure);
    const std::string command = "'" + self + "' --figure=" + figure + " > '" + out + "'";
    const int status = std::system(command.c_str());
    bool read = status == 0;
    {
        std::ifstream in(out);
        for (double* number : numbers)
            read = read && static_cast<bool>(in >> *number);
    }
    std::remove(out.c_str());
    return read;
}

// The median of `rounds` fresh runs of each figure, the figures taking
// turns so that a busy spell of the shared machine touches all alike.
inline std::vector<double> MedianInFreshProcesses(const std::vector<std::string>& figures, int rounds)
{
    std::vector<std::vector<double>> runs(figures.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t f = 0; f < figures.size(); ++f)
            runs[f].push_back(MeasureInFreshProcess(figures[f]));
    std::vector<double> medians;
    for (std::vector<double>& v : runs)
        medians.push_back(Median(std::move(v)));
    return medians;
}

// The number of rounds given as "--rounds=N" (at least 1); 5 without one.
inline int RoundsArgument(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            return std::max(1, std::atoi(argv[i] + 9));
    return 5;
}

// A figure of the process's status file in bytes ("VmRSS:", "VmHWM:"); 0
// when the system does not say.
inline double StatusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, length, key) == 0)
            return std::atof(line.c_str() + length) * 1024.0;
    }
    return 0;
}

// The process's resident bytes now.
inline double ResidentBytes() { return StatusBytes("VmRSS:"); }

// The process's peak resident bytes since it began or since the last
// ResetPeakResident.
inline double PeakResidentBytes() { return StatusBytes("VmHWM:"); }

// Makes the kernel's peak resident figure start again from the current one.
inline void ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Runs one figure of this program (self) under callgrind and answers the
// instructions of the step its client-request mark named step (the dump
// that mark wrote), or -1 with why in failed.
inline double CountStepInstructions(const std::string& self, const std::string& figure, const std::string& step,
                                    const char*& failed)
{
    const std::string out = ScratchFile("callgrind_" + figure);
    const std::string command = "valgrind --tool=callgrind --callgrind-out-file='" + out + "' '" + self +
                                "' --figure=" + figure + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    static const std::string kTrigger = "desc: Trigger: Client Request: ";
    static const std::string kSummary = "summary: ";
    double counted = -1;
    for (int dump = 1;; ++dump) {
        const std::string name = out + "." + std::to_string(dump);
        std::ifstream in(name);
        if (!in)
            break;
        std::string line, marked;
        double instructions = -1;
        while (std::getline(in, line)) {
            if (line.compare(0, kTrigger.size(), kTrigger) == 0)
                marked = line.substr(kTrigger.size());
            else if (line.compare(0, kSummary.size(), kSummary) == 0)
                instructions = std::atof(line.c_str() + kSummary.size());
        }
        in.close();
        std::remove(name.c_str());
        if (marked == step)
            counted = instructions;
    }
    std::remove(out.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        failed = "valgrind was not found";
    else if (status != 0)
        failed = "the run under valgrind failed";
    else if (counted < 0)
        failed = "the marked step's count is missing";
    return counted;
}

// Seconds and bytes of each figure of a program, each figure run rounds
// times in a fresh process of its own (self); a failed run counts 0 and is
// named on stderr.
struct FreshRounds {
    std::vector<std::vector<double>> seconds;
    std::vector<std::vector<double>> bytes;
};
inline FreshRounds RunFreshRounds(const std::string& self, const char* program,
                                  const std::vector<std::string>& figures, int rounds)
{
    FreshRounds runs{std::vector<std::vector<double>>(figures.size()),
                     std::vector<std::vector<double>>(figures.size())};
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < figures.size(); ++i) {
            double s = 0, b = 0;
            if (!ReadFreshRun(self, figures[i].c_str(), {&s, &b}))
                std::fprintf(stderr, "%s: the run of %s failed\n", program, figures[i].c_str());
            runs.seconds[i].push_back(s);
            runs.bytes[i].push_back(b);
        }
    return runs;
}

// Whether this program was built with the marks callgrind counts steps by.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
constexpr bool kStepMarks = true;
#else
constexpr bool kStepMarks = false;
#endif

// Under callgrind, writes out the instructions since the last mark as a dump
// named after the step; elsewhere nothing.
inline void MarkStep(const char* step)
{
#if __has_include(<valgrind/callgrind.h>)
    CALLGRIND_DUMP_STATS_AT(step);
#else
    (void)step;
#endif
}

// The size of the file at path, 0 when it cannot be had.
inline double FileBytes(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0.0;
}

// What a figure run measured: seconds, and the bytes it went through (a
// file's size, or the text an anchor made).
struct FigureRun {
    double seconds = 0;
    double bytes = 0;
};

// The anchor of a writer of the file at path: as many bytes as it holds
// (filled untimed) written from memory with write(2) into a new file beside
// it, closed and removed.
inline FigureRun MeasureWriteAnchor(const std::string& path)
{
    const size_t size = static_cast<size_t>(FileBytes(path));
    if (size == 0)
        return {};
    const std::vector<char> bytes(size, 'x');
    const std::string anchor = path + ".anchor";
    bool ok = false;
    const double seconds = BestOf(1, [&] {
        const int fd = ::open(anchor.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        size_t done = 0;
        while (fd >= 0 && done < size) {
            const ssize_t n = ::write(fd, bytes.data() + done, size - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ok = fd >= 0 && ::close(fd) == 0 && done == size;
    });
    std::remove(anchor.c_str());
    return ok ? FigureRun{seconds, static_cast<double>(size)} : FigureRun{};
}

// The anchor of a reader of the file at path: the file read with read(2)
// into fresh pages, allocated inside the timing and first touched by the
// read.
inline FigureRun MeasureReadAnchor(const std::string& path)
{
    const size_t size = static_cast<size_t>(FileBytes(path));
    if (size == 0)
        return {};
    bool ok = false;
    const double seconds = BestOf(1, [&] {
        std::unique_ptr<char[]> pages(new char[size]);
        const int fd = ::open(path.c_str(), O_RDONLY);
        size_t done = 0;
        while (fd >= 0 && done < size) {
            const ssize_t n = ::read(fd, pages.get() + done, size - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ok = fd >= 0 && ::close(fd) == 0 && done == size;
        benchmark::DoNotOptimize(pages.get());
    });
    return ok ? FigureRun{seconds, static_cast<double>(size)} : FigureRun{};
}

// A program of file-format figures (write and read through the library
// beside anchors), each figure run in a fresh process of its own:
//   <name> [--rounds=N]       the figures, medians of N rounds (default 3)
//   <name> --instructions     the growth in instructions, under callgrind
//   <name> --figure=F         one figure, printed "seconds bytes" (the
//                             fresh process the two forms above start)
// Its files go to /dev/shm (memory) unless TMPDIR names a folder, behind a
// prefix that filesVariable passes on to the fresh processes.
struct FigureProgram {
    const char* name;
    const char* filesVariable;
    const char* scratchName;
    FigureRun (*measure)(const std::string& figure);
    int (*reportFigures)(const std::string& self, int rounds);
    int (*reportInstructions)(const std::string& self);
    void (*removeFiles)();
};

inline int RunFigureProgram(int argc, char** argv, const FigureProgram& program)
{
    const std::string figure = FigureArgument(argc, argv);
    if (!figure.empty()) {
        const FigureRun run = program.measure(figure);
        std::printf("%.9f %.0f\n", run.seconds, run.bytes);
        return run.seconds > 0 ? 0 : 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    if ((!tmp || !*tmp) && std::filesystem::is_directory("/dev/shm"))
        setenv("TMPDIR", "/dev/shm", 1);
    setenv(program.filesVariable, ScratchFile(program.scratchName).c_str(), 1);
    bool instructions = false;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        instructions = instructions || std::strcmp(argv[i], "--instructions") == 0;
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strcmp(argv[i], "--instructions") != 0) {
            std::fprintf(stderr, "usage: %s [--rounds=N | --instructions]\n", program.name);
            return 1;
        }
    }
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const int result = instructions ? program.reportInstructions(self) : program.reportFigures(self, rounds);
    program.removeFiles();
    return result;
}

// The growth lines of such a program: for each figure, the instructions of
// its step ("step" marks) at full size and at a tenth ("<figure>_tenth"),
// at most twelve times; size names the full run ("frames", "mesh"). 1 when
// a count could not be had.
inline int ReportStepGrowth(const std::string& self, const char* program, const std::vector<std::string>& figures,
                            const char* size)
{
    if (!kStepMarks) {
        std::printf("this program was built without valgrind/callgrind.h: its steps are not marked\n");
        return 1;
    }
    int result = 0;
    for (const std::string& figure : figures) {
        const char* failed = nullptr;
        const double full = CountStepInstructions(self, figure, "step", failed);
        const double tenth = failed ? -1 : CountStepInstructions(self, figure + "_tenth", "step", failed);
        if (!failed && (full <= 0 || tenth <= 0))
            failed = "the run failed (run the program with --rounds=1 for its error)";
        if (failed) {
            std::printf("  %-13s FAILED: no instruction counts (%s): %s\n", figure.c_str(), program, failed);
            result = 1;
            continue;
        }
        const std::string label = figure + " 10x";
        PrintTarget(label.c_str(), {size, full / 1e6}, {"tenth", tenth / 1e6}, "M instr", 0, AtMost(12));
    }
    return result;
}

} // namespace bench
