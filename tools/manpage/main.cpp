// Writes the manual page korvel(1) to standard output, from the same tables as
// `korvel --help`. Run at build time; not installed.
#include <cstdio>

#include "app/cli/Usage.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: korvel-manpage VERSION\n", stderr);
        return 2;
    }
    std::fputs(korvel::app::manPage(argv[1]).c_str(), stdout);
    return std::ferror(stdout) ? 1 : 0;
}
