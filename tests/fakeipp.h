#pragma once
// A print server of the suite's own on the loopback interface that speaks enough IPP for a print
// (CUPS-Get-Default, Get-Printer-Attributes, Create-Job, Send-Document, Cancel-Job), each
// connection on a thread of its own, and misbehaves in the ways Options ask. It records the
// operations it was asked for. Every wait in it is bounded.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fake {

// Binds `fd` to a free loopback port of this run and listens there: the ports of the run's X
// displays (FIB_TEST_DISPLAYS=FIRST-LAST, 100-199 when unset: see tests/e2e/testrange.py), which
// its X servers leave alone. The port, or 0 where none is free.
inline quint16 listenOnRunPort(int fd, int backlog)
{
    const QStringList range =
        qEnvironmentVariable("FIB_TEST_DISPLAYS", QStringLiteral("100-199")).split(QLatin1Char('-'));
    const int first = range.value(0).toInt(), last = range.size() == 2 ? range[1].toInt() : -1;
    for (int n = first; n <= last && 6000 + n < 65536; ++n) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(6000 + n));
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            return ::listen(fd, backlog) == 0 ? quint16(6000 + n) : 0;
    }
    return 0;
}

// An answer of nestedCollections makes the print helper die in libcups. Under the sanitizers the
// report of that death goes into `dir`, not among the run's reports, which hold only faults: the
// options to set for that, empty where no sanitizer runs. Both sanitizers' options name the log,
// and the last read wins.
inline QList<QPair<QByteArray, QByteArray>> sanitizerLogsForADeath(const QByteArray &dir)
{
    QList<QPair<QByteArray, QByteArray>> set;
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (!qEnvironmentVariableIsEmpty(name))
            set << qMakePair(QByteArray(name), qgetenv(name) + ":log_path=" + dir + "/helper-death");
    return set;
}

constexpr quint16 kGetDefault = 0x4001, kGetPrinterAttributes = 0x000b, kCreateJob = 0x0005, kSendDocument = 0x0006,
                  kCancelJob = 0x0008;

struct Options {
    bool closeAfterAnswer = false;  // "Connection: close" on every answer, and the connection closed
    bool jobWithoutId = false;      // Create-Job answered successful-ok without a job-id
    int httpStatus = 200;           // the HTTP status of every answer
    QByteArray location{};          // a Location header, for a redirect
    int nestedCollections = 0;      // media-col-default this many collections deep
    QByteArray refusal{};           // Create-Job refused with this status-message
    bool holdsTheDocument = false;  // Send-Document read but never answered
    bool neverAnswers = false;      // every request read, none answered
};

class Server {
public:
    explicit Server(Options o) : o_(std::move(o))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        port_ = listener_ < 0 ? 0 : listenOnRunPort(listener_, 16);
        if (!port_)
            return;
        acceptor_ = std::thread([this] { accept(); });
    }
    ~Server()
    {
        stop_ = true;
        if (acceptor_.joinable())
            acceptor_.join();
        for (std::thread &t : connections_)
            t.join();
        if (listener_ >= 0)
            ::close(listener_);
    }
    bool listening() const { return port_ != 0; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    QList<quint16> operations() const
    {
        const std::lock_guard g(lock_);
        return operations_;
    }
    int connections() const { return accepted_; }
    // Connections not yet closed on this side (each closes once the client has closed its own).
    int open() const { return open_; }
    QByteArray document() const
    {
        const std::lock_guard g(lock_);
        return document_;
    }

private:
    static constexpr int kConnectionMs = 15000;

    void accept()
    {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            ++accepted_;
            ++open_;
            connections_.emplace_back([this, c] {
                serve(c);
                ::close(c);
                --open_;
            });
        }
    }

    // Up to `n` more bytes of the connection into `in`; false once it is closed or the time is up.
    bool more(int c, QByteArray &in, const QElapsedTimer &clock)
    {
        char buf[65536];
        while (!stop_ && clock.elapsed() < kConnectionMs) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            in.append(buf, n);
            return true;
        }
        return false;
    }

    void put(int c, const QByteArray &bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::send(c, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += n;
        }
    }

    void serve(int c)
    {
        QElapsedTimer clock;
        clock.start();
        QByteArray in;
        if (o_.neverAnswers) { // whatever comes, an IPP request or a TLS upgrade's OPTIONS
            while (more(c, in, clock)) {
            }
            return;
        }
        for (;;) {
            qsizetype headerEnd;
            while ((headerEnd = in.indexOf("\r\n\r\n")) < 0)
                if (!more(c, in, clock))
                    return;
            const QByteArray header = in.left(headerEnd).toLower();
            const qsizetype at = header.indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : header.mid(at + 15, header.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            while (in.size() < headerEnd + 4 + length)
                if (!more(c, in, clock))
                    return;
            const QByteArray body = in.mid(headerEnd + 4, length);
            in.remove(0, headerEnd + 4 + length);
            if (body.size() < 8)
                return;
            const quint16 op = quint16(uchar(body[2]) << 8 | uchar(body[3]));
            {
                const std::lock_guard g(lock_);
                operations_ << op;
                if (op == kSendDocument)
                    document_ = body.mid(body.indexOf("%PDF-"));
            }
            if (o_.holdsTheDocument && op == kSendDocument) {
                while (more(c, in, clock)) {
                }
                return;
            }
            put(c, answer(op, body.mid(4, 4)));
            if (o_.closeAfterAnswer)
                return;
        }
    }

    static QByteArray attr(char tag, const QByteArray &name, const QByteArray &value)
    {
        QByteArray a(1, tag);
        a += char(name.size() >> 8);
        a += char(name.size() & 0xff);
        a += name;
        a += char(value.size() >> 8);
        a += char(value.size() & 0xff);
        return a + value;
    }
    static QByteArray integer(int v)
    {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = char(v >> (24 - 8 * i));
        return b;
    }

    QByteArray answer(quint16 op, const QByteArray &requestId) const
    {
        const bool refused = op == kCreateJob && !o_.refusal.isEmpty();
        QByteArray ipp("\x02\x00", 2);
        ipp += refused ? QByteArray("\x04\x00", 2) : QByteArray("\x00\x00", 2);
        ipp += requestId;
        ipp += '\x01';
        ipp += attr('\x47', "attributes-charset", "utf-8") + attr('\x48', "attributes-natural-language", "en");
        if (refused)
            ipp += attr('\x41', "status-message", o_.refusal);
        if (op == kGetDefault || op == kGetPrinterAttributes) {
            ipp += '\x04';
            ipp += attr('\x42', "printer-name", "Fake") + attr('\x44', "media-default", "iso_a4_210x297mm");
            if (o_.nestedCollections > 0) {
                ipp += attr('\x34', "media-col-default", "");
                for (int i = 1; i < o_.nestedCollections; ++i)
                    ipp += attr('\x4a', "", "c") + attr('\x34', "", "");
                for (int i = 0; i < o_.nestedCollections; ++i)
                    ipp += attr('\x37', "", "");
            }
        }
        if (op == kCreateJob && !refused && !o_.jobWithoutId)
            ipp += '\x02' + attr('\x21', "job-id", integer(7));
        ipp += '\x03';
        QByteArray http =
            "HTTP/1.1 " + QByteArray::number(o_.httpStatus) + " Fake\r\nContent-Type: application/ipp\r\n";
        if (!o_.location.isEmpty())
            http += "Location: " + o_.location + "\r\n";
        if (o_.closeAfterAnswer)
            http += "Connection: close\r\n";
        const bool withBody = o_.httpStatus == 200;
        http += "Content-Length: " + QByteArray::number(withBody ? ipp.size() : 0) + "\r\n\r\n";
        return withBody ? http + ipp : http;
    }

    const Options o_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0}, open_{0};
    mutable std::mutex lock_;
    QList<quint16> operations_;
    QByteArray document_;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

} // namespace fake
