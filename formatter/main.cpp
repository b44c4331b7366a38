// vornichtml: the HTML source formatter. An unattended run (a switch word with the letter A)
// is done here, without any window; every other run starts the window program beside it.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "formatter/command_line.h"
#include "formatter/unattended_run.h"

int main(int argc, char** argv) {
    const formatter::Arguments arguments(argv + 1, argv + argc);
    const std::string folder = formatter::ProgramFolder(argv[0]);
    if (formatter::AsksUnattended(arguments)) {
        const int status = formatter::RunUnattended(folder, arguments, std::cerr);
        // Everything is written; the working lists of a large page need not be freed line by
        // line before the process ends.
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    // Without a display the window could not start; nobody could answer it anyway.
    if (!formatter::DisplayAvailable()) {
        std::cerr << formatter::NoDisplayMessage() << std::endl;
        return formatter::kExitRefused;
    }
    const std::string window = folder + "/" + formatter::kWindowProgram;
    std::vector<char*> args(argv, argv + argc);
    args.push_back(nullptr);
    ::execv(window.c_str(), args.data());
    std::cerr << "vornichtml: the window program " << window
              << " could not be started: " << std::strerror(errno) << std::endl;
    return formatter::kExitRefused;
}
