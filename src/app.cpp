#include "app.h"

namespace kestrune {

int kestruneMain()
{
    // The window and screens are started here once they exist; until then the host only
    // verifies that the library loads and returns.
    return 0;
}

}  // namespace kestrune
