#pragma once

namespace fib {
class Main;
class frmHelp;
class frmExcuseInfo;
class excuseme;

// The program's four windows, as the handlers of one window reach the others. Each window but
// Main is created the first time it is asked for (that is when its load handler runs) and lives
// until the program ends.
//
// A handler is a free function named after its control and event, in the namespace of the window
// the control is on, and takes the windows: the Yes button of frmExcuseInfo is
// `frmExcuseInfo_handlers::DBPush1_Click(Windows &)`. A handler of a Main button that belongs to
// a feature lives in that feature's module; main/main.h says where each one is.
class Windows {
public:
    virtual Main &main() = 0;
    virtual frmHelp &help() = 0;
    virtual frmExcuseInfo &excuseInfo() = 0;
    virtual excuseme &note() = 0;

protected:
    ~Windows() = default;
};

} // namespace fib
