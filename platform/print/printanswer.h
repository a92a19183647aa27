#pragma once
// What the program reads of a print server's answers: the IPP message of each one, read through
// a source that gives out at most a fixed number of bytes, and the few facts a print needs of it.
#include "cupsapi.h"

#include <QPageSize>
#include <QString>
#include <functional>
#include <optional>

namespace platform::cups {

// No answer a print needs is longer: a destination's description with its media runs to a few
// KiB. An answer that goes on beyond is cut off there, which bounds what it can cost.
constexpr qsizetype kAnswerLimit = qsizetype{256} * 1024;

// Reads up to `length` bytes into `buffer`: the count read, 0 at the end, -1 on a failure.
using ReadBytes = std::function<qsizetype(char *buffer, qsizetype length)>;

struct Answer {
    enum class Read { Whole, Malformed, TooLong, Failed };
    Read read = Read::Failed;
    ipp_status_t status = IPP_STATUS_ERROR_INTERNAL;
    QString message;     // the server's status-message, where it gave one
    int jobId = 0;       // job-id, where it gave one
    QString printerName; // printer-name, where it gave one
    std::optional<QPageSize> defaultPaper; // media-col-default, else media-default
    bool ok() const { return read == Read::Whole && status <= IPP_STATUS_OK_EVENTS_COMPLETE; }
};

// One IPP message read from `source`, taking at most `limit` bytes of it.
Answer readAnswer(const Api &api, const ReadBytes &source, qsizetype limit = kAnswerLimit);

} // namespace platform::cups
