// The report MATL_SEL.MRP: a header, the FINAL SELECTION of a cost optimisation (only when one
// wrote final values) and the EXTENDED LIST OF MATERIALS, all read back from the results
// database. Each writer opens the file, writes piece by piece and closes it again, so a failed
// write leaves what came before it in the file; the columns are fixed-width printf fields that
// a longer text pushes right. Text mode makes each line feed the platform's line end.
#include <string>

#include "core/msresult.h"
#include "entry/selection_job.h"
#include "platform/afx.h"
#include "platform/os.h"
#include "results/slot_list.h"
#include "core/database_paths.h"

namespace {

// modeCreate alone picks the fopen mode "w", because Open tests it first, so a report left from an
// earlier run is emptied before the header goes in.
constexpr unsigned kCreateFlags = CStdioFile::modeCreate | CStdioFile::modeWrite |
                                  CStdioFile::typeText;
// Without modeCreate, Open uses "r+": the report must already exist, its content is kept, and the
// position starts at byte 0.
constexpr unsigned kAppendFlags = CStdioFile::modeWrite | CStdioFile::typeText;
constexpr const char* kFallbackLine =
    "Vozidire Zudivoriz Uduzod cannot determine the right material.";

// Opens an existing report for appending at its end; false when it cannot be opened.
// Throws CFileException when the seek fails.
bool OpenForAppend(CStdioFile& file, const std::string& name) {
    if (!file.Open(name.c_str(), kAppendFlags)) return false;
    // Needed because "r+" starts at the top of the file; without the seek a section would
    // overwrite the header.
    file.SeekToEnd();
    return true;
}

void Write(CStdioFile& file, const std::string& text) { file.WriteString(text.c_str()); }

// Appends text to line padded with blanks to at least width bytes, as printf's "%-<width>s".
void AppendLeftJustified(std::string& line, const char* text, std::size_t width) {
    const std::size_t start = line.size();
    line += text;
    if (line.size() - start < width) line.append(width - (line.size() - start), ' ');
}

// One line of the extended list: "  %-48s%-20s\n" without a formatted print (it is written
// for every candidate of every slot).
void WriteCandidateLine(CStdioFile& file, std::string& line, const char* material,
                        const char* grade) {
    line.assign("  ");
    AppendLeftJustified(line, material, 48);
    AppendLeftJustified(line, grade, 20);
    line += '\n';
    Write(file, line);
}

// Splits a LoadAllSlots value into its value (first line) and units (second line, or empty).
void SplitValueText(const std::string& text, std::string& value, std::string& units) {
    // "0.254\nMM" gives value "0.254" and units "MM". With no line feed the whole text is the
    // value and units stay empty.
    std::size_t first_end = text.find('\n');
    value = text.substr(0, first_end);
    units.clear();
    if (first_end == std::string::npos) return;
    std::size_t second_end = text.find('\n', first_end + 1);
    // The length leaves out both line feeds: in "5\nMM\nx" they sit at 1 and 4, so 4 - 1 - 1 = 2
    // characters, "MM". Anything from the second one on is dropped.
    units = text.substr(first_end + 1, second_end == std::string::npos
                                           ? std::string::npos
                                           : second_end - first_end - 1);
}

}  // namespace

int CSelectionJob::WriteReport(const char* file_name) {
    report_file_ = file_name ? file_name : "";
    if (report_file_.empty()) return 0;
    try {
        {
            CStdioFile file;
            if (!file.Open(report_file_.c_str(), kCreateFlags)) return 0;
            const std::string objective = desired_class_;
            Write(file, platform::Format("%-30sMaterial Selection Report\n\n\n", ""));
            Write(file, platform::Format("%-30s%s\n", "", ComponentName().c_str()));
            Write(file, platform::Format("%-30sDesired Objective Class: %s\n\n\n\n", "",
                                         objective.c_str()));
            file.Close();
        }
        WriteFinalSelection();
        if (!WriteExtendedList()) {
            CStdioFile file;
            if (!OpenForAppend(file, report_file_)) return 0;
            Write(file, kFallbackLine);
            file.Close();
        }
    } catch (const CFileException&) {
        return 0;
    }
    return 1;
}

int CSelectionJob::WriteFinalSelection() {
    if (report_file_.empty()) return 0;
    try {
        CStdioFile file;
        if (!OpenForAppend(file, report_file_)) return 0;
        CStrList names;
        const int named = ReadResultsSlotList(names, core::kFinalSlotValues);
        if (named) {
            Write(file, platform::Format("%-30sFINAL SELECTION\n\n\n", ""));
            Write(file, platform::Format("  %-48s%-20sUnits\n", "Parameter", "Value"));
            Write(file, platform::Format("  %-48s%-20s-----\n", "---------", "-----"));
            Write(file, "\n");
            const char* object_name = names.GetTextAt(0, nullptr);
            if (object_name) {
                CStrList slots;
                CStrList values;
                bool opened = false;
                {
                    CqvGenericObject final_values(project_, databases_.msresult.c_str(),
                                                  object_name, 0, nullptr, 0);
                    if (final_values.IsValid()) {
                        opened = true;
                        final_values.LoadAllSlots(slots, values, 0, QV_SLOT_ANY);
                    }
                }
                if (opened) {
                    for (int i = 0; i < slots.GetLength(); ++i) {
                        const char* slot = slots.GetTextAt(i, nullptr);
                        const char* text = values.GetTextAt(i, nullptr);
                        if (!slot || !text) continue;
                        std::string value;
                        std::string units;
                        SplitValueText(text, value, units);
                        Write(file, platform::Format("  %-48s%-20s%s\n", slot, value.c_str(),
                                                     units.c_str()));
                        Write(file, "\n");
                    }
                    Write(file, "\n\n");
                }
            }
        }
        file.Close();
        return named;
    } catch (const CFileException&) {
        return 0;
    }
}

int CSelectionJob::WriteExtendedList() {
    if (report_file_.empty()) return 0;
    try {
        CStdioFile file;
        if (!OpenForAppend(file, report_file_)) return 0;
        Write(file, platform::Format("%-30sEXTENDED LIST OF MATERIALS\n\n\n", ""));
        CStrList slots;
        ReadResultsSlotList(slots, core::kMaterialSlotList);
        for (int i = 0; i < slots.GetLength(); ++i) {
            const char* slot = slots.GetTextAt(i, nullptr);
            if (!slot) continue;
            Write(file, "\n\n");
            Write(file, slot);
            Write(file, "\n");
            Write(file, "----------------");
            Write(file, "\n\n\n");
            Write(file, platform::Format("  %-48s%-20s\n", "Parameter", "Value"));
            Write(file, platform::Format("  %-48s%-20s\n", "--------", "-----"));
            std::string line;
            ForEachSlotCandidate(slot, [&](const char* material, const std::string& grade) {
                WriteCandidateLine(file, line, material, grade.c_str());
                Write(file, "\n");
            });
        }
        file.Close();
        return 1;
    } catch (const CFileException&) {
        return 0;
    }
}

// Does nothing until WriteReport has been given a name. The viewer is started without waiting, and
// its result is dropped.
void CSelectionJob::ShowReport() {
    if (report_file_.empty()) return;
    const std::string command = platform::Format("Notepad.exe %s", report_file_.c_str());
    platform::WinExec(command.c_str(), platform::SW_SHOW);
}
