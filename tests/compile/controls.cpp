// Built only by the compile_* tests, which expect the build to stop: a window's control asked for
// by a name its table does not have, or as a type that is not its row's kind.
#include "main/main.h"

void askWrongly(const fib::Main &m)
{
#if defined(FIB_WRONG_NAME)
    m.get<platform::Label>("Label9");
#elif defined(FIB_WRONG_TYPE)
    m.get<platform::DBPush>("Label1");
#endif
}
