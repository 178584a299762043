// The status window: every call is recorded in order (tests compare the exact sequence), and
// progress is shown on stderr: a bar redrawn in place on a terminal, one plain line per
// status text otherwise, nothing when the host is quiet.
#include <cstdio>
#include <string>

#include "host/qv_services.h"
#include "host_counters.h"
#include "terminal.h"
#include "workbench.h"

namespace {

void ShowProgress(int percent, const std::string& text) {
    if (wb::Host::Get().Quiet()) return;
    int shown = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (wb::term::StderrIsTerminal()) {
        constexpr int kWidth = 30;
        int filled = shown * kWidth / 100;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.append(static_cast<std::size_t>(kWidth - filled), '-');
        std::string line = text.size() > 60 ? text.substr(0, 57) + "..." : text;
        std::fprintf(stderr, "\r\033[K[%s] %3d%% %s", bar.c_str(), shown, line.c_str());
        wb::term::SetBarDrawn();
    } else {
        std::fprintf(stderr, "[%3d%%] %s\n", shown, text.c_str());
    }
    std::fflush(stderr);
}

}  // namespace

void status_init(const char* title, const char* module, const char* mode) {
    wb::counters::Count(wb::counters::kStatus);
    wb::counters::StatusWindow(true);
    wb::Record record;
    record.kind = wb::Record::kStatusInit;
    record.text =
        std::string(title ? title : "") + "\t" + (module ? module : "") + "\t" + (mode ? mode : "");
    wb::Host::Get().AddRecord(std::move(record));
}

void status_write(int percent, int level, const char* text) {
    wb::counters::Count(wb::counters::kStatus);
    wb::Record record;
    record.kind = wb::Record::kStatus;
    record.percent = percent;
    record.level = level;
    record.text = text ? text : "";
    ShowProgress(percent, record.text);
    wb::Host::Get().AddRecord(std::move(record));
}

void status_close() {
    wb::counters::Count(wb::counters::kStatus);
    wb::counters::StatusWindow(false);
    wb::Record record;
    record.kind = wb::Record::kStatusClose;
    wb::Host::Get().AddRecord(std::move(record));
    wb::term::EndBarLine();
}
