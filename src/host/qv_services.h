// Host services: status window, units of measure, project criteria, installation settings,
// text utilities and the value hand-over of the cost optimisation. Plus two calls through
// which the platform layer reaches the host's user interface when no native one is there
// (the message box and starting the report viewer). Text outputs are std::string; int results
// are non-zero for success unless said otherwise.
#pragma once

#include <string>

#include "qv_api.h"
#include "qv_odb.h"

// Status window.
QV_API void status_init(const char* title, const char* module, const char* mode);
QV_API void status_write(int percent, int level, const char* text);
QV_API void status_close();

// Units. units_adjust sets *out to *in converted from one unit to another (in and out may be
// the same variable); with empty, unknown or incompatible units it copies *in unchanged and
// gives 0. work receives the target units text.
QV_API void units_open();
QV_API void units_close();
QV_API int units_adjust(const char* from, const char* to, double* in, double* out,
                        std::string& work, const char* option1, const char* option2);
// The project's unit system: 0 inch-pound, non-zero metric.
QV_API int units_get_unit_type();

// Project criteria of a section ("Global").
QV_API int pxl_get_criteria_value_c(const char* section, const char* criterion, std::string& out);
QV_API int pxl_get_and_adjust_criteria_n(const char* section, const char* criterion, double* out,
                                         const char* units);

// Installation settings and directories. The limit argument is kept for the host's signature;
// texts are carried whole.
QV_API int QvRegGetInstallSetting(const char* name, std::string& out, int limit);
QV_API int ZEKRegGetInstallDir(const char* name, std::string& out, int limit);

// Text utilities.
QV_API void text_remove_trailing_blanks(std::string& text);
// Reads a number in the C locale; gives 0 when the whole text converted, non-zero otherwise
// (and *out is then 0).
QV_API int convert_todouble(const char* text, double* out);
// Messages to the user (printf-style).
QV_API void m_printf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Hands a chosen value to the host for an object's slot, in the unit system's base length unit.
QV_API int ob_adjust_and_add_in_correct_base_type_api(CqvGenericObject* object, const char* slot,
                                                      double value, const char* units_from,
                                                      const char* units_to, const char* base,
                                                      int unit_system);

// User interface of the host, used by the platform layer where no native one exists.
// Message box: buttons 0 = OK, 1 = OK/Cancel; gives 1 for OK, 2 for Cancel.
QV_API int QvHostMessageBox(const char* text, int buttons);
// Start the report viewer for a command line "Notepad.exe FILE"; gives non-zero when started.
QV_API int QvHostStartViewer(const char* command_line);
