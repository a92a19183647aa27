// Says its one argument aloud as the terminal path does (the voice of --speak, blocking until it
// has been heard, in a program without Qt), so that the speech suite can have a text of its
// choice said.
#include "platform/speech/speaker.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: fib-say TEXT\n", stderr);
        return 2;
    }
    platform::speech::sayAloud(argv[1]);
    return 0;
}
