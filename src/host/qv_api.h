// Export macro of the host interface. The host (our workbench) defines QV_BUILDING_HOST while it
// compiles its implementation, so its symbols are exported from the host library and imported
// by the module; on ELF targets the host simply keeps default visibility.
#pragma once

#if defined(_WIN32)
#if defined(QV_BUILDING_HOST)
#define QV_API __declspec(dllexport)
#else
#define QV_API __declspec(dllimport)
#endif
#else
#define QV_API __attribute__((visibility("default")))
#endif
