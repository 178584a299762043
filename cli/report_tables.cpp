// The plant report as tables (report_model.h): CSV, and an XLSX workbook through libxlsxwriter
// with a native bar chart of each slot's costs. Builds without libxlsxwriter (the Windows
// build) refuse --xlsx with a message saying so.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "c_number.h"
#include "common.h"
#include "report_model.h"

#ifdef MATSEL_HAVE_XLSX
#include <xlsxwriter.h>
#endif

namespace cli {

namespace {

// One CSV field: quoted when it holds a separator, a quote or a line break; a text a
// spreadsheet would take for a formula (= + - @ first) gets a leading apostrophe.
std::string CsvText(const std::string& text) {
    std::string field = text;
    if (!field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' ||
                           field[0] == '@' || field[0] == '\t' || field[0] == '\r'))
        field.insert(0, "'");
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

constexpr const char* kColumns[] = {"component", "slot",        "material",   "grade", "allowance",
                                    "allowance_units", "direct_cost", "cost_units", "chosen"};

}  // namespace

std::string CsvReport(const PlantReport& report) {
    std::string out;
    for (std::size_t i = 0; i < std::size(kColumns); ++i) out += (i ? "," : "") + std::string(kColumns[i]);
    out += "\r\n";
    for (const ComponentCosts& component : report.components)
        for (const SlotCosts& slot : component.slots)
            for (const Candidate& c : slot.candidates) {
                out += CsvText(component.component) + "," + CsvText(slot.slot) + "," +
                       CsvText(c.material) + "," + CsvText(c.grade) + ",";
                out += (c.priced ? wb::num::FormatExact(c.allowance) : "") + "," +
                       CsvText(c.allowance_units) + ",";
                out += (c.priced ? wb::num::FormatExact(c.direct_cost) : "") + "," +
                       CsvText(c.cost_units) + "," + (c.chosen ? "yes" : "no") + "\r\n";
            }
    return out;
}

#ifdef MATSEL_HAVE_XLSX

namespace {

struct CloseWorkbook {
    void operator()(lxw_workbook* book) const { workbook_close(book); }
};

// A cell that libxlsxwriter refused (a text past a cell's 32,767 characters, a row past the
// sheet's last) fails the workbook rather than leaving the cell empty.
void Check(lxw_error error, const std::string& path, lxw_row_t row) {
    if (error != LXW_NO_ERROR)
        throw std::runtime_error("cannot write " + path + ": sheet Candidates, row " +
                                 std::to_string(row + 1) + ": " + lxw_strerror(error));
}

// A sheet's text cell; libxlsxwriter takes UTF-8 and escapes it itself.
void Text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const std::string& text,
          const std::string& path) {
    if (!text.empty()) Check(worksheet_write_string(sheet, row, col, text.c_str(), nullptr), path, row);
}

}  // namespace

void WriteXlsxReport(const PlantReport& report, const std::string& path) {
    // Written beside the target and renamed over it: a failed write leaves no half workbook,
    // nor the temporary one.
    StagedFile staged(path);
    lxw_workbook* raw = workbook_new(staged.TempPath().c_str());
    if (!raw) throw std::runtime_error("cannot write " + path + ": cannot create the workbook");
    std::unique_ptr<lxw_workbook, CloseWorkbook> book(raw);
    lxw_worksheet* rows = workbook_add_worksheet(raw, "Candidates");
    lxw_worksheet* charts = workbook_add_worksheet(raw, "Charts");
    lxw_format* bold = workbook_add_format(raw);
    format_set_bold(bold);
    for (lxw_col_t col = 0; col < std::size(kColumns); ++col)
        Check(worksheet_write_string(rows, 0, col, kColumns[col], bold), path, 0);
    worksheet_set_column(rows, 0, 2, 24, nullptr);
    worksheet_set_column(rows, 3, 8, 14, nullptr);
    lxw_row_t row = 1;
    lxw_row_t chart_row = 0;
    for (const ComponentCosts& component : report.components) {
        for (const SlotCosts& slot : component.slots) {
            const lxw_row_t first = row;
            bool any_priced = false;
            for (const Candidate& c : slot.candidates) {
                Text(rows, row, 0, component.component, path);
                Text(rows, row, 1, slot.slot, path);
                Text(rows, row, 2, c.material, path);
                Text(rows, row, 3, c.grade, path);
                if (c.priced) {
                    Check(worksheet_write_number(rows, row, 4, c.allowance, nullptr), path, row);
                    Check(worksheet_write_number(rows, row, 6, c.direct_cost, nullptr), path, row);
                    any_priced = true;
                }
                Text(rows, row, 5, c.allowance_units, path);
                Text(rows, row, 7, c.cost_units, path);
                Check(worksheet_write_string(rows, row, 8, c.chosen ? "yes" : "no", nullptr), path,
                      row);
                ++row;
            }
            if (!any_priced) continue;
            lxw_chart* chart = workbook_add_chart(raw, LXW_CHART_BAR);
            lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
            chart_series_set_categories(series, "Candidates", first, 2, row - 1, 2);
            chart_series_set_values(series, "Candidates", first, 6, row - 1, 6);
            const std::string title = component.component + ": " + slot.slot;
            chart_title_set_name(chart, title.c_str());
            chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
            chart_axis_set_name(chart->x_axis, "Direct cost");
            worksheet_insert_chart(charts, chart_row, 0, chart);
            chart_row += 16;
        }
    }
    const lxw_error error = workbook_close(book.release());
    if (error != LXW_NO_ERROR)
        throw std::runtime_error("cannot write " + path + ": " + lxw_strerror(error));
    staged.Commit();
}

bool XlsxWriterBuiltIn() { return true; }

#else

bool XlsxWriterBuiltIn() { return false; }

void WriteXlsxReport(const PlantReport&, const std::string& path) {
    throw std::runtime_error(path + ": this build of matsel has no XLSX writer (libxlsxwriter); "
                             "write --csv instead");
}

#endif

}  // namespace cli
