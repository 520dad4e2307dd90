/*
 * Answers help and version options with text and an exit status, and builds an argument list that
 * carries a -name option.
 */
#include "command_line.h"

#include <cstring>
#include <string>

namespace kestrune::host {

// Returns 0 at the first help or version option, and nullopt when there is none; other arguments
// are passed over silently.
std::optional<int> answerCommandLine(int argc, char** argv, std::FILE* out)
{
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // What follows a bare -- is not taken as an option, so "-- --help" yields nullopt.
        if (std::strcmp(argument, "--") == 0)
            break;
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::fputs("Usage: kestrune [OPTION]\n"
                       "Kestrune, a planning cockpit over GitHub repositories and milestones.\n"
                       "Without an option it opens its window, or brings the running Kestrune window to the "
                       "front.\n"
                       "\n"
                       "  -h, --help     show this help and exit\n"
                       "  -v, --version  show the version and exit\n",
                       out);
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-v") == 0) {
            std::fputs("kestrune " KESTRUNE_VERSION "\n", out);
            return 0;
        }
    }
    return std::nullopt;
}

std::vector<char*> applicationArguments(int argc, char** argv)
{
    // Static because the returned vector holds bare pointers into these strings, which must
    // outlive the call.
    static std::string nameOption = "-name";
    static std::string name = applicationId;
    std::vector<char*> arguments(argv, argv + argc);
    bool named = false;
    for (int i = 1; i < argc; ++i)
        named = named || std::strcmp(argv[i], "-name") == 0 || std::strcmp(argv[i], "--name") == 0;
    if (!named && argc > 0) {
        arguments.push_back(nameOption.data());
        arguments.push_back(name.data());
    }
    // Ends the list as argv ends, but counts in size(): a lone program name gives four entries,
    // three of them arguments.
    arguments.push_back(nullptr);
    return arguments;
}

}  // namespace kestrune::host
