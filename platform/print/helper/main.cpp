// The print helper: prints one page through the print system for the program, in a process of
// its own, so that nothing libcups, a print server or a settings file does can crash or hold
// the program's windows. The program starts it as
//
//   fibwright-print --protocol 1 --deadline-ms MS --title TITLE
//
// writes the page's PDF to its standard input once asked for it, and reads what it reports, one
// line at a time, on its standard output (the program's printing.cpp parses it):
//
//   fibwright-print 1           the protocol, first
//   server NAME                 the print server's name, once its settings are read
//   stage connecting|answer|page
//   paper name WORD | paper size WIDTH HEIGHT   (hundredths of a millimetre), then
//   want page                   the PDF is wanted on standard input, to its end
//   done JOB DESTINATION | failed SENTENCE | late    the end, last
//
// Nothing of it goes on beyond MS milliseconds from its start.
#include "printjob.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <string_view>
#include <unistd.h>

namespace {

using printhelper::Clock;

constexpr int kProtocol = 1;
constexpr std::size_t kTitleLimit = 255;
// The page of a note is some hundreds of KiB; anything beyond this is no page of the program's.
constexpr std::size_t kPageLimit = std::size_t{64} * 1024 * 1024;

void say(std::string line)
{
    line += '\n';
    for (std::size_t at = 0; at < line.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, line.data() + at, line.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ::_exit(3); // the program is gone: nobody is left to print for
        at += std::size_t(n);
    }
}

// What the print has reached, said on standard output as it happens.
class Lines : public printhelper::Reporter {
public:
    void server(const std::string &name) override { say("server " + name); }
    void stage(printhelper::Stage s) override
    {
        say(s == printhelper::Stage::Connecting ? "stage connecting"
            : s == printhelper::Stage::Answer   ? "stage answer"
                                                : "stage page");
    }
    std::optional<std::string> page(const std::vector<printhelper::PaperChoice> &papers,
                                    Clock::time_point deadline) override
    {
        for (const auto &p : papers)
            if (!p.name.empty() && p.name.size() <= 64 &&
                p.name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-") ==
                    std::string::npos)
                say("paper name " + p.name);
            else if (p.width > 0 && p.height > 0)
                say("paper size " + std::to_string(p.width) + " " + std::to_string(p.height));
        say("want page");
        std::string pdf;
        char buffer[65536];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (::poll(&p, 1, int(std::min<long long>(left, 1000))) <= 0)
                continue;
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                return pdf.empty() ? std::nullopt : std::optional(pdf);
            if (pdf.size() + std::size_t(n) > kPageLimit)
                return std::nullopt;
            pdf.append(buffer, std::size_t(n));
        }
    }
};

[[noreturn]] void usage(const char *why)
{
    const std::string line = std::string("fibwright-print: ") + why +
                             "\nusage: fibwright-print --protocol 1 --deadline-ms MS --title TITLE\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    ::signal(SIGPIPE, SIG_IGN);
    int protocol = 0, deadlineMs = -1;
    std::string title;
    bool haveTitle = false;
    for (int i = 1; i < argc; i += 2) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc)
            usage("an argument without its value");
        const std::string_view value = argv[i + 1];
        const auto number = [&](int &out) {
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
            if (ec != std::errc() || end != value.data() + value.size() || out < 0)
                usage("a number that is none");
        };
        if (arg == "--protocol")
            number(protocol);
        else if (arg == "--deadline-ms")
            number(deadlineMs);
        else if (arg == "--title" && value.size() <= kTitleLimit) {
            title = value;
            haveTitle = true;
        } else
            usage("an argument it does not know");
    }
    if (protocol != kProtocol)
        usage("a protocol it does not speak");
    if (deadlineMs < 0 || !haveTitle)
        usage("no deadline or no title");

    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    say("fibwright-print " + std::to_string(kProtocol));
    Lines lines;
    const printhelper::Outcome o = printhelper::print({.title = title, .deadline = deadline}, lines);
    switch (o.end) {
    case printhelper::Outcome::End::Done:
        say("done " + std::to_string(o.jobId) + " " + printhelper::shownWords(o.destination));
        break;
    case printhelper::Outcome::End::Failed:
        say("failed " + o.problem);
        break;
    case printhelper::Outcome::End::Late:
        say("late");
        break;
    }
    return 0;
}
