#pragma once
// What the print helper reads of a print server's answers: the IPP message of each one, read
// through a source that gives out at most a fixed number of bytes, and the few facts a print
// needs of it.
#include <cups/cups.h>

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace printhelper {

// No answer a print needs is longer: a destination's description with its media runs to a few
// KiB. An answer that goes on beyond is cut off there, which bounds what it can cost.
constexpr std::size_t kAnswerLimit = std::size_t{256} * 1024;

// Reads up to `length` bytes into `buffer`: the count read, 0 at the end, -1 on a failure.
using ReadBytes = std::function<ssize_t(char *buffer, std::size_t length)>;

// The paper a queue prints on by default: its size in hundredths of a millimetre where the
// server gave one, else the name of its media.
struct DefaultPaper {
    int width = 0, height = 0;
    std::string name;
    bool known() const { return width > 0 || !name.empty(); }
};

struct Answer {
    enum class Read { Whole, Malformed, TooLong, Failed };
    Read read = Read::Failed;
    ipp_status_t status = IPP_STATUS_ERROR_INTERNAL;
    std::string message;     // the server's status-message, where it gave one
    int jobId = 0;           // job-id, where it gave one
    std::string printerName; // printer-name, where it gave one
    DefaultPaper paper;      // media-col-default, else media-default
    bool ok() const { return read == Read::Whole && status <= IPP_STATUS_OK_EVENTS_COMPLETE; }
};

// One IPP message read from `source`, taking at most `limit` bytes of it.
Answer readAnswer(const ReadBytes &source, std::size_t limit = kAnswerLimit);

} // namespace printhelper
