// Start-up of the program against a bare Qt Widgets window of the same size:
// time from exec to the window mapped on the X display and the memory (PSS,
// the process and every process it started) once the window is up, for
//   bare     the bare window (bench_bare_window),
//   text     with TEXT_EXE given, the same size of window showing the
//            label's default text in the program's faces (bench_text_floor),
//   offline  the program with no probe host answering,
//   online   the program with the sites answering on 127.0.0.1,
// run in turn (bare, text, offline, online, bare, ...) so that the machine's
// load falls on all alike; then the median of each and the ratios to bare,
// and the offline program's to the text window.
//
//   bench_startup BARE_EXE PROGRAM_EXE ONLINE_HOSTS OFFLINE_HOSTS [RUNS [TEXT_EXE]]
//
// Run by run-startup-bench.sh: under Xvfb without a window manager, in a
// loopback-only network namespace and a mount namespace of its own, where
// this tool binds ONLINE_HOSTS or OFFLINE_HOSTS over /etc/hosts for each run.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

long fieldKiB(const std::string& text, const std::string& key) {
    const auto at = text.find(key);
    return at == std::string::npos ? 0 : std::atol(text.c_str() + at + key.size());
}

// The process `root` and its descendants.
std::vector<pid_t> processTree(pid_t root) {
    std::map<pid_t, pid_t> parent;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) {
            const pid_t pid = std::atoi(e->d_name);
            if (pid > 0)
                parent[pid] = pid_t(
                    fieldKiB(readFile("/proc/" + std::string(e->d_name) + "/status"), "PPid:"));
        }
        closedir(proc);
    }
    std::vector<pid_t> tree;
    for (const auto& [pid, ppid] : parent) {
        pid_t p = pid;
        while (p > 1 && p != root)
            p = parent.count(p) ? parent[p] : 0;
        if (p == root)
            tree.push_back(pid);
    }
    return tree;
}

struct Memory {
    double pssMiB = 0;
    int processes = 0;
};

Memory measure(pid_t root) {
    Memory m;
    for (pid_t pid : processTree(root)) {
        m.pssMiB +=
            fieldKiB(readFile("/proc/" + std::to_string(pid) + "/smaps_rollup"), "Pss:") / 1024.0;
        ++m.processes;
    }
    return m;
}

std::string windowName(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string name;
    if (r) {
        name.assign(static_cast<const char*>(xcb_get_property_value(r)),
                    size_t(xcb_get_property_value_length(r)));
        free(r);
    }
    return name;
}

struct Run {
    double mappedMs = -1;
    Memory memory;
};

// Starts `exe`, waits for a top-level window titled `title` to be mapped,
// lets the process settle for `settle`, measures it and ends it.
Run runOnce(xcb_connection_t* c, const char* exe, const std::string& title,
            std::chrono::milliseconds settle) {
    Run run;
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        // The programs' own messages would only garble the figures.
        if (const int null = open("/dev/null", O_WRONLY); null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execl(exe, exe, static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(child, child);
    const Clock::time_point deadline = start + std::chrono::seconds(30);
    const int fd = xcb_get_file_descriptor(c);
    while (run.mappedMs < 0 && Clock::now() < deadline) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && run.mappedMs < 0) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
                if (windowName(c, map->window) == title)
                    run.mappedMs =
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
            free(e);
        }
        if (run.mappedMs < 0) {
            fd_set in;
            FD_ZERO(&in);
            FD_SET(fd, &in);
            timeval tick{0, 2000};
            select(fd + 1, &in, nullptr, nullptr, &tick);
        }
    }
    if (run.mappedMs >= 0) {
        std::this_thread::sleep_for(settle);
        run.memory = measure(child);
    }
    kill(-child, SIGKILL);
    for (pid_t pid : processTree(child))
        kill(pid, SIGKILL);
    waitpid(child, nullptr, 0);
    return run;
}

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool bindHosts(const char* file) {
    umount2("/etc/hosts", MNT_DETACH); // the previous run's, if any
    if (mount(file, "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
        std::perror("bench_startup: bind /etc/hosts");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: bench_startup BARE_EXE PROGRAM_EXE ONLINE_HOSTS OFFLINE_HOSTS [RUNS "
                     "[TEXT_EXE]]\n");
        return 2;
    }
    const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 7;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bench_startup: no X display\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    struct Mode {
        const char* name;
        const char* exe;
        std::string title;
        const char* hosts;
        std::chrono::milliseconds settle;
        std::vector<double> ms, pss, processes;
        int failed = 0;
    };
    // The online program settles longer: its page loads in helper processes.
    std::vector<Mode> modes{
        {"bare", argv[1], "Bare window", argv[4], std::chrono::milliseconds(1500), {}, {}, {}},
        {"offline",
         argv[2],
         "Morvane Ver1.0",
         argv[4],
         std::chrono::milliseconds(1500),
         {},
         {},
         {}},
        {"online", argv[2], "Morvane Ver1.0", argv[3], std::chrono::milliseconds(4000), {}, {}, {}},
    };
    if (argc > 6)
        modes.insert(modes.begin() + 1, Mode{"text",
                                             argv[6],
                                             "Text floor",
                                             argv[4],
                                             std::chrono::milliseconds(1500),
                                             {},
                                             {},
                                             {}});
    for (int i = 0; i < runs; ++i) {
        for (Mode& m : modes) {
            if (!bindHosts(m.hosts))
                return 1;
            const Run r = runOnce(c, m.exe, m.title, m.settle);
            std::printf("run %d %-7s mapped_ms=%.1f pss_mib=%.1f processes=%d\n", i + 1, m.name,
                        r.mappedMs, r.memory.pssMiB, r.memory.processes);
            std::fflush(stdout);
            if (r.mappedMs < 0) {
                ++m.failed;
                continue;
            }
            m.ms.push_back(r.mappedMs);
            m.pss.push_back(r.memory.pssMiB);
            m.processes.push_back(r.memory.processes);
        }
    }
    umount2("/etc/hosts", MNT_DETACH);

    const double bareMs = median(modes[0].ms), barePss = median(modes[0].pss);
    std::printf("\nmedians over %d runs each (exec -> window mapped; PSS of the process tree)\n",
                runs);
    for (const Mode& m : modes) {
        const double ms = median(m.ms), pss = median(m.pss);
        std::printf("%-7s time %7.1f ms  pss %6.1f MiB  processes %.0f  time x%.2f  pss x%.2f%s\n",
                    m.name, ms, pss, median(m.processes), ms / bareMs, pss / barePss,
                    m.failed ? "  (some runs showed no window)" : "");
    }
    if (modes.size() > 3) {
        const double textMs = median(modes[1].ms), textPss = median(modes[1].pss);
        std::printf("offline against the text window: time x%.2f  pss x%.2f\n",
                    median(modes[2].ms) / textMs, median(modes[2].pss) / textPss);
    }
    int status = 0;
    for (const Mode& m : modes)
        if (m.failed)
            status = 1;
    return status;
}
