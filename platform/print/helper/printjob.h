#pragma once
// The whole print, as the print helper does it: the destination chosen as lp chooses it, the
// exchanges with the print server, and the page sent. What it learns on the way goes out through
// a Reporter as it happens, so that the program waiting for it can say how far it got.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace printhelper {

using Clock = std::chrono::steady_clock;

// How far the print has got: what the program says when the time runs out.
enum class Stage { Settings, Connecting, Answer, Page };

// The paper the page is to be made on, in the order of choice: the user's option, then the
// queue's default size or name.
struct PaperChoice {
    std::string name; // a media or paper name, where given by name
    int width = 0, height = 0; // hundredths of a millimetre, where given by size
};

class Reporter {
public:
    virtual ~Reporter() = default;
    virtual void server(const std::string &name) = 0;
    virtual void stage(Stage s) = 0;
    // Asks for the page, made on the first paper of `papers` the program knows; empty when it
    // did not come whole before `deadline`.
    virtual std::optional<std::string> page(const std::vector<PaperChoice> &papers, Clock::time_point deadline) = 0;
};

struct Outcome {
    enum class End { Done, Failed, Late };
    End end = End::Failed;
    int jobId = 0;
    std::string destination;
    std::string problem; // the reason in the user's words, for Failed
};

struct Settings {
    std::string title;
    Clock::time_point deadline; // nothing of the print goes on after it
    // Kept back from the deadline for cancelling a job whose page did not go.
    std::chrono::milliseconds cancelTime{250};
};

Outcome print(const Settings &settings, Reporter &report);

// A server's words made fit to show: valid UTF-8 without control characters, and cut to `most`
// characters where longer.
std::string shownWords(const std::string &words, std::size_t most = 200);

} // namespace printhelper
