// Host executable: the application object, the main window with the App library, the event loop.
#include "host.h"

int main(int argc, char** argv)
{
    return kestrune::host::run(argc, argv);
}
