// Presses for job numbers in a loop, as the plug-in in a second host process would. Started by
// job_counter_test: job_counter_presser <presses> <start event> <output file>. Waits for the
// named event, then writes each number issued on a line of its own, "-" for a press that issued
// none.
#include <windows.h>

#include <cstdlib>
#include <fstream>

#include "counter_file.h"
#include "kernel_handle.h"

namespace tarnis {
// The plug-in's static library asks which host release it serves; the counter does not care.
extern const int kHostReleaseYear = 2021;
}  // namespace tarnis

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const int presses = std::atoi(argv[1]);
    std::ofstream out(argv[3], std::ios::binary);
    const tarnis::KernelHandle start(OpenEventA(SYNCHRONIZE, FALSE, argv[2]));
    if (!out || !start || WaitForSingleObject(start.get(), 60000) != WAIT_OBJECT_0) return 3;
    for (int i = 0; i < presses; ++i) {
        const std::optional<std::string> number = tarnis::nextJobNumber();
        out << (number ? *number : "-") << '\n';
    }
    return out.flush() ? 0 : 4;
}
