// Object databases in their YAML text form: loading a document into a database file and
// dumping a database back. The loader accepts exactly this shape, and refuses anything else
// with the file, the line and the reason:
//   objects:
//     - name: NAME
//       inherits: NAME            (optional; an object of the same document)
//       slots:                    (optional)
//         SLOT: text              a scalar is always text, even 20 or No
//         SLOT: {number: N, units: U}   units optional
//         SLOT: [a, b]            a list of texts
// Prices and densities of the database COST must be numbers greater than 0 (value_checks.h).
// A database is built in a temporary file beside the target and renamed over it only when the
// whole document was read, so a refused document writes nothing.
#include <yaml-cpp/yaml.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

#include "c_number.h"
#include "name_text.h"
#include "odb_store.h"
#include "value_checks.h"
#include "workbench.h"
#include "yaml_document.h"

namespace fs = std::filesystem;

namespace wb {

namespace {

struct ObjectText {
    std::string name;
    std::string inherits;
    int inherits_line = 0;
    std::vector<std::pair<std::string, SlotValue>> slots;
};

class Reader {
  public:
    // database: the database's name, which tells what its slots mean ("COST" holds prices).
    Reader(std::string source, std::string database)
        : source_(std::move(source)), database_(std::move(database)) {}

    std::vector<ObjectText> Read(const std::string& text) {
        YAML::Node root;  // null when the text holds no document: refused below
        LoadOneDocument(text, source_, "a database text holds one document", root);
        try {
            return Document(root);
        } catch (const YAML::Exception& e) {
            throw InputError(source_, e.mark.line >= 0 ? e.mark.line + 1 : 0, e.msg);
        }
    }

  private:
    [[noreturn]] void Fail(const YAML::Node& at, const std::string& reason) const {
        int line = at.IsDefined() && at.Mark().line >= 0 ? at.Mark().line + 1 : 0;
        throw InputError(source_, line, reason);
    }

    std::string Text(const YAML::Node& node, const std::string& what) const {
        if (!node.IsScalar()) Fail(node, what + " must be a text");
        return node.Scalar();
    }

    std::vector<ObjectText> Document(const YAML::Node& root) {
        if (!root.IsMap()) Fail(root, "expected a mapping with the key 'objects'");
        YAML::Node objects;
        bool has_objects = false;
        for (const auto& kv : root) {
            std::string key = Text(kv.first, "a key");
            if (key != "objects") Fail(kv.first, "unknown key '" + key + "' (expected 'objects')");
            if (has_objects) Fail(kv.first, "'objects' given twice");
            has_objects = true;
            objects = kv.second;
        }
        if (!has_objects) Fail(root, "no 'objects' list");
        if (!objects.IsSequence()) Fail(objects, "'objects' must be a list of objects");

        std::vector<ObjectText> result;
        std::set<std::string> names;
        for (const YAML::Node& entry : objects) {
            ObjectText object = Object(entry);
            if (!names.insert(object.name).second)
                Fail(entry, "object '" + object.name + "' given twice");
            result.push_back(std::move(object));
        }
        for (const ObjectText& object : result) {
            if (!object.inherits.empty() && !names.count(object.inherits))
                throw InputError(source_, object.inherits_line,
                                 "object '" + object.name + "' inherits '" + object.inherits +
                                     "', which is not an object of this database");
        }
        return result;
    }

    // Names hold no control characters (name_text.h).
    void PlainName(const YAML::Node& at, const std::string& name, const std::string& what) const {
        std::string bad = ControlCharacterIn(name);
        if (!bad.empty()) Fail(at, what + " holds " + bad + "; a name must be plain text");
    }

    ObjectText Object(const YAML::Node& entry) {
        if (!entry.IsMap()) Fail(entry, "an object must be a mapping with 'name' and 'slots'");
        ObjectText object;
        bool has_name = false, has_inherits = false, has_slots = false;
        for (const auto& kv : entry) {
            std::string key = Text(kv.first, "a key");
            const YAML::Node value = kv.second;
            if (key == "name") {
                if (has_name) Fail(kv.first, "'name' given twice");
                has_name = true;
                object.name = Text(value, "'name'");
                if (object.name.empty()) Fail(value, "an object name must not be empty");
                PlainName(value, object.name, "the object name");
            } else if (key == "inherits") {
                if (has_inherits) Fail(kv.first, "'inherits' given twice");
                has_inherits = true;
                object.inherits = Text(value, "'inherits'");
                object.inherits_line = value.Mark().line + 1;
                if (object.inherits.empty()) Fail(value, "'inherits' must name an object");
            } else if (key == "slots") {
                if (has_slots) Fail(kv.first, "'slots' given twice");
                has_slots = true;
                Slots(value, object);
            } else {
                Fail(kv.first,
                     "unknown key '" + key + "' in an object (expected name, inherits, slots)");
            }
        }
        if (!has_name) Fail(entry, "an object without 'name'");
        return object;
    }

    void Slots(const YAML::Node& slots, ObjectText& object) {
        if (slots.IsNull()) return;
        if (!slots.IsMap()) Fail(slots, "'slots' must be a mapping of slot names to values");
        std::set<std::string> seen;
        for (const auto& kv : slots) {
            std::string name = Text(kv.first, "a slot name");
            PlainName(kv.first, name, "a slot name in object '" + object.name + "'");
            if (!seen.insert(name).second)
                Fail(kv.first, "slot '" + name + "' given twice in object '" + object.name + "'");
            object.slots.emplace_back(name, Value(kv.second, name));
            if (database_ != "COST") continue;
            const std::string problem = values::CostValueProblem(name, object.slots.back().second);
            if (!problem.empty())
                Fail(kv.second, "object '" + object.name + "', slot '" + name + "': " + problem);
        }
    }

    SlotValue Value(const YAML::Node& node, const std::string& slot) {
        SlotValue value;
        if (node.IsScalar()) {
            value.kind = SlotValue::kText;
            value.text = node.Scalar();
        } else if (node.IsSequence()) {
            value.kind = SlotValue::kList;
            for (const YAML::Node& entry : node) {
                if (!entry.IsScalar())
                    Fail(entry, "an entry of the list of slot '" + slot + "' must be a text");
                value.list.push_back(entry.Scalar());
            }
        } else if (node.IsMap()) {
            value.kind = SlotValue::kNumber;
            bool has_number = false, has_units = false;
            for (const auto& kv : node) {
                std::string key = Text(kv.first, "a key");
                if (key == "number") {
                    if (has_number) Fail(kv.first, "'number' given twice");
                    has_number = true;
                    std::string text = Text(kv.second, "'number'");
                    if (!num::Parse(text, value.number))
                        Fail(kv.second, "slot '" + slot + "': '" + text + "' is not a number");
                } else if (key == "units") {
                    if (has_units) Fail(kv.first, "'units' given twice");
                    has_units = true;
                    value.units = Text(kv.second, "'units'");
                } else {
                    Fail(kv.first, "slot '" + slot + "': unknown key '" + key +
                                       "' (a number is {number: N, units: U})");
                }
            }
            if (!has_number) Fail(node, "slot '" + slot + "': a mapping needs 'number'");
        } else {
            Fail(node, "slot '" + slot +
                           "' has no value (write \"\" for an empty text, \"null\" for the word)");
        }
        return value;
    }

    std::string source_;
    std::string database_;
};

// A name for the temporary file beside target, not used by anyone else in this process.
std::string TemporaryBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    return target + ".loading-" + std::to_string(random()) + "-" + std::to_string(++counter);
}

void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    fs::remove(path + "-journal", ec);
}

// ---- dump ----

// Longest key written in line, in bytes (a reader's limit counts characters, so bytes are safe).
constexpr std::size_t kLongestInlineKey = 1000;

bool IsPlain(const std::string& text) {
    if (text.empty() || text == "null" || text == "Null" || text == "NULL" || text == "~")
        return false;
    if (!std::isalnum(static_cast<unsigned char>(text[0]))) return false;
    if (text.back() == ' ') return false;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80 || std::isalnum(u)) continue;
        if (std::string_view(" _.()/+-%'&*=<>;^$@").find(c) == std::string_view::npos) return false;
    }
    return true;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    static const char kHex[] = "0123456789ABCDEF";
                    out += "\\x";
                    out += kHex[u >> 4];
                    out += kHex[u & 15];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string Scalar(const std::string& text) { return IsPlain(text) ? text : Quoted(text); }

// Multi-line texts that a literal block ("|-") carries exactly.
bool FitsLiteralBlock(const std::string& text) {
    if (text.find('\n') == std::string::npos || text.back() == '\n') return false;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7F) return false;
    }
    std::size_t first = text.find_first_not_of('\n');
    return first != std::string::npos && text[first] != ' ' && text[first] != '\t';
}

void DumpValue(const SlotValue& value, std::ostream& out) {
    switch (value.kind) {
        case SlotValue::kText:
            if (FitsLiteralBlock(value.text)) {
                out << "|-\n";
                std::size_t start = 0;
                for (;;) {
                    std::size_t end = value.text.find('\n', start);
                    std::string line = value.text.substr(
                        start, end == std::string::npos ? std::string::npos : end - start);
                    if (!line.empty()) out << "        " << line;
                    out << '\n';
                    if (end == std::string::npos) break;
                    start = end + 1;
                }
                return;
            }
            out << Scalar(value.text) << '\n';
            return;
        case SlotValue::kNumber:
            out << "{number: " << num::FormatExact(value.number);
            if (!value.units.empty()) out << ", units: " << Scalar(value.units);
            out << "}\n";
            return;
        case SlotValue::kList:
            out << '[';
            for (std::size_t i = 0; i < value.list.size(); ++i)
                out << (i ? ", " : "") << Scalar(value.list[i]);
            out << "]\n";
            return;
    }
}

}  // namespace

void LoadObjectDatabase(const std::string& yaml_text, const std::string& source,
                        const std::string& db_path) {
    std::vector<ObjectText> objects = Reader(source, fs::path(db_path).filename().string()).Read(yaml_text);

    std::string temporary = TemporaryBeside(db_path);
    // Removes the temporary file on every way out but the last rename; declared before the
    // connection, so the file is closed first (Windows removes no file that is open).
    struct RemoveUnlessKept {
        const std::string& path;
        bool keep = false;
        ~RemoveUnlessKept() {
            if (keep) return;
            odb::DropCachedConnections();
            RemoveQuietly(path);
        }
    } cleanup{temporary};
    auto failed = [&](const std::string& why) { return InputError(db_path, 0, why); };
    std::string error;
    {
        auto conn = odb::Connection::Open(temporary, odb::Connection::Mode::kCreateNew, &error);
        if (!conn) throw failed("cannot create the database: " + error);
        if (!conn->Exec("BEGIN IMMEDIATE")) throw failed(conn->LastError());
        for (const ObjectText& object : objects) {
            odb::ObjectId id = conn->CreateObject(object.name, object.inherits);
            if (id == 0)
                throw failed("object \"" + object.name + "\" cannot be stored: " +
                             conn->LastError());
            for (const auto& [slot, value] : object.slots)
                if (!conn->WriteSlot(id, slot, value))
                    throw failed("object \"" + object.name + "\", slot \"" + slot +
                                 "\" cannot be stored: " + conn->LastError());
        }
        if (!conn->Exec("COMMIT")) throw failed(conn->LastError());
    }
    odb::DropCachedConnections();
    // A database the host wrote keeps a write-ahead log beside it under its name: it is folded
    // back first, since a log left there would be read as the new file's.
    std::error_code ec;
    const std::string log = db_path + "-wal";
    if (fs::exists(log, ec)) {
        if (auto old = odb::Connection::Open(db_path, odb::Connection::Mode::kReadWrite))
            old->Exec("PRAGMA journal_mode = DELETE");
        if (fs::exists(log, ec))
            throw failed("the database is in use (its write-ahead log is open); nothing replaced");
    }
    fs::rename(temporary, db_path, ec);
    if (ec) throw failed("cannot replace the database: " + ec.message());
    cleanup.keep = true;
}

std::string LoadObjectDatabaseFile(const std::string& yaml_path, const std::string& out_dir) {
    fs::path source(yaml_path);
    std::string extension = source.extension().string();
    if (extension != ".yaml" && extension != ".yml")
        throw InputError(yaml_path, 0, "expected a .yaml file (its name names the database)");
    std::ifstream in(yaml_path, std::ios::binary);
    if (!in) throw InputError(yaml_path, 0, "cannot read the file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw InputError(yaml_path, 0, "cannot read the file");

    std::error_code ec;
    fs::create_directories(out_dir, ec);
    if (ec) throw InputError(out_dir, 0, "cannot create the directory: " + ec.message());
    std::string db_path = (fs::path(out_dir) / source.stem()).string();
    LoadObjectDatabase(text.str(), yaml_path, db_path);
    return db_path;
}

void DumpObjectDatabase(const std::string& db_path, std::ostream& out) {
    auto conn = odb::Acquire(db_path, false);
    if (!conn) throw InputError(db_path, 0, "not an object database");
    std::vector<std::string> names;
    if (!conn->ListObjects(names)) throw InputError(db_path, 0, conn->LastError());
    if (names.empty()) {
        out << "objects: []\n";
        return;
    }
    out << "objects:\n";
    for (const std::string& name : names) {
        odb::ObjectId id = conn->FindObject(name);
        std::string inherits;
        std::vector<std::pair<std::string, SlotValue>> slots;
        if (!conn->Inherits(id, inherits) || !conn->ListSlots(id, slots))
            throw InputError(db_path, 0, conn->LastError());
        out << "  - name: " << Scalar(name) << '\n';
        if (!inherits.empty()) out << "    inherits: " << Scalar(inherits) << '\n';
        if (slots.empty()) continue;
        out << "    slots:\n";
        for (const auto& [slot, value] : slots) {
            // A YAML reader takes a key written in line ("key: value") only up to 1024
            // characters; a longer one is written as an explicit key ("? key" then ": value").
            const std::string key = Scalar(slot);
            if (key.size() <= kLongestInlineKey)
                out << "      " << key << ": ";
            else
                out << "      ? " << key << "\n      : ";
            DumpValue(value, out);
        }
    }
}

}  // namespace wb
