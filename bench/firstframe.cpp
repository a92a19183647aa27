// Starts a program and watches it from outside, through the X server, as a screenshot tool
// would: when its first top-level window is created and mapped, and when that window's pixels,
// read back from the server, are the picture it settles on. Also when the program writes a
// marker line on stderr (its own "first frame" trace), and its peak resident set. It links no Qt,
// so that the watching costs the watched program as little as it can.
//
//   bench_firstframe --save FILE [--marker TEXT] [--windows N] -- PROGRAM [ARGS...]
//       waits until the windows' pixels have stood still for a while and writes them to FILE
//   bench_firstframe --reference FILE [--marker TEXT] [--windows N] -- PROGRAM [ARGS...]
//       times the start against the pictures in FILE
//
// --windows N watches the program's first N mapped top-level windows (a picture and its balloon
// may be two windows); the first frame is there when all of them show their pictures.
// --log FILE keeps what the program wrote on stderr, to set its own timestamped traces beside
// these figures: exec_clock_ms is the exec on CLOCK_MONOTONIC, in milliseconds.
// Prints one line "figures: {json}" with milliseconds from just before the exec: created_ms and
// mapped_ms (of the first window), viewable_ms and pixels_ms (of the last), marker_ms (-1 if
// none), and maxrss_kib; and the program as its first frame found it (with --reference): its
// threads, open files, resident and private dirty KiB (-1 where /proc did not say).
//
// "The picture it settles on" leaves room for what a window manager changes after the first
// frame without the program drawing anything new: the keyboard focus arrives when the window is
// activated, and a focus frame is a few dozen pixels. A frame counts once at most kMaxDiffering of
// its pixels differ from the settled picture; an unpainted window differs almost everywhere.
#include <xcb/xcb.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kMaxDiffering = 0.01;    // of the window's pixels
constexpr double kWatchdogMs = 20000;
constexpr double kSettleMs = 400;          // --save: unchanged for this long
constexpr double kSettleAfterMarkerMs = 300;

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

[[noreturn]] void die(const std::string &why)
{
    std::fprintf(stderr, "bench_firstframe: %s\n", why.c_str());
    std::exit(1);
}

struct Picture {
    uint16_t width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, row by row

    bool operator==(const Picture &o) const { return width == o.width && height == o.height && pixels == o.pixels; }
};

struct Watcher {
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = 0;
    pid_t child = -1;
    size_t wanted = 1;
    std::map<xcb_window_t, double> created; // candidates: children of the root, by creation time
    std::vector<xcb_window_t> windows;      // the program's first mapped top-level windows
    double createdMs = -1, mappedMs = -1;   // of the first of them

    xcb_atom_t atom(const char *name)
    {
        auto *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }

    bool ownedByChild(xcb_window_t w)
    {
        auto *r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        bool mine = r && r->format == 32 && xcb_get_property_value_length(r) == 4 &&
                    *static_cast<uint32_t *>(xcb_get_property_value(r)) == uint32_t(child);
        std::free(r);
        return mine;
    }

    bool mapped(xcb_window_t w)
    {
        auto *r = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool m = r && r->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(r);
        return m;
    }

    bool complete() const { return windows.size() == wanted; }

    // A window's pixels as the server holds them; empty while it is not viewable.
    Picture grab(xcb_window_t window)
    {
        Picture p;
        auto *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        if (!g)
            return p;
        const uint16_t w = g->width, h = g->height;
        std::free(g);
        auto *r = xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, w, h, ~0u), nullptr);
        if (!r)
            return p;
        const int bytes = xcb_get_image_data_length(r);
        if (r->depth >= 24 && bytes >= int(w) * h * 4) {
            p.width = w;
            p.height = h;
            p.pixels.resize(size_t(w) * h);
            const uint8_t *d = xcb_get_image_data(r);
            const size_t stride = size_t(bytes) / h;
            for (size_t y = 0; y < h; ++y) {
                const auto *row = reinterpret_cast<const uint32_t *>(d + y * stride);
                for (size_t x = 0; x < w; ++x)
                    p.pixels[y * w + x] = row[x] & 0xFFFFFFu;
            }
        }
        std::free(r);
        return p;
    }

    void take(xcb_window_t w, double createdAt, double mappedAt)
    {
        if (windows.empty()) {
            createdMs = createdAt;
            mappedMs = mappedAt;
        }
        windows.push_back(w);
    }

    // Takes in what the server reported; notes the program's windows as they are mapped.
    void handle(xcb_generic_event_t *e, double t)
    {
        if (complete())
            return;
        switch (e->response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            auto *ev = reinterpret_cast<xcb_create_notify_event_t *>(e);
            if (ev->parent != root)
                break;
            created[ev->window] = t;
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, ev->window, XCB_CW_EVENT_MASK, &mask);
            // It may have been mapped before the server took the mask (no window manager).
            if (mapped(ev->window) && ownedByChild(ev->window))
                take(ev->window, t, nowMs());
            break;
        }
        case XCB_MAP_NOTIFY: {
            auto *ev = reinterpret_cast<xcb_map_notify_event_t *>(e);
            if (ev->event != ev->window || !created.count(ev->window))
                break;
            for (xcb_window_t w : windows)
                if (w == ev->window)
                    return;
            if (ownedByChild(ev->window))
                take(ev->window, created[ev->window], t);
            break;
        }
        default:
            break;
        }
    }
};

size_t differing(const Picture &a, const Picture &b)
{
    if (a.width != b.width || a.height != b.height)
        return size_t(-1);
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        n += a.pixels[i] != b.pixels[i];
    return n;
}

bool load(const char *path, std::vector<Picture> &all)
{
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    Picture p;
    while (std::fread(&p.width, 2, 1, f) == 1 && std::fread(&p.height, 2, 1, f) == 1) {
        p.pixels.resize(size_t(p.width) * p.height);
        if (std::fread(p.pixels.data(), 4, p.pixels.size(), f) != p.pixels.size())
            break;
        all.push_back(p);
    }
    std::fclose(f);
    return !all.empty();
}

void save(const char *path, const std::vector<Picture> &all)
{
    FILE *f = std::fopen(path, "wb");
    if (!f)
        die(std::string("cannot write ") + path);
    for (const Picture &p : all)
        if (std::fwrite(&p.width, 2, 1, f) != 1 || std::fwrite(&p.height, 2, 1, f) != 1 ||
            std::fwrite(p.pixels.data(), 4, p.pixels.size(), f) != p.pixels.size())
            die(std::string("cannot write ") + path);
    std::fclose(f);
}

// What a process holds, read from /proc.
struct Holdings {
    long threads = -1, files = -1, rssKib = -1, privateDirtyKib = -1;
};

long fieldOf(const std::string &path, const char *name)
{
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, name, n) == 0) {
            value = std::atol(line + n);
            break;
        }
    std::fclose(f);
    return value;
}

Holdings holdingsOf(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    Holdings h;
    h.threads = fieldOf(proc + "/status", "Threads:");
    h.rssKib = fieldOf(proc + "/status", "VmRSS:");
    h.privateDirtyKib = fieldOf(proc + "/smaps_rollup", "Private_Dirty:");
    if (DIR *d = opendir((proc + "/fd").c_str())) {
        h.files = 0;
        while (const dirent *e = readdir(d))
            h.files += e->d_name[0] != '.';
        closedir(d);
    }
    return h;
}

} // namespace

int main(int argc, char **argv)
{
    const char *savePath = nullptr, *refPath = nullptr, *logPath = nullptr;
    std::string marker;
    Watcher x;
    int at = 1;
    for (; at < argc; ++at) {
        const std::string a = argv[at];
        if (a == "--") {
            ++at;
            break;
        }
        if (at + 1 >= argc)
            die("missing value after " + a);
        if (a == "--save")
            savePath = argv[++at];
        else if (a == "--reference")
            refPath = argv[++at];
        else if (a == "--log")
            logPath = argv[++at];
        else if (a == "--marker")
            marker = argv[++at];
        else if (a == "--windows")
            x.wanted = size_t(std::max(1, std::atoi(argv[++at])));
        else
            die("unknown argument " + a);
    }
    if (at >= argc || (!savePath == !refPath))
        die("usage: bench_firstframe (--save FILE | --reference FILE) [--marker TEXT] [--windows N] -- PROGRAM "
            "[ARGS...]");
    std::vector<Picture> reference;
    if (refPath && (!load(refPath, reference) || reference.size() != x.wanted))
        die(std::string("cannot read ") + std::to_string(x.wanted) + " pictures from " + refPath);

    x.c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x.c))
        die("cannot open the display");
    x.root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    x.pidAtom = x.atom("_NET_WM_PID");
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.c, x.root, XCB_CW_EVENT_MASK, &rootMask);
    std::free(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr)); // the mask is in place

    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0)
        die("pipe");
    const double begin = nowMs();
    x.child = fork();
    if (x.child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setsid();
        dup2(err[1], 2);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        execvp(argv[at], argv + at);
        _exit(127);
    }
    close(err[1]);
    fcntl(err[0], F_SETFL, O_NONBLOCK);

    double viewableMs = -1, pixelsMs = -1, markerMs = -1;
    Holdings atFirstFrame;
    std::string said;
    std::vector<Picture> last;
    double lastChange = 0;
    bool stderrOpen = true;
    const int xfd = xcb_get_file_descriptor(x.c);
    while (true) {
        if (nowMs() - begin > kWatchdogMs)
            die("no settled first frame within 20 s; the program said: " + said);
        // Pixels are read without pause once every window is there; till then, wait for events.
        pollfd fds[2] = {{xfd, POLLIN, 0}, {stderrOpen ? err[0] : -1, POLLIN, 0}};
        poll(fds, 2, x.complete() ? 0 : 50);
        while (xcb_generic_event_t *e = xcb_poll_for_event(x.c)) {
            x.handle(e, nowMs());
            std::free(e);
        }
        if (xcb_connection_has_error(x.c))
            die("lost the display");
        char buf[4096];
        ssize_t n = -1;
        while (stderrOpen && (n = read(err[0], buf, sizeof buf)) > 0) {
            said.append(buf, size_t(n));
            if (markerMs < 0 && !marker.empty()) {
                const size_t m = said.find(marker);
                if (m != std::string::npos && said.find('\n', m) != std::string::npos)
                    markerMs = nowMs() - begin;
            }
        }
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            stderrOpen = false;
        int status;
        if (waitpid(x.child, &status, WNOHANG) == x.child)
            die("the program ended before its windows settled; it said: " + said);
        if (!x.complete())
            continue;

        std::vector<Picture> now;
        for (xcb_window_t w : x.windows) {
            now.push_back(x.grab(w));
            if (now.back().pixels.empty())
                break;
        }
        const double got = nowMs() - begin;
        if (now.back().pixels.empty())
            continue;
        if (viewableMs < 0)
            viewableMs = got;
        if (refPath) {
            bool all = true;
            for (size_t i = 0; i < now.size(); ++i)
                all = all &&
                      differing(now[i], reference[i]) <= size_t(kMaxDiffering * double(reference[i].pixels.size()));
            if (all && pixelsMs < 0) {
                pixelsMs = got;
                atFirstFrame = holdingsOf(x.child);
            }
            if (pixelsMs >= 0 && (marker.empty() || markerMs >= 0))
                break;
            continue;
        }
        if (now != last) {
            last = std::move(now);
            lastChange = got;
        }
        const bool markerDone = marker.empty() || (markerMs >= 0 && got - markerMs > kSettleAfterMarkerMs);
        if (markerDone && got - lastChange > kSettleMs) {
            save(savePath, last);
            break;
        }
        usleep(5000);
    }

    kill(x.child, SIGTERM);
    int status;
    rusage usage{};
    while (wait4(x.child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (logPath) {
        FILE *f = std::fopen(logPath, "w");
        if (!f || std::fwrite(said.data(), 1, said.size(), f) != said.size())
            die(std::string("cannot write ") + logPath);
        std::fclose(f);
    }
    std::printf("figures: {\"exec_clock_ms\": %.3f, \"created_ms\": %.3f, \"mapped_ms\": %.3f, \"viewable_ms\": %.3f, "
                "\"pixels_ms\": %.3f, "
                "\"marker_ms\": %.3f, \"maxrss_kib\": %ld, \"threads\": %ld, \"files\": %ld, \"rss_kib\": %ld, "
                "\"private_dirty_kib\": %ld}\n",
                begin, x.createdMs - begin, x.mappedMs - begin, viewableMs, pixelsMs, markerMs, usage.ru_maxrss,
                atFirstFrame.threads, atFirstFrame.files, atFirstFrame.rssKib, atFirstFrame.privateDirtyKib);
    return 0;
}
