// What a plant report shows, gathered once and written as HTML, CSV or XLSX: the header
// (project, knowledge base, its digest, date, equipment life, objective, design code) and
// every component MSRESULT holds results for, with the cost of each candidate
// (report_source.h).
#pragma once

#include <string>
#include <vector>

#include "report_source.h"

namespace cli {

struct ReportHeader {
    std::string project;       // the project's name (its file's stem when it has none)
    std::string project_file;  // the project text or store the report read
    std::string kb;         // the knowledge-base folder
    std::string kb_digest;  // over its files' names and contents ("" when there is no folder)
    std::string date;       // UTC, ISO 8601
    std::string life;       // the equipment life the run took, "20 years"
    std::string objective;  // the objective the run took
    std::string design_code;
    std::string workdir;
    // The unit temperatures are shown in first ('C' or 'F'; the other follows in brackets).
    char temperature_units = 'F';
};

struct PlantReport {
    ReportHeader header;
    std::vector<ComponentCosts> components;
};

// The report of the work directory's results for project (YAML file or store; read, never
// changed) with the knowledge base kb (empty: WORKDIR/kb when it is a folder, else WORKDIR).
// Throws wb::InputError when there is no MSRESULT or the project cannot be read.
// temperature_units: 'C' or 'F', or 0 for the project's choice (degrees C under a non-zero
// unit system, else F). With conditions, each slot's process conditions and rule windows too
// (AttachConditions; the tables alone need none): throws std::runtime_error when they cannot
// be found.
PlantReport GatherReport(const std::string& workdir, const std::string& project,
                         const std::string& kb, char temperature_units = 0,
                         bool conditions = true);

// A temperature in degrees F (as the module holds it) in unit ('C' or 'F'), through the
// workbench's unit table.
double ShownTemperature(double fahrenheit, char unit);

// A digest of the folder's regular files (names and contents, in name order): 16 hex digits
// of 64-bit FNV-1a, enough to tell two knowledge bases apart, not a security check.
std::string FolderDigest(const std::string& dir);

std::string HtmlReport(const PlantReport& report);
// One row per candidate: component, slot, material, grade, allowance, allowance units,
// direct cost, cost units, chosen (yes/no); an unpriced candidate's numbers are empty.
std::string CsvReport(const PlantReport& report);
// Writes the XLSX workbook (sheet "Candidates" with the CSV's rows, sheet "Charts" with a
// bar chart of each slot's priced candidates) to path. Throws std::runtime_error when the
// workbook cannot be written or this build has no XLSX writer.
void WriteXlsxReport(const PlantReport& report, const std::string& path);
// Whether this build can write XLSX (the Windows build has no libxlsxwriter).
bool XlsxWriterBuiltIn();

}  // namespace cli
