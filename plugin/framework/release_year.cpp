// Compiled once per plug-in build: the host release year whose suite versions it asks for.
#include "suites.h"

namespace tarnis {
extern const int kHostReleaseYear = TARNIS_HOST_YEAR;
}
