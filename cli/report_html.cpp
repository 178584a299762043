// The plant report as one self-contained HTML page (report_model.h): inline CSS and SVG, no
// script, no font or picture from elsewhere, written so that an XML parser reads it too (every
// element closed, every text escaped), and laid out to print on A4. The bars of each slot's
// chart are coloured by grade, the chosen candidate outlined and labelled.
#include <algorithm>
#include <future>
#include <thread>
#include <map>
#include <sstream>

#include "c_number.h"
#include "core/grade_scale.h"
#include "figure_text.h"
#include "report_model.h"

namespace cli {

namespace {

// Text for an element or an attribute: markup characters as entities, and the control
// characters that neither HTML nor XML allows replaced by U+FFFD.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    out += "\xEF\xBF\xBD";
                else
                    out += c;
        }
    }
    return out;
}

// The colour of each grade of the scale, by its position: green for the best grades to red
// for the worst; grey for a text that is none of them.
constexpr const char* kGradeColours[kGradeCount] = {"#2e7d32", "#689f38", "#9e9d24", "#f9a825",
                                                    "#ef6c00", "#d84315", "#c62828", "#6d4c41"};
constexpr const char* kNoGradeColour = "#757575";

const char* GradeColour(const std::string& grade) {
    for (int i = 0; i < kGradeCount; ++i)
        if (grade == kGradeScale[i]) return kGradeColours[i];
    return kNoGradeColour;
}

// The style class of a grade's colour ("g0" for the best, "gx" for a text off the scale), for
// the long tables: the page's style sheet gives each class its colour (GradeClasses).
std::string GradeClass(const std::string& grade) {
    for (int i = 0; i < kGradeCount; ++i)
        if (grade == kGradeScale[i]) return "g" + std::to_string(i);
    return "gx";
}

std::string GradeClasses() {
    std::string css;
    for (int i = 0; i < kGradeCount; ++i)
        css += "span.g" + std::to_string(i) + "{background:" + kGradeColours[i] + "}";
    return css + "span.gx{background:" + kNoGradeColour + "}\n";
}

constexpr const char* kStyle = R"(
body{font-family:"DejaVu Sans",Arial,Helvetica,sans-serif;font-size:10.5pt;color:#212121;margin:1.5em auto;max-width:60em;padding:0 1em}
h1{font-size:18pt;margin:0 0 .4em}h2{font-size:14pt;margin:1.4em 0 .4em;border-bottom:1px solid #bdbdbd}h3{font-size:11.5pt;margin:1em 0 .3em}
table{border-collapse:collapse;margin:.3em 0 .8em}th,td{border:1px solid #bdbdbd;padding:.2em .5em;text-align:left;vertical-align:top}
th{background:#eeeeee}td.temperature{white-space:nowrap}td.num,table.alternatives td+td+td{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
table.meta th{width:12em}tr.chosen td{font-weight:bold;background:#e8f5e9}
span.grade{display:inline-block;min-width:2.4em;text-align:center;color:#fff;border-radius:3px;padding:0 .3em}
svg{display:block;margin:.2em 0 1em}svg text{font-family:inherit;font-size:11px}
p.note{color:#616161;font-size:9pt}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
@page{size:A4;margin:15mm}
@media print{body{margin:0;max-width:none}section.component{break-inside:avoid-page}h2{break-after:avoid}}
)";

// The grade's cell: its text on its colour, "-" for no grade (no candidate chosen).
void GradeCell(std::ostream& out, const std::string& grade) {
    if (grade.empty()) {
        out << "<td>-</td>";
        return;
    }
    out << "<td><span class=\"grade\" style=\"background:" << GradeColour(grade) << "\">"
        << Escape(grade) << "</span></td>";
}

// A material's name as a chart's row label, which has a fixed width beside the plot: a name of
// more than kLabelChars characters (UTF-8 code points) is cut to fit and ends in an ellipsis,
// with the whole name as the label's tooltip (the tables beside the chart show it whole).
// Gives the label's markup, escaped.
constexpr std::size_t kLabelChars = 26;

std::string ChartLabel(const std::string& name) {
    std::size_t chars = 0, cut = std::string::npos;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;  // inside a character
        if (chars == kLabelChars - 1) cut = i;
        if (++chars > kLabelChars) break;
    }
    if (chars <= kLabelChars) return Escape(name);
    return "<title>" + Escape(name) + "</title>" + Escape(name.substr(0, cut)) + "\xE2\x80\xA6";
}

// A chart stays readable with a hundred candidates: it draws the first kChartRows of them (in
// MSRESULT's order, best grade first) and the chosen one wherever it stands, and counts the
// rest by grade in a line of its own; the table above it lists every candidate.
constexpr std::size_t kChartRows = 12;

struct ChartRows {
    std::vector<const Candidate*> drawn;
    std::size_t folded = 0;
    std::vector<std::pair<std::string, std::size_t>> folded_by_grade;  // in order of appearance
};

ChartRows PickRows(const std::vector<const Candidate*>& all) {
    ChartRows rows;
    for (const Candidate* c : all) {
        if (rows.drawn.size() < kChartRows || c->chosen) {
            rows.drawn.push_back(c);
            continue;
        }
        ++rows.folded;
        auto grade = std::find_if(rows.folded_by_grade.begin(), rows.folded_by_grade.end(),
                                  [&](const auto& g) { return g.first == c->grade; });
        if (grade == rows.folded_by_grade.end())
            rows.folded_by_grade.emplace_back(c->grade, 1);
        else
            ++grade->second;
    }
    return rows;
}

// "and 110 more candidates, not drawn (grade B: 40, C: 70); the table lists them all".
std::string FoldedLine(const ChartRows& rows) {
    std::string text = "and " + std::to_string(rows.folded) + " more candidate" +
                       (rows.folded == 1 ? "" : "s") + ", not drawn (grade ";
    bool first = true;
    for (const auto& [grade, count] : rows.folded_by_grade) {
        text += (first ? "" : ", ") + grade + ": " + std::to_string(count);
        first = false;
    }
    return text + "); the table lists them all";
}

// The bar chart of one slot: a bar per priced candidate, length by direct cost, colour by grade.
void CostChart(std::ostream& out, const SlotCosts& slot) {
    std::vector<const Candidate*> all;
    for (const Candidate& c : slot.candidates)
        if (c.priced) all.push_back(&c);
    if (all.empty()) {
        out << "<p class=\"note\">No candidate of this slot was priced.</p>\n";
        return;
    }
    const ChartRows rows = PickRows(all);
    const std::vector<const Candidate*>& priced = rows.drawn;
    double most = 0;
    for (const Candidate* c : priced) most = std::max(most, c->direct_cost);
    const int label = 200, bar = 360, row = 22, width = label + bar + 170;
    const int height = static_cast<int>(priced.size() + (rows.folded ? 1 : 0)) * row + 8;
    out << "<svg class=\"costs\" width=\"" << width << "\" height=\"" << height << "\" viewBox=\"0 0 "
        << width << " " << height << "\" role=\"img\" aria-label=\"Direct cost of each candidate of "
        << Escape(slot.slot) << "\">\n";
    int y = 4;
    for (const Candidate* c : priced) {
        const double share = most > 0 ? std::max(0.0, c->direct_cost) / most : 0;
        const int length = std::max(1, static_cast<int>(share * bar + 0.5));
        out << "<text x=\"" << label - 6 << "\" y=\"" << y + 15 << "\" text-anchor=\"end\">"
            << ChartLabel(c->material) << "</text>";
        out << "<rect x=\"" << label << "\" y=\"" << y + 2 << "\" width=\"" << length
            << "\" height=\"" << row - 6 << "\" fill=\"" << GradeColour(c->grade) << "\""
            << (c->chosen ? " stroke=\"#000000\" stroke-width=\"2.5\"" : "") << "><title>"
            << Escape(c->material + ", grade " + c->grade + ": " + MoneyText(c->direct_cost, c->cost_units))
            << "</title></rect>";
        out << "<text x=\"" << label + length + 6 << "\" y=\"" << y + 15 << "\""
            << (c->chosen ? " font-weight=\"bold\"" : "") << ">"
            << Escape(MoneyText(c->direct_cost, c->cost_units)) << (c->chosen ? " \xE2\x97\x80 chosen" : "")
            << "</text>\n";
        y += row;
    }
    if (rows.folded)
        out << "<text class=\"folded\" x=\"" << label << "\" y=\"" << y + 15
            << "\" fill=\"#616161\">" << Escape(FoldedLine(rows)) << "</text>\n";
    out << "</svg>\n";
}

const char* UnitName(char unit) { return unit == 'C' ? "\xC2\xB0" "C" : "\xC2\xB0" "F"; }

// "60 °C (140 °F)": the header's unit first, the other in brackets; four significant digits,
// a no-break space before each unit.
std::string Temperatures(double fahrenheit, char unit) {
    const char other = unit == 'C' ? 'F' : 'C';
    return wb::num::FormatG(ShownTemperature(fahrenheit, unit), 4) + "\xC2\xA0" + UnitName(unit) +
           " (" + wb::num::FormatG(ShownTemperature(fahrenheit, other), 4) + "\xC2\xA0" +
           UnitName(other) + ")";
}

// The grade-window chart of one slot: for each candidate a row along the temperature axis with
// each rule line's window of the corrosion object as a band coloured by grade, the window
// widened by the tolerance the engine had reached shaded behind it, and the process
// temperature as a vertical line.
void WindowChart(std::ostream& out, const SlotCosts& slot, char unit) {
    if (!slot.conditions) {
        out << "<p class=\"note\">The process conditions of this slot could not be found "
               "again (the project or knowledge base has changed since the run?).</p>\n";
        return;
    }
    const tools::EntryConditions& entry = *slot.conditions;
    const tools::SelectionConditions& c = *entry.selection;
    if (!entry.matches_run)
        out << "<p class=\"note warning\">Selected again under these conditions, the slot "
               "gets other candidates than the run stored: the project or the knowledge base "
               "has changed since the run. Run the selection again before relying on this "
               "chart.</p>\n";
    if (c.corrosion_object.empty()) {
        out << "<p class=\"note\">No corrosion object was found for the fluid "
            << Escape(entry.fluid) << ".</p>\n";
        return;
    }
    // The candidates in MSRESULT's order (a material once), each with its own rule lines.
    std::vector<const Candidate*> all;
    for (const Candidate& candidate : slot.candidates) {
        bool seen = false;
        for (const Candidate* earlier : all) seen = seen || earlier->material == candidate.material;
        if (!seen) all.push_back(&candidate);
    }
    const ChartRows picked = PickRows(all);
    std::map<std::string, std::vector<const tools::RuleWindow*>> by_material;
    for (const Candidate* candidate : picked.drawn) by_material[candidate->material];
    for (const tools::RuleWindow& w : c.windows) {
        const auto found = by_material.find(w.material);
        if (found != by_material.end()) found->second.push_back(&w);
    }
    std::vector<std::pair<const Candidate*, std::vector<const tools::RuleWindow*>>> rows;
    for (const Candidate* candidate : picked.drawn)
        rows.emplace_back(candidate, by_material[candidate->material]);
    double low = ShownTemperature(entry.temperature_f, unit), high = low;
    for (const auto& row : rows)
        for (const tools::RuleWindow* w : row.second) {
            low = std::min(low, ShownTemperature(w->low_f, unit));
            high = std::max(high, ShownTemperature(w->high_f, unit));
        }
    const double pad = std::max(5.0, (high - low) * 0.08);
    low -= pad;
    high += pad;
    const int label = 200, plot = 480, row_height = 22, top = 6;
    const int width = label + plot + 20;
    const int height =
        top + static_cast<int>(rows.size() + (picked.folded ? 1 : 0)) * row_height + 34;
    auto x = [&](double t) {
        const double share = std::clamp((t - low) / (high - low), 0.0, 1.0);
        return label + static_cast<int>(share * plot + 0.5);
    };
    const double tolerance = c.tolerance_known ? c.temperature_tolerance : 0;
    // The tolerance in the shown unit: a width, so the scale's factor alone.
    const double shown_tolerance =
        unit == 'C' ? ShownTemperature(tolerance, 'C') - ShownTemperature(0, 'C') : tolerance;
    out << "<svg class=\"windows\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height << "\" role=\"img\" aria-label=\""
        << Escape("Rule windows of " + c.corrosion_object + " for each candidate of " + slot.slot)
        << "\">\n";
    int y = top;
    for (const auto& [candidate, windows] : rows) {
        out << "<text x=\"" << label - 6 << "\" y=\"" << y + 15 << "\" text-anchor=\"end\">"
            << ChartLabel(candidate->material) << "</text>";
        if (windows.empty())
            out << "<text x=\"" << label + 4 << "\" y=\"" << y + 15
                << "\" fill=\"#616161\">no rule line of its own (an equivalent or mapped "
                   "material)</text>";
        for (const tools::RuleWindow* w : windows) {
            const double from = ShownTemperature(w->low_f, unit);
            const double to = ShownTemperature(w->high_f, unit);
            const char* colour = GradeColour(w->grade);
            if (shown_tolerance > 0) {
                const int a = x(from - shown_tolerance), b = x(to + shown_tolerance);
                out << "<rect class=\"tolerance\" x=\"" << a << "\" y=\"" << y + 3
                    << "\" width=\"" << std::max(1, b - a) << "\" height=\"" << row_height - 8
                    << "\" fill=\"" << colour << "\" fill-opacity=\"0.22\"/>";
            }
            const int a = x(from), b = x(to);
            out << "<rect class=\"window\" x=\"" << a << "\" y=\"" << y + 3 << "\" width=\""
                << std::max(2, b - a) << "\" height=\"" << row_height - 8 << "\" fill=\""
                << colour << "\"" << (w->placed ? " stroke=\"#000000\" stroke-width=\"1.5\"" : "")
                << "><title>"
                << Escape(w->material + ": grade " + w->grade + " from " +
                          wb::num::FormatG(from) + " to " + wb::num::FormatG(to) + " " +
                          UnitName(unit) + (w->placed ? ", the line that graded it" : ""))
                << "</title></rect>";
        }
        out << "\n";
        y += row_height;
    }
    if (picked.folded) {
        out << "<text class=\"folded\" x=\"" << label + 4 << "\" y=\"" << y + 15
            << "\" fill=\"#616161\">" << Escape(FoldedLine(picked)) << "</text>\n";
        y += row_height;
    }
    // Axis, its ends, and the process temperature.
    out << "<line x1=\"" << label << "\" y1=\"" << y + 2 << "\" x2=\"" << label + plot
        << "\" y2=\"" << y + 2 << "\" stroke=\"#616161\"/>";
    out << "<text x=\"" << label << "\" y=\"" << y + 16 << "\">" << wb::num::FormatG(low, 4)
        << "</text><text x=\"" << label + plot << "\" y=\"" << y + 16
        << "\" text-anchor=\"end\">" << wb::num::FormatG(high, 4) << " " << UnitName(unit)
        << "</text>";
    const int process = x(ShownTemperature(entry.temperature_f, unit));
    out << "<line class=\"process\" x1=\"" << process << "\" y1=\"" << top - 2 << "\" x2=\""
        << process << "\" y2=\"" << y + 4 << "\" stroke=\"#0d47a1\" stroke-width=\"2\" "
        << "stroke-dasharray=\"5,3\"/><text x=\"" << process << "\" y=\"" << y + 30
        << "\" text-anchor=\"middle\" fill=\"#0d47a1\">process "
        << Escape(Temperatures(entry.temperature_f, unit)) << "</text>\n</svg>\n";
    out << "<p class=\"note windows-note\">Fluid " << Escape(entry.fluid) << ", corrosion object "
        << Escape(c.corrosion_object) << ". Bands: each rule line's temperature window, coloured "
           "by its grade; outlined: the lines that graded the material. ";
    if (c.tolerance_known)
        out << "Shaded: the window widened by the tolerance of \xC2\xB1"
            << Escape(wb::num::FormatG(shown_tolerance)) << " " << UnitName(unit)
            << " that the engine had reached when a line matched (pass " << c.pass << ", sweep "
            << c.sweep << ").";
    else
        out << "No rule line matched in any sweep, so no tolerance is shown.";
    out << "</p>\n";
}

void Alternatives(std::ostream& out, const SlotCosts& slot) {
    const Candidate* chosen = slot.Chosen();
    out << "<table class=\"alternatives\"><thead><tr><th>Material</th><th>Grade</th>"
           "<th>Allowance</th><th>Direct cost</th><th>Difference to the chosen</th></tr></thead>"
           "<tbody>\n";
    for (const Candidate& c : slot.candidates) {
        // The numbers' cells are right-aligned by the style sheet (the third cell on): a long
        // table carries no attribute it can do without.
        out << "<tr" << (c.chosen ? " class=\"chosen\"" : "") << "><td>" << Escape(c.material)
            << "</td><td><span class=\"grade " << GradeClass(c.grade) << "\">" << Escape(c.grade)
            << "</span></td><td>" << (c.priced ? Escape(AllowanceText(c)) : "-") << "</td><td>"
            << (c.priced ? Escape(MoneyText(c.direct_cost, c.cost_units)) : "not priced")
            << "</td><td>";
        if (c.chosen)
            out << "chosen";
        else if (c.priced && chosen)
            out << Escape(CostDifferenceText(c, *chosen));
        else
            out << "-";
        out << "</td></tr>\n";
    }
    out << "</tbody></table>\n";
}

// One component's section: per slot its alternatives, cost chart and grade-window chart.
void Section(std::ostream& out, const ComponentCosts& component, char unit) {
    out << "<section class=\"component\"><h2>" << Escape(component.component) << "</h2>\n";
    if (component.slots.empty()) out << "<p class=\"note\">No material slot.</p>\n";
    for (const SlotCosts& slot : component.slots) {
        out << "<h3>" << Escape(slot.slot) << "</h3>\n";
        if (slot.candidates.empty()) {
            out << "<p class=\"note\">No candidate.</p>\n";
            continue;
        }
        Alternatives(out, slot);
        CostChart(out, slot);
        WindowChart(out, slot, unit);
    }
    out << "</section>\n";
}

}  // namespace

std::string HtmlReport(const PlantReport& report) {
    const ReportHeader& h = report.header;
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"/>"
        << "<title>Material selection: " << Escape(h.project) << "</title><style>" << kStyle << GradeClasses()
        << "</style></head>\n<body>\n<h1>Material selection: " << Escape(h.project) << "</h1>\n"
        << "<table class=\"meta\" id=\"header\"><tbody>\n";
    const std::pair<const char*, std::string> rows[] = {
        {"Project", h.project},
        {"Project file", h.project_file},
        {"Knowledge base", h.kb},
        {"Knowledge-base digest", h.kb_digest.empty() ? "-" : "FNV-1a " + h.kb_digest},
        {"Date", h.date},
        {"Equipment life", h.life.empty() ? "-" : h.life},
        {"Objective", h.objective.empty() ? "-" : h.objective},
        {"Design code", h.design_code.empty() ? "-" : h.design_code},
        {"Work directory", h.workdir}};
    for (const auto& [name, value] : rows)
        out << "<tr><th>" << name << "</th><td>" << Escape(value) << "</td></tr>\n";
    out << "</tbody></table>\n";

    out << "<p class=\"legend\" id=\"grade-legend\">Grades, best first:";
    for (int i = 0; i < kGradeCount; ++i)
        out << " <span class=\"grade\" style=\"background:" << kGradeColours[i] << "\">"
            << Escape(kGradeScale[i]) << "</span>";
    out << "</p>\n";
    out << "<h2>Summary</h2>\n<table id=\"summary\"><thead><tr><th>Component</th><th>Slot</th>"
           "<th>Fluid</th><th>Temperature</th><th>Chosen material</th><th>Grade</th><th>Allowance</th><th>Direct cost</th></tr>"
           "</thead><tbody>\n";
    for (const ComponentCosts& component : report.components) {
        for (const SlotCosts& slot : component.slots) {
            const Candidate* chosen = slot.Chosen();
            out << "<tr><td>" << Escape(component.component) << "</td><td>" << Escape(slot.slot)
                << "</td><td>" << (slot.conditions ? Escape(slot.conditions->fluid) : "-")
                << (slot.conditions && !slot.conditions->matches_run
                        ? " (not as in the run: the project or knowledge base has changed)"
                        : "")
                << "</td><td class=\"num temperature\">"
                << (slot.conditions ? Escape(Temperatures(slot.conditions->temperature_f,
                                                          h.temperature_units))
                                    : "-")
                << "</td><td>" << Escape(slot.chosen.empty() ? "(none)" : slot.chosen) << "</td>";
            GradeCell(out, chosen ? chosen->grade : component.results.GradeOf(slot.slot, slot.chosen));
            out << "<td class=\"num\">" << (chosen ? Escape(AllowanceText(*chosen)) : "-")
                << "</td><td class=\"num\">"
                << (chosen ? Escape(MoneyText(chosen->direct_cost, chosen->cost_units)) : "-")
                << "</td></tr>\n";
        }
    }
    out << "</tbody></table>\n<p class=\"note\">Fluid and temperature: the hottest stream "
           "on the slot's side, as the module read them. Direct cost: the component costed by the host "
           "with that slot's candidate and its grade's allowance, the other slots as they were "
           "before the optimisation.</p>\n";

    // The components' sections, the bulk of a large plant's page, are written in runs on up to
    // four threads (each only reads the report) and joined in order.
    const std::size_t count = report.components.size();
    const std::size_t runs = std::clamp<std::size_t>(
        count / 100, 1, std::min<std::size_t>(4, std::max(1u, std::thread::hardware_concurrency())));
    const auto sections = [&](std::size_t run) {
        std::ostringstream part;
        for (std::size_t i = count * run / runs; i < count * (run + 1) / runs; ++i)
            Section(part, report.components[i], h.temperature_units);
        return part.str();
    };
    std::vector<std::future<std::string>> parts;
    for (std::size_t run = 1; run < runs; ++run)
        parts.push_back(std::async(std::launch::async, sections, run));
    out << sections(0);
    for (auto& part : parts) out << part.get();
    out << "</body></html>\n";
    return out.str();
}

}  // namespace cli
