/*
 * Sets up selection requests and temporary knowledge bases for the engine tests and stores what
 * the engine traces. Requests and knowledge bases meet in the shared pointer g_current: a
 * KnowledgeBase points it at its own paths, and a Request reads it whenever it is accessed through
 * get() or the arrow. Knowledge bases therefore have to end in the reverse order of their
 * creation, each putting back the pointer it found. The recording sink is likewise shared by the
 * whole process, through the engine's trace hook.
 */
#include "engine_support.h"

#include <cstdio>
#include <filesystem>

#include "workbench.h"

namespace enginetest {

Request::Request(double temperature, const std::string& fluid) {
    request_.temperature = temperature;
    request_.concentration = 100;
    request_.temperature_tolerance = 10;
    request_.concentration_tolerance = 10;
    request_.confidence_factor = 1;
    request_.entry_name = "Shell material";
    request_.equipment_key = "VV";
    request_.design_code = "ASME";
    request_.fluid = fluid;
    request_.desired_grade = "C";
    for (int i = 0; i < 8; ++i) lists_.push_back(list2_create());
    // The request borrows the vector's storage, so lists_ must not grow after this point, and
    // list_count has to match its size.
    request_.result_lists = lists_.data();
    request_.list_count = 8;
}

Request::~Request() {
    for (LIST2_HANDLE list : lists_) list2_delete(list);
}

std::vector<std::string> Request::List(int i) const {
    std::vector<std::string> out;
    // at() throws for an index outside 0 to 7; a negative one becomes a huge size_t and throws
    // too.
    const CStrList* list = lists_.at(static_cast<size_t>(i));
    for (int k = 0; k < list->GetLength(); ++k) out.push_back(list->GetTextAt(k));
    return out;
}

std::vector<std::vector<std::string>> Request::Lists() const {
    std::vector<std::vector<std::string>> out;
    for (size_t i = 0; i < lists_.size(); ++i) out.push_back(List(static_cast<int>(i)));
    return out;
}

namespace {
const core::DatabasePaths kBareNames;
const core::DatabasePaths* g_current = &kBareNames;
}  // namespace

SelectionRequest* Request::get() {
    // Filled in on each access, so a request built before a knowledge base still gets its paths.
    request_.databases = KnowledgeBase::Current();
    return &request_;
}

KnowledgeBase::KnowledgeBase(const std::map<std::string, std::string>& yaml_by_name)
    : saved_(g_current) {
    fixture::WriteDatabases(dir_.Path(), yaml_by_name);
    paths_.descrip = dir_ / "DESCRIP";
    paths_.menutext = dir_ / "MENUTEXT";
    paths_.material = dir_ / "MATERIAL";
    paths_.pxprop = dir_ / "PXPROP";
    paths_.plate = dir_ / "PLATE";
    paths_.applica = dir_ / "APPLICA";
    paths_.tubematl = dir_ / "TUBEMATL";
    paths_.cladmatl = dir_ / "CLADMATL";
    // Switched last: if writing the databases throws, no destructor runs, and g_current must not
    // be left pointing into a dead object.
    g_current = &paths_;
}

KnowledgeBase::~KnowledgeBase() { g_current = saved_; }

const core::DatabasePaths& KnowledgeBase::Current() { return *g_current; }

void KnowledgeBase::Write(const std::string& name, const std::string& yaml) {
    fixture::WriteDatabases(dir_.Path(), {{name, yaml}});
}

void KnowledgeBase::Remove(const std::string& name) {
    wb::CloseIdleDatabases();  // an open file cannot be removed on Windows
    std::filesystem::remove(dir_ / name);
}

RecordingSink::RecordingSink() { engine::SetTraceSink(this); }
// This installs null, not the sink that was there before, so a test keeps one recording sink alive
// at a time.
RecordingSink::~RecordingSink() { engine::SetTraceSink(nullptr); }

void RecordingSink::Diagnostic(const std::string& text, const engine::TraceWhere& where) {
    // diagnostics and wheres grow together: entry i of one belongs to entry i of the other.
    diagnostics.push_back(text);
    wheres.push_back(where);
}

void RecordingSink::ParseNote(const std::string& text, const engine::TraceWhere&) {
    notes.push_back(text);
}

void RecordingSink::EquipmentText(const std::string& key, bool cached, bool found) {
    equipment.push_back(key + (cached ? " cached " : " looked-up ") +
                        (found ? "found" : "missing"));
}

void RecordingSink::PassStart(int, double, double, double) { ++passes; }
void RecordingSink::Sweep(int, double, double, double) { ++sweeps; }
void RecordingSink::RuleLine(const engine::RuleLineTrace& line) { lines.push_back(line); }
void RecordingSink::Limit(const engine::LimitTrace& limit) { limits.push_back(limit); }

std::string YamlQuote(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass the test for control bytes
        // below; a newline becomes \x0a.
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

}  // namespace enginetest
