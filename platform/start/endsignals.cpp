#include "endsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {
namespace {

// One descriptor that the signal handler writes and the event loop reads (a pipe would take two).
int wakeFd = -1;

// A signal handler may only do what is safe in one: it counts the signal on wakeFd.
void wake(int)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
}

} // namespace

void onEndSignals(std::function<void()> end)
{
    if (wakeFd >= 0)
        return;
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
        return;
    auto *notifier = new QSocketNotifier(wakeFd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, end = std::move(end)] {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto taken = ::read(wakeFd, &count, sizeof count);
        notifier->setEnabled(false); // once is enough; the program is on its way out
        end();
    });
    struct sigaction sa{};
    sa.sa_handler = wake;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal ignored when the program was started (SIGHUP under nohup, SIGINT for a program
        // started in the background by a shell without job control) stays ignored.
        struct sigaction before{};
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &sa, nullptr);
    }
}

} // namespace platform
