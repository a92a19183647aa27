#include "cli/options.h"
#include "cli/terminal.h"
#include "excuse/table/excusetable.h"
#include "platform/speech/speaker.h"

#include <dlfcn.h>
#include <string>
#include <unistd.h>

// The program that starts: it answers on the terminal itself, and loads the window program
// (Qt and the windows, in a module beside it) only for the window and the note. A program that
// links Qt Widgets spends some 11 ms before main() on loading them; an excuse on the terminal
// needs none of it.
namespace {

// The folder this program is in.
std::string ownFolder()
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size())
        return ".";
    path.resize(static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

// One excuse on the terminal; with --speak it is said too, once it has been printed.
int sayExcuse(const cli::Options &o)
{
    const int index = cli::chosenExcuse(o);
    const int status = cli::writeOut(cli::excuseLine(index));
    if (o.speak)
        platform::speech::sayAloud(std::string(fib::excuseText(index)));
    return status;
}

int runWindowProgram(int argc, char **argv)
{
    // Beside the program in its build folder; installed, where the install put it.
    const std::string folder = ownFolder();
    const std::string places[] = {folder + "/" FIB_WINDOW_MODULE, folder + "/" FIB_INSTALLED_WINDOW_MODULE};
    std::string problem = "it is neither at " + places[0] + " nor at " + places[1];
    void *module = nullptr;
    for (const std::string &path : places) {
        if (::access(path.c_str(), F_OK) != 0)
            continue;
        module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (module)
            break;
        problem = ::dlerror();
    }
    if (!module) {
        cli::complain("the window program could not be loaded: " + problem);
        return 1;
    }
    using Entry = int(int, char **);
    auto *entry = reinterpret_cast<Entry *>(::dlsym(module, "fibwright_window_main"));
    if (!entry) {
        cli::complain(std::string("the window program could not be started: ") + ::dlerror());
        return 1;
    }
    return entry(argc, argv);
}

} // namespace

int main(int argc, char **argv)
{
    const cli::Parsed parsed = cli::parse(argc, argv);
    if (!parsed.ok())
        return cli::refuse(parsed.error);
    const cli::Options &o = parsed.options;
    switch (o.mode) {
    case cli::Mode::Help:
        return cli::writeOut(cli::helpText());
    case cli::Mode::Version:
        return cli::writeOut("fibwright " FIB_VERSION "\n");
    case cli::Mode::Excuse:
        return sayExcuse(o);
    case cli::Mode::List:
        return cli::writeOut(cli::excuseList());
    case cli::Mode::Note:
        if (const std::string problem = cli::namesProblem(o); !problem.empty())
            return cli::refuse(problem);
        break;
    case cli::Mode::Window:
        break;
    }
    return runWindowProgram(argc, argv);
}
