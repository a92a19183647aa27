#include "printjob.h"

#include "answer.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace printhelper {
namespace {

// How long libcups waits on a quiet connection before asking whether to go on.
constexpr double kWaitSliceSeconds = 0.1;
// The document goes to the server in pieces, so that the deadline is looked at between them.
constexpr std::size_t kDocumentPiece = std::size_t{64} * 1024;
// The longest queue address libcups is given room for; a longer one is refused, never cut.
constexpr std::size_t kUriRoom = 1024;

using std::string;

// The print server's own words, without a closing full stop (our sentences add their own).
string serverWords(const string &words)
{
    string w = shownWords(words);
    while (!w.empty() && (w.back() == '.' || w.back() == ' '))
        w.pop_back();
    return w;
}

// The user's name for the print server: the socket's path, or the host with its port.
string serverName()
{
    const string host = cupsServer();
    if (!host.empty() && host.front() == '/')
        return shownWords(host);
    const bool ipv6 = host.find(':') != string::npos;
    return shownWords((ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(ippPort()));
}

// At most `limit` bytes of the regular file at `path`; empty for anything else (a folder, a FIFO,
// a device), without ever waiting for a writer. As paper.cpp's readSmallFile, without Qt.
string readSmallFile(const string &path, std::size_t limit = std::size_t{64} * 1024)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    string text;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(limit);
        std::size_t got = 0;
        while (got < limit) {
            const ssize_t n = ::read(fd, text.data() + got, limit - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        text.resize(got);
    }
    ::close(fd);
    return text;
}

std::vector<string> words(const string &line)
{
    std::vector<string> w;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == string::npos)
            break;
        const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        w.push_back(line.substr(start, end - start));
        at = end;
    }
    return w;
}

string lower(string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The destination and its options as the user chose them: LPDEST or PRINTER, else a "Default"
// line of an lpoptions file, and the options of that destination's line (the user's own file
// over the system's).
struct Chosen {
    string name; // the queue, without its instance
    string instance;
    string namedBy; // what named it, for a message
    int numOptions = 0;
    cups_option_t *options = nullptr;
    Chosen() = default;
    Chosen(const Chosen &) = delete;
    Chosen &operator=(const Chosen &) = delete;
    ~Chosen() { cupsFreeOptions(numOptions, options); }
};

std::vector<string> lpoptionsFiles()
{
    const char *root = std::getenv("CUPS_SERVERROOT");
    std::vector<string> files{string(root ? root : "/etc/cups") + "/lpoptions"};
    if (const char *home = std::getenv("HOME"); home && *home)
        files.push_back(string(home) + "/.cups/lpoptions");
    return files;
}

void splitInstance(const string &dest, Chosen &c)
{
    const std::size_t slash = dest.find('/');
    c.name = dest.substr(0, slash);
    c.instance = slash == string::npos ? string() : dest.substr(slash + 1);
}

void readLpoptions(Chosen &c, bool wantDefault)
{
    const std::vector<string> files = lpoptionsFiles();
    std::vector<std::vector<string>> lines;
    for (const string &file : files) {
        std::vector<string> l;
        const string text = readSmallFile(file);
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            l.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        lines.push_back(std::move(l));
    }
    if (wantDefault)
        for (std::size_t f = 0; f < files.size(); ++f)
            for (const string &line : lines[f])
                if (const auto w = words(line); w.size() >= 2 && lower(w[0]) == "default") {
                    splitInstance(w[1], c);
                    c.namedBy = files[f];
                }
    for (const auto &l : lines)
        for (const string &line : l) {
            const auto w = words(line);
            if (w.size() < 2 || (lower(w[0]) != "default" && lower(w[0]) != "dest"))
                continue;
            Chosen d;
            splitInstance(w[1], d);
            if (strcasecmp(d.name.c_str(), c.name.c_str()) != 0 || d.instance != c.instance)
                continue;
            const std::size_t opts = line.find(w[1]) + w[1].size();
            c.numOptions = cupsParseOptions(line.c_str() + opts, c.numOptions, &c.options);
        }
}

void chooseDestination(Chosen &c)
{
    bool fromVariable = true;
    const char *printer = std::getenv("PRINTER");
    if (const char *lpdest = std::getenv("LPDEST")) {
        c.namedBy = "LPDEST";
        splitInstance(lpdest, c);
    } else if (printer && *printer && string(printer) != "lp") {
        c.namedBy = "PRINTER";
        splitInstance(printer, c);
    } else {
        fromVariable = false;
    }
    readLpoptions(c, !fromVariable);
}

// The IPP address of the queue `name` on the server libcups connects to; empty where the name
// does not fit.
string printerUri(const string &name)
{
    char buffer[kUriRoom];
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, buffer, sizeof buffer, "ipp", nullptr, "localhost", ippPort(),
                         "/printers/%s", name.c_str()) != HTTP_URI_STATUS_OK)
        return {};
    return buffer;
}

enum class Failure { None, Late, Closed, Garbled, TooLong, Password, Redirected, Encryption, Http };

int goOnWaiting(http_t *, void *deadline) { return Clock::now() < *static_cast<const Clock::time_point *>(deadline); }

// One connection to the print server.
class Session {
public:
    Session(http_t *http, string server, Clock::time_point deadline)
        : http_(http), server_(std::move(server)), deadline_(deadline)
    {
        httpSetTimeout(http_, kWaitSliceSeconds, goOnWaiting, &deadline_);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    ~Session() { httpClose(http_); }

    // Sends `request` (deleted here), followed by `document` where there is one, and reads the
    // answer: at most kAnswerLimit bytes of it, and no byte after the deadline.
    Answer exchange(ipp_t *request, const string &document = {})
    {
        Answer a;
        failure_ = send(request, document);
        ippDelete(request);
        if (failure_ != Failure::None)
            return a;
        a = readAnswer([this](char *buffer, std::size_t length) -> ssize_t {
            return over() ? -1 : ssize_t(httpRead2(http_, buffer, length));
        });
        if (over())
            failure_ = Failure::Late;
        else if (a.read == Answer::Read::TooLong)
            failure_ = Failure::TooLong;
        else if (a.read != Answer::Read::Whole)
            failure_ = Failure::Garbled;
        else
            failure_ = finishBody();
        return a;
    }

    Failure failure() const { return failure_; }
    bool over() const { return Clock::now() >= deadline_; }
    // A new deadline, for what is still to be said after the first one passed.
    void reconnectUntil(Clock::time_point deadline)
    {
        deadline_ = deadline;
        reconnect_ = true;
    }

    // What went wrong with the last exchange, as a sentence.
    string problem() const
    {
        const string s = "The print server (" + server_ + ")";
        switch (failure_) {
        case Failure::None:
        case Failure::Late:
            break;
        case Failure::Closed:
            return s + " closed the connection without answering.";
        case Failure::Garbled:
            return s + " gave an answer that could not be understood.";
        case Failure::TooLong:
            return s + " kept sending far more than a print needs, and was cut off.";
        case Failure::Password:
            return s + " asks for a password, which this program cannot give.";
        case Failure::Redirected:
            return s + " sent the request on to another address (HTTP " + std::to_string(httpStatus_) + ")" +
                   (location_.empty() ? string() : ", " + location_) + ", which this program does not follow.";
        case Failure::Encryption:
            return s + " asks for an encrypted connection (HTTP 426). Set the print system's encryption to "
                       "\"Required\" for this server to print there.";
        case Failure::Http:
            return s + " answered with an error (HTTP " + std::to_string(httpStatus_) + ").";
        }
        return {};
    }

private:
    Failure send(ipp_t *request, const string &document)
    {
        if (over())
            return Failure::Late;
        // A server that said it would close after its answer gets a new connection, as any
        // HTTP client does.
        if (reconnect_ && httpReconnect2(http_, remainingMs(), nullptr) != 0)
            return lostConnection();
        reconnect_ = false;
        httpClearFields(http_);
        httpSetField(http_, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
        httpSetLength(http_, ippLength(request) + document.size());
        if (httpPost(http_, "/") != 0 || ippWrite(http_, request) != IPP_STATE_DATA)
            return lostConnection();
        for (std::size_t at = 0; at < document.size(); at += kDocumentPiece) {
            const std::size_t n = std::min(kDocumentPiece, document.size() - at);
            if (over() || httpWrite2(http_, document.data() + at, n) < ssize_t(n))
                return lostConnection();
        }
        http_status_t status = HTTP_STATUS_CONTINUE;
        while (status == HTTP_STATUS_CONTINUE && !over())
            status = httpUpdate(http_);
        if (over())
            return Failure::Late;
        if (status == HTTP_STATUS_ERROR)
            return httpError(http_) == EINVAL ? Failure::Garbled : lostConnection();
        const char *connection = httpGetField(http_, HTTP_FIELD_CONNECTION);
        reconnect_ = (connection && strcasecmp(connection, "close") == 0) || httpGetVersion(http_) < HTTP_VERSION_1_1;
        if (status == HTTP_STATUS_UNAUTHORIZED)
            return Failure::Password;
        if (status == HTTP_STATUS_UPGRADE_REQUIRED)
            return Failure::Encryption;
        if (status != HTTP_STATUS_OK) {
            httpStatus_ = int(status);
            if (status >= HTTP_STATUS_MULTIPLE_CHOICES && status < HTTP_STATUS_BAD_REQUEST) {
                const char *to = httpGetField(http_, HTTP_FIELD_LOCATION);
                location_ = to && *to ? shownWords(to, 120) : string();
                return Failure::Redirected;
            }
            return Failure::Http;
        }
        return Failure::None;
    }

    int remainingMs() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        return int(std::clamp<long long>(left, 1, 60000));
    }

    Failure lostConnection() const { return over() ? Failure::Late : Failure::Closed; }

    // Whatever follows the IPP message in the body, read off so that the connection can carry
    // the next request; a body that goes on without end is cut off.
    Failure finishBody()
    {
        char rest[4096];
        std::size_t left = kAnswerLimit;
        for (;;) {
            if (over())
                return Failure::Late;
            const ssize_t n = httpRead2(http_, rest, sizeof rest);
            if (n == 0)
                return Failure::None;
            if (n < 0)
                return lostConnection();
            if (std::size_t(n) > left)
                return Failure::TooLong;
            left -= std::size_t(n);
        }
    }

    http_t *http_;
    string server_;
    Clock::time_point deadline_;
    Failure failure_ = Failure::None;
    bool reconnect_ = false;
    int httpStatus_ = 0;
    string location_;
};

ipp_t *request(ipp_op_t op, const string &printerUri)
{
    ipp_t *r = ippNewRequest(op);
    if (!printerUri.empty())
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return r;
}

string answerWords(const Answer &a) { return serverWords(a.message.empty() ? ippErrorString(a.status) : a.message); }

Outcome failed(string problem)
{
    Outcome o;
    o.problem = std::move(problem);
    return o;
}

Outcome late()
{
    Outcome o;
    o.end = Outcome::End::Late;
    return o;
}

Outcome fromSession(const Session &s) { return s.failure() == Failure::Late ? late() : failed(s.problem()); }

} // namespace

std::string shownWords(const std::string &words, std::size_t most)
{
    string out;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < words.size() && shown <= most;) {
        const auto c = static_cast<unsigned char>(words[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid = len > 0 && i + len <= words.size();
        for (std::size_t k = 1; valid && k < len; ++k)
            valid = (static_cast<unsigned char>(words[i + k]) & 0xc0) == 0x80;
        ++shown;
        if (shown > most)
            break;
        if (!valid) {
            out += "\xef\xbf\xbd"; // the replacement character
            ++i;
        } else if (len == 1 && (c < 0x20 || c == 0x7f)) {
            out += ' ';
            ++i;
        } else {
            out.append(words, i, len);
            i += len;
        }
    }
    if (shown > most) {
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        out += "\xe2\x80\xa6"; // an ellipsis
    }
    return out;
}

Outcome print(const Settings &settings, Reporter &report)
{
    const Clock::time_point workUntil = settings.deadline - settings.cancelTime;
    Chosen dest;
    chooseDestination(dest);
    // Reading the print system's settings is the first thing that may hang (a client.conf that
    // is a FIFO); what names the server comes out of it.
    const string server = serverName();
    report.server(server);
    if (!dest.namedBy.empty() && dest.name.empty())
        return failed(dest.namedBy + " is set, but names no printer.");
    string uri;
    if (!dest.name.empty()) {
        uri = printerUri(dest.name);
        if (uri.empty())
            return failed("The printer name given by " + dest.namedBy + " is too long to be a printer's name.");
    }

    report.stage(Stage::Connecting);
    const auto connectMs = std::chrono::duration_cast<std::chrono::milliseconds>(workUntil - Clock::now()).count();
    if (connectMs <= 0)
        return late();
    http_t *http =
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, int(connectMs), nullptr);
    if (!http)
        return Clock::now() >= workUntil ? late() : failed("The print server (" + server + ") could not be reached.");
    Session s(http, server, workUntil);
    report.stage(Stage::Answer);

    // The destination, and the paper it prints on.
    ipp_t *ask = request(uri.empty() ? IPP_OP_CUPS_GET_DEFAULT : IPP_OP_GET_PRINTER_ATTRIBUTES, uri);
    static const char *const wanted[] = {"printer-name", "media-col-default", "media-default"};
    ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    const Answer found = s.exchange(ask);
    if (s.failure() != Failure::None)
        return fromSession(s);
    if (found.status == IPP_STATUS_ERROR_NOT_FOUND)
        return failed(dest.name.empty() ? "No default printer is set up."
                                        : "The printer \xe2\x80\x9c" + shownWords(dest.name) +
                                              "\xe2\x80\x9d named by " + dest.namedBy + " does not exist.");
    if (!found.ok())
        return failed("The print server (" + server + ") could not say which printer to use: " + answerWords(found) +
                      ".");
    if (dest.name.empty()) {
        dest.name = found.printerName;
        uri = dest.name.empty() ? string() : printerUri(dest.name);
        readLpoptions(dest, false);
    }
    if (uri.empty())
        return failed("The print server (" + server + ") gave an answer that could not be understood.");

    // The user's choice of paper, else the queue's own.
    std::vector<PaperChoice> papers;
    for (const char *option : {"media", "PageSize"})
        if (const char *media = cupsGetOption(option, dest.numOptions, dest.options))
            papers.push_back({.name = media, .width = 0, .height = 0});
    if (found.paper.width > 0)
        papers.push_back({.name = {}, .width = found.paper.width, .height = found.paper.height});
    else if (!found.paper.name.empty())
        papers.push_back({.name = found.paper.name, .width = 0, .height = 0});
    const std::optional<string> pdf = report.page(papers, workUntil);
    if (!pdf)
        return late();

    ipp_t *create = request(IPP_OP_CREATE_JOB, uri);
    ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, settings.title.c_str());
    cupsEncodeOptions2(create, dest.numOptions, dest.options, IPP_TAG_OPERATION);
    cupsEncodeOptions2(create, dest.numOptions, dest.options, IPP_TAG_JOB);
    const Answer created = s.exchange(create);
    if (s.failure() != Failure::None)
        return fromSession(s);
    const string shownName = shownWords(dest.name);
    if (!created.ok())
        return failed("The printer " + shownName + " refused the page: " + answerWords(created) + ".");
    if (created.jobId <= 0)
        return failed("The printer " + shownName +
                      " took the job without giving it a number, so the page was not sent.");

    report.stage(Stage::Page);
    ipp_t *send = request(IPP_OP_SEND_DOCUMENT, uri);
    ippAddInteger(send, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", created.jobId);
    ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, "note.pdf");
    ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    ippAddBoolean(send, IPP_TAG_OPERATION, "last-document", 1);
    const Answer sent = s.exchange(send, *pdf);
    if (s.failure() == Failure::None && sent.ok()) {
        Outcome done;
        done.end = Outcome::End::Done;
        done.jobId = created.jobId;
        done.destination = dest.name;
        return done;
    }
    Outcome out =
        s.failure() != Failure::None
            ? fromSession(s)
            : failed("The page could not be sent to the printer " + shownName + ": " + answerWords(sent) + ".");
    // A job without its page would wait on the server for ever: it is cancelled, on a new
    // connection where this one was cut, in the time kept back for it.
    if (s.failure() != Failure::None)
        s.reconnectUntil(settings.deadline);
    ipp_t *cancel = request(IPP_OP_CANCEL_JOB, uri);
    ippAddInteger(cancel, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", created.jobId);
    s.exchange(cancel);
    return out;
}

} // namespace printhelper
