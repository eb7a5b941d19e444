// Start-up of the program against a bare Qt Widgets window of the same size:
// time from exec to the window mapped on the X display and the memory (PSS,
// the process and every process it started) once the window is up, for
//   bare     the bare window (bench_bare_window),
//   text     with TEXT_EXE given, the same size of window showing the
//            label's default text in the program's faces (bench_text_floor),
//   offline  the program with no probe host answering (connection refused),
//   online   the program with the sites answering on 127.0.0.1; the time the
//            strip is mapped too, apart from the main window's,
//   stalled  with STALLED_HOSTS given, the program whose probe host takes no
//            connection (a full-queue server),
// run in turn (bare, text, offline, online, stalled, bare, ...) so that the
// machine's load falls on all alike; then the median of each and the ratios
// to bare, the offline program's to the text window, and the online and
// stalled main windows' to the offline one.
//
//   bench_startup BARE_EXE PROGRAM_EXE ONLINE_HOSTS OFFLINE_HOSTS [RUNS [TEXT_EXE
//                 [STALLED_HOSTS]]]
//
// Run by run-startup-bench.sh: under Xvfb without a window manager, in a
// loopback-only network namespace and a mount namespace of its own, where
// this tool binds the mode's hosts file over /etc/hosts for each run.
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
    double secondMs = -1;
    Memory memory;
};

// Starts `exe`, waits for a top-level window titled `title` to be mapped (and
// one titled `second`, when given, within 20 s), lets the process settle for
// `settle`, measures it and ends it.
Run runOnce(xcb_connection_t* c, const char* exe, const std::string& title,
            std::chrono::milliseconds settle, const std::string& second) {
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
    auto waiting = [&] {
        if (run.mappedMs < 0)
            return Clock::now() < deadline;
        return !second.empty() && run.secondMs < 0 &&
               Clock::now() < start + std::chrono::seconds(20);
    };
    while (waiting()) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                const std::string name = windowName(c, map->window);
                if (name == title && run.mappedMs < 0)
                    run.mappedMs = ms;
                else if (!second.empty() && name == second && run.secondMs < 0)
                    run.secondMs = ms;
            }
            free(e);
        }
        if (waiting()) {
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
                     "[TEXT_EXE [STALLED_HOSTS]]]\n");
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
        std::string second = {}; // a second window to time (the strip), if any
        std::vector<double> ms = {}, secondMs = {}, pss = {}, processes = {};
        int failed = 0;
    };
    // The online program settles longer: its page loads in helper processes.
    const std::string mainTitle = "Morvane Ver1.0";
    std::vector<Mode> modes;
    modes.push_back({"bare", argv[1], "Bare window", argv[4], std::chrono::milliseconds(1500)});
    if (argc > 6 && *argv[6])
        modes.push_back({"text", argv[6], "Text floor", argv[4], std::chrono::milliseconds(1500)});
    modes.push_back({"offline", argv[2], mainTitle, argv[4], std::chrono::milliseconds(1500)});
    modes.push_back(
        {"online", argv[2], mainTitle, argv[3], std::chrono::milliseconds(4000), "Form2"});
    if (argc > 7)
        modes.push_back({"stalled", argv[2], mainTitle, argv[7], std::chrono::milliseconds(1500)});
    for (int i = 0; i < runs; ++i) {
        for (Mode& m : modes) {
            if (!bindHosts(m.hosts))
                return 1;
            const Run r = runOnce(c, m.exe, m.title, m.settle, m.second);
            std::printf("run %d %-7s mapped_ms=%.1f", i + 1, m.name, r.mappedMs);
            if (!m.second.empty())
                std::printf(" strip_mapped_ms=%.1f", r.secondMs);
            std::printf(" pss_mib=%.1f processes=%d\n", r.memory.pssMiB, r.memory.processes);
            std::fflush(stdout);
            if (r.mappedMs < 0 || (!m.second.empty() && r.secondMs < 0)) {
                ++m.failed;
                continue;
            }
            m.ms.push_back(r.mappedMs);
            if (!m.second.empty())
                m.secondMs.push_back(r.secondMs);
            m.pss.push_back(r.memory.pssMiB);
            m.processes.push_back(r.memory.processes);
        }
    }
    umount2("/etc/hosts", MNT_DETACH);

    auto find = [&](const char* name) -> const Mode* {
        for (const Mode& m : modes)
            if (std::strcmp(m.name, name) == 0)
                return &m;
        return nullptr;
    };
    const double bareMs = median(modes[0].ms), barePss = median(modes[0].pss);
    std::printf("\nmedians over %d runs each (exec -> window mapped; PSS of the process tree)\n",
                runs);
    for (const Mode& m : modes) {
        const double ms = median(m.ms), pss = median(m.pss);
        std::printf("%-7s time %7.1f ms  pss %6.1f MiB  processes %.0f  time x%.2f  pss x%.2f%s\n",
                    m.name, ms, pss, median(m.processes), ms / bareMs, pss / barePss,
                    m.failed ? "  (some runs showed no window)" : "");
    }
    const Mode* offline = find("offline");
    if (const Mode* online = find("online"))
        std::printf("online: main window mapped %.1f ms, strip mapped %.1f ms\n",
                    median(online->ms), median(online->secondMs));
    if (const Mode* text = find("text"))
        std::printf("offline against the text window: time x%.2f  pss x%.2f\n",
                    median(offline->ms) / median(text->ms),
                    median(offline->pss) / median(text->pss));
    for (const char* name : {"online", "stalled"})
        if (const Mode* m = find(name))
            std::printf("%s main window against offline: time x%.2f\n", name,
                        median(m->ms) / median(offline->ms));
    int status = 0;
    for (const Mode& m : modes)
        if (m.failed)
            status = 1;
    return status;
}
