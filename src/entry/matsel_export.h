// The module's one exported function. MATSEL_EXPORT marks it for the export table; everything
// else in the module stays hidden (see src/matsel.map and src/matsel.def).
#pragma once

#if defined(_WIN32)
#define MATSEL_EXPORT extern "C" __declspec(dllexport)
#else
#define MATSEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

class CqvProject;
class CqvProjectObject;
class CqvSimCase;

// One material selection for one component. Arguments 1 to 4 and 8 are unused host values.
// Gives 1 when the analysis ran and the report was written, 0 otherwise.
MATSEL_EXPORT int call_mat_selection(void* host1, void* host2, void* host3, void* host4,
                                     CqvProject* project, CqvProjectObject* component,
                                     CqvSimCase* simcase, void* host5,
                                     const char* description_db_path);

// Type of the function as the command line loads it by name.
typedef int (*call_mat_selection_fn)(void*, void*, void*, void*, CqvProject*, CqvProjectObject*,
                                     CqvSimCase*, void*, const char*);
