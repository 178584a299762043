// Placeholder until the run sequence lands.
#include "entry/matsel_export.h"

MATSEL_EXPORT int call_mat_selection(void*, void*, void*, void*, CqvProject*, CqvProjectObject*,
                                     CqvSimCase*, void*, const char*) {
    return 0;
}
