// Prints the program's excuses as the text of a fortune database: each excuse, then a line
// with a '%' alone, as strfile(1) reads them. The build turns it into the database.
#include "excuse/table/excusetable.h"

#include <cstdio>

int main()
{
    for (int i = 1; i <= fib::kExcuseUpperBound; ++i) {
        const std::string_view text = fib::excuseText(i);
        std::printf("%.*s\n%%\n", static_cast<int>(text.size()), text.data());
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
