// The host's user interface: m_printf messages, the message box and the report viewer. Every
// call is recorded (workbench.h Records) so tests and the --log file see what the user saw.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "c_number.h"
#include "host/qv_services.h"
#include "terminal.h"
#include "workbench.h"

#if defined(_WIN32)
#include <process.h>
#else
#include <spawn.h>
extern char** environ;
#endif

namespace {

void Show(const std::string& text) {
    wb::term::EndBarLine();
    std::fputs(text.c_str(), stderr);
    if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Asks an OK/Cancel question on the terminal; an empty line or the end of input is OK.
bool AskOnTerminal(const std::string& text) {
    wb::term::EndBarLine();
    for (;;) {
        std::fprintf(stderr, "%s\n[O]K or [C]ancel? ", text.c_str());
        std::fflush(stderr);
        std::string line;
        if (!std::getline(std::cin, line)) return true;
        std::size_t begin = line.find_first_not_of(" \t\r");
        char c = begin == std::string::npos ? 'o' : line[begin];
        if (c == 'o' || c == 'O' || c == 'y' || c == 'Y') return true;
        if (c == 'c' || c == 'C' || c == 'n' || c == 'N') return false;
    }
}

// Starts program with one argument (none when empty), without a shell and without waiting.
// "" when it started, else the system's reason (a program that does not exist, say).
std::string Spawn(const std::string& program, const std::string& argument) {
#if defined(_WIN32)
    std::string quoted = "\"" + argument + "\"";
    errno = 0;
    intptr_t rc = argument.empty() ? _spawnlp(_P_NOWAIT, program.c_str(), program.c_str(), nullptr)
                                   : _spawnlp(_P_NOWAIT, program.c_str(), program.c_str(),
                                              quoted.c_str(), nullptr);
    return rc != -1 ? std::string() : std::strerror(errno ? errno : ENOENT);
#else
    std::string program_arg = program, file_arg = argument;
    char* argv[] = {program_arg.data(), argument.empty() ? nullptr : file_arg.data(), nullptr};
    pid_t pid = 0;
    // The C library reports a program that cannot be run (not found, not executable) here.
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    return error == 0 ? std::string() : std::strerror(error);
#endif
}

}  // namespace

void m_printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = wb::num::VFormat(format, args);
    va_end(args);
    Show(text);
    wb::Record record;
    record.kind = wb::Record::kMessage;
    record.text = text;
    wb::Host::Get().AddRecord(std::move(record));
}

int QvHostMessageBox(const char* text, int buttons) {
    std::string shown = text ? text : "";
    wb::Host& host = wb::Host::Get();
    if (buttons == 0) {
        // Only OK to press: a message.
        Show(shown);
        wb::Record record;
        record.kind = wb::Record::kMessage;
        record.text = shown;
        host.AddRecord(std::move(record));
        return 1;
    }
    bool ok = true;
    bool asked = false;
    switch (host.GetAnswer()) {
        case wb::Answer::kOk:
            ok = true;
            break;
        case wb::Answer::kCancel:
            ok = false;
            break;
        case wb::Answer::kAsk:
            // OK when there is no terminal to ask on.
            asked = wb::term::StdinIsTerminal() && wb::term::StderrIsTerminal();
            if (asked) ok = AskOnTerminal(shown);
            break;
    }
    if (!asked && !host.Quiet()) Show(shown + (ok ? " [OK]" : " [Cancel]"));
    wb::Record record;
    record.kind = wb::Record::kQuestion;
    record.text = shown;
    record.ok = ok;
    host.AddRecord(std::move(record));
    return ok ? 1 : 2;
}

int QvHostStartViewer(const char* command_line) {
    std::string command = command_line ? command_line : "";
    wb::Record record;
    record.kind = wb::Record::kViewer;
    record.text = command;
    wb::Host::Get().AddRecord(std::move(record));
    std::string viewer;
    if (!wb::Host::Get().Setting("Report viewer", viewer) || viewer.empty()) return 0;
    // "Notepad.exe FILE": the file is everything after the program name.
    std::string file;
    std::size_t blank = command.find(' ');
    if (blank != std::string::npos) file = command.substr(blank + 1);
    const std::string why = Spawn(viewer, file);
    if (why.empty()) return 1;
    Show("workbench: the report viewer \"" + viewer + "\" (setting \"Report viewer\") could not "
         "be started: " + why + "; the report is " + file);
    return 0;
}
