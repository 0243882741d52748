// The job counter and the check of the name that "S" proposes, under the one name that some files
// still include: counter_file.h and save_dialog.h.
#pragma once

#include "counter_file.h"
#include "save_dialog.h"
