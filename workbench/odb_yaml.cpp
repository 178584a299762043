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
// whole document was read, so a refused document writes nothing. The text is read as a stream
// and written object by object in one transaction (by a second thread, while the text is
// read): memory holds a few objects, not the file.

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_set>

#include "c_number.h"
#include "name_text.h"
#include "odb_store.h"
#include "value_checks.h"
#include "workbench.h"
#include "yaml_stream.h"

namespace fs = std::filesystem;

namespace wb {

namespace {

// One object as parsed, held in memory until the whole document has been accepted. An empty
// inherits means no parent, which is why the parser refuses an inherits key with an empty text.
struct ObjectText {
    std::string name;
    std::string inherits;
    // One-based line of the inherits value, kept because the parent's name is checked after the
    // loop over the YAML nodes. It stays 0 when there is no such key.
    int inherits_line = 0;
    // A vector rather than a map, so the slots reach WriteSlot in document order, which becomes
    // their stored order and the order of a later dump.
    std::vector<std::pair<std::string, SlotValue>> slots;
};

using yamls::Tree;

// The document read as a stream: each entry of 'objects' is checked and handed to the writer as
// soon as it is complete, so only one object is in memory at a time (and the names, for the
// checks across objects). A refusal is kept and reported once the whole text is read, so that
// the order of refusals is that of a reader of the whole document: a syntax error or a second
// document first, then the keys of the document, then the objects in order, then the
// inheritance.
class Reader : public yamls::Loader {
  public:
    using Writer = std::function<void(ObjectText&&)>;
    // database: the database's name, which tells what its slots mean ("COST" holds prices).
    Reader(std::string source, std::string database, Writer writer)
        : source_(std::move(source)), database_(std::move(database)), writer_(std::move(writer)) {}

    void Read(std::istream& in) {
        if (!yamls::ReadOneDocument(in, source_, "a database text holds one document", *this))
            throw InputError(source_, 0, "expected a mapping with the key 'objects'");
        if (root_error_) throw *root_error_;
        if (!has_objects_) throw InputError(source_, root_line_, "no 'objects' list");
        if (object_error_) throw *object_error_;
        for (const auto& [name, inherits, line] : inheriting_)
            if (!names_.count(inherits))
                throw InputError(source_, line,
                                 "object '" + name + "' inherits '" + inherits +
                                     "', which is not an object of this database");
    }

    // The root mapping and whatever lies directly under it come in parts; an object whole.
    bool Streams(int depth, Tree::Kind kind, int line) override {
        if (depth == 0) {
            root_line_ = line;
            return kind == Tree::kMap;
        }
        if (depth != 1) return false;
        in_objects_ = objects_next_ && kind == Tree::kSequence;
        if (objects_next_ && !in_objects_)
            KeepObjectError(InputError(source_, line, "'objects' must be a list of objects"));
        objects_next_ = false;
        return true;
    }

    void Key(int depth, Tree&& key) override {
        if (depth != 1) return;
        if (root_error_) return;
        if (key.kind != Tree::kScalar) {
            root_error_ = InputError(source_, key.line, "a key must be a text");
        } else if (key.text != "objects") {
            root_error_ = InputError(source_, key.line,
                                     "unknown key '" + key.text + "' (expected 'objects')");
        } else if (has_objects_) {
            root_error_ = InputError(source_, key.line, "'objects' given twice");
        } else {
            has_objects_ = true;
            objects_next_ = true;
        }
    }

    void Node(int depth, Tree&& node) override {
        if (depth == 0) {
            root_error_ = InputError(source_, node.line, "expected a mapping with the key 'objects'");
        } else if (depth == 1) {
            if (objects_next_)
                KeepObjectError(
                    InputError(source_, node.line, "'objects' must be a list of objects"));
            objects_next_ = false;
        } else if (depth == 2 && in_objects_ && !root_error_ && !object_error_) {
            ObjectText object;
            try {
                object = Object(node);
                if (!names_.insert(object.name).second)
                    Fail(node, "object '" + object.name + "' given twice");
            } catch (const InputError& e) {
                KeepObjectError(e);
                return;
            }
            if (!object.inherits.empty())
                inheriting_.emplace_back(object.name, object.inherits, object.inherits_line);
            writer_(std::move(object));  // a failed write ends the load
        }
    }

    void Close(int depth) override {
        if (depth == 1) in_objects_ = false;
    }

  private:
    void KeepObjectError(const InputError& e) {
        if (!object_error_) object_error_ = e;
    }

    [[noreturn]] void Fail(const Tree& at, const std::string& reason) const {
        throw InputError(source_, at.line, reason);
    }

    // The text of a scalar, taken out of the tree (each node is read once).
    std::string Text(Tree& node, const std::string& what) const {
        if (node.kind != Tree::kScalar) Fail(node, what + " must be a text");
        return std::move(node.text);
    }

    // Names hold no control characters (name_text.h).
    void PlainName(const Tree& at, const std::string& name, const std::string& what) const {
        std::string bad = ControlCharacterIn(name);
        if (!bad.empty()) Fail(at, what + " holds " + bad + "; a name must be plain text");
    }

    ObjectText Object(Tree& entry) {
        if (entry.kind != Tree::kMap)
            Fail(entry, "an object must be a mapping with 'name' and 'slots'");
        ObjectText object;
        bool has_name = false, has_inherits = false, has_slots = false;
        for (std::size_t i = 0; i + 1 < entry.items.size(); i += 2) {
            Tree& first = entry.items[i];
            Tree& value = entry.items[i + 1];
            std::string key = Text(first, "a key");
            if (key == "name") {
                if (has_name) Fail(first, "'name' given twice");
                has_name = true;
                object.name = Text(value, "'name'");
                if (object.name.empty()) Fail(value, "an object name must not be empty");
                PlainName(value, object.name, "the object name");
            } else if (key == "inherits") {
                if (has_inherits) Fail(first, "'inherits' given twice");
                has_inherits = true;
                object.inherits = Text(value, "'inherits'");
                object.inherits_line = value.line;
                if (object.inherits.empty()) Fail(value, "'inherits' must name an object");
            } else if (key == "slots") {
                if (has_slots) Fail(first, "'slots' given twice");
                has_slots = true;
                Slots(value, object);
            } else {
                Fail(first,
                     "unknown key '" + key + "' in an object (expected name, inherits, slots)");
            }
        }
        if (!has_name) Fail(entry, "an object without 'name'");
        return object;
    }

    void Slots(Tree& slots, ObjectText& object) {
        if (slots.kind == Tree::kNull) return;
        if (slots.kind != Tree::kMap) Fail(slots, "'slots' must be a mapping of slot names to values");
        std::unordered_set<std::string> seen;
        for (std::size_t i = 0; i + 1 < slots.items.size(); i += 2) {
            std::string name = Text(slots.items[i], "a slot name");
            PlainName(slots.items[i], name, "a slot name in object '" + object.name + "'");
            if (!seen.insert(name).second)
                Fail(slots.items[i],
                     "slot '" + name + "' given twice in object '" + object.name + "'");
            object.slots.emplace_back(name, Value(slots.items[i + 1], name));
            if (database_ != "COST") continue;
            const std::string problem = values::CostValueProblem(name, object.slots.back().second);
            if (!problem.empty())
                Fail(slots.items[i + 1], "object '" + object.name + "', slot '" + name + "': " + problem);
        }
    }

    SlotValue Value(Tree& node, const std::string& slot) {
        SlotValue value;
        if (node.kind == Tree::kScalar) {
            value.kind = SlotValue::kText;
            value.text = std::move(node.text);
        } else if (node.kind == Tree::kSequence) {
            value.kind = SlotValue::kList;
            for (Tree& entry : node.items) {
                if (entry.kind != Tree::kScalar)
                    Fail(entry, "an entry of the list of slot '" + slot + "' must be a text");
                value.list.push_back(std::move(entry.text));
            }
        } else if (node.kind == Tree::kMap) {
            value.kind = SlotValue::kNumber;
            bool has_number = false, has_units = false;
            for (std::size_t i = 0; i + 1 < node.items.size(); i += 2) {
                Tree& first = node.items[i];
                Tree& second = node.items[i + 1];
                std::string key = Text(first, "a key");
                if (key == "number") {
                    if (has_number) Fail(first, "'number' given twice");
                    has_number = true;
                    std::string text = Text(second, "'number'");
                    if (!num::Parse(text, value.number))
                        Fail(second, "slot '" + slot + "': '" + text + "' is not a number");
                } else if (key == "units") {
                    if (has_units) Fail(first, "'units' given twice");
                    has_units = true;
                    value.units = Text(second, "'units'");
                } else {
                    Fail(first, "slot '" + slot + "': unknown key '" + key +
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
    Writer writer_;
    int root_line_ = 0;
    bool has_objects_ = false;
    bool objects_next_ = false;  // the next node under the root is the value of 'objects'
    bool in_objects_ = false;
    std::optional<InputError> root_error_;
    std::optional<InputError> object_error_;
    std::unordered_set<std::string> names_;
    std::vector<std::tuple<std::string, std::string, int>> inheriting_;
};

// A name for the temporary file beside target, not used by anyone else in this process.
std::string TemporaryBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    return target + ".loading-" + std::to_string(random()) + "-" + std::to_string(++counter);
}

// Used while another error is being reported, so its own failures are dropped through ec. The
// "-journal" file is SQLite's rollback journal, which can remain after an interrupted transaction.
void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    fs::remove(path + "-journal", ec);
}

// ---- dump ----

// Longest key written in line, in bytes (a reader's limit counts characters, so bytes are safe).
constexpr std::size_t kLongestInlineKey = 1000;

// Tells whether text can stand without quotes wherever the dump puts it: as a key, a value, or
// inside [ ] and { }. Colon, comma, brackets and # therefore force quotes. "M-12 bolt" and 20 stay
// plain, since the loader reads scalars as text; "a:b" and "-5" are quoted.
bool IsPlain(const std::string& text) {
    // Unquoted, these would come back as Null nodes, which the loader refuses.
    if (text.empty() || text == "null" || text == "Null" || text == "NULL" || text == "~")
        return false;
    if (!std::isalnum(static_cast<unsigned char>(text[0]))) return false;
    // YAML drops blanks at the end of a plain scalar, so the text would come back shorter.
    if (text.back() == ' ') return false;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80 || std::isalnum(u)) continue;
        if (std::string_view(" _.()/+-%'&*=<>;^$@").find(c) == std::string_view::npos) return false;
    }
    return true;
}

// Writes the double-quoted YAML form, which can carry control characters. Bytes from 0x80 up pass
// unchanged, so UTF-8 text stays readable.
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
            // A raw line break inside double quotes would be folded by the YAML reader, typically
            // into a space, so it has to be escaped.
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
                    // Two hex digits, high half first: byte 0x1B gives 1 and 11, written as \x1B.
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
    // "|-" strips line breaks at the end, so a text ending in one would lose it and is quoted
    // instead.
    if (text.find('\n') == std::string::npos || text.back() == '\n') return false;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7F) return false;
    }
    // The reader takes the block's indentation from its first non-empty line. A blank or tab at
    // the start of that line would be counted as indentation or rejected, so such texts are
    // quoted; blanks starting later lines do no harm.
    std::size_t first = text.find_first_not_of('\n');
    return first != std::string::npos && text[first] != ' ' && text[first] != '\t';
}

// Expects the key and its ": " to be written already, and ends the line itself in every branch.
// The forms match what Reader::Value accepts, so the kind of a value survives a dump and a reload.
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
                    // Eight blanks are deeper than the slot key's six, which keeps the line inside
                    // the block. Empty lines need no indentation: "a\n\nb" gives an indented a, an
                    // empty line and an indented b.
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

namespace {

// Writes the objects the reader hands over on a thread of its own, so that reading the text and
// writing the database overlap. Objects of at most kQueuedBytes wait (one always may, however
// big). The first failed write is thrown by the next Push, or by Finish.
class BackgroundWriter {
  public:
    using Write = std::function<void(const ObjectText&)>;
    explicit BackgroundWriter(Write write) : write_(std::move(write)), thread_([this] { Run(); }) {}
    ~BackgroundWriter() { Stop(true); }
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void Push(ObjectText&& object) {
        const std::size_t size = SizeOf(object);
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [&] { return error_ || queue_.empty() || queued_ + size <= kQueuedBytes; });
        if (error_) std::rethrow_exception(error_);
        queued_ += size;
        queue_.emplace_back(std::move(object), size);
        ready_.notify_one();
    }
    // Writes what waits and ends the thread; throws the first failed write.
    void Finish() {
        Stop(false);
        if (error_) std::rethrow_exception(error_);
    }

  private:
    static constexpr std::size_t kQueuedBytes = 32u * 1024u * 1024u;

    static std::size_t SizeOf(const ObjectText& object) {
        std::size_t size = object.name.size() + object.inherits.size() + 64;
        for (const auto& [slot, value] : object.slots) {
            size += slot.size() + value.text.size() + value.units.size() + 64;
            for (const std::string& entry : value.list) size += entry.size() + 32;
        }
        return size;
    }

    // Ends the thread, after writing what waits unless drop.
    void Stop(bool drop) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (drop) queue_.clear();
            done_ = true;
            ready_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
    }

    void Run() {
        for (;;) {
            std::pair<ObjectText, std::size_t> next;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [&] { return done_ || !queue_.empty(); });
                if (queue_.empty()) return;
                next = std::move(queue_.front());
                queue_.pop_front();
            }
            try {
                write_(next.first);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex_);
                error_ = std::current_exception();
                queue_.clear();
                room_.notify_all();
                return;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            queued_ -= next.second;
            room_.notify_all();
        }
    }

    Write write_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<std::pair<ObjectText, std::size_t>> queue_;
    std::size_t queued_ = 0;
    bool done_ = false;
    std::exception_ptr error_;
    std::thread thread_;  // last: starts once the rest is there
};

// Reads the text of in and writes it, object by object, into a new database built beside
// db_path inside one transaction, then puts it in place of db_path; a refused text or a failed
// write leaves db_path as it was and no temporary file.
void LoadFromStream(std::istream& in, const std::string& source, const std::string& db_path) {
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
        // The slots of an object are stored in the order of their names, so a large object's
        // rows go in all over its part of the file: a page cache that holds that part keeps
        // the load from reading and writing the same pages again (the cache grows only as
        // far as the database does).
        conn->Exec("PRAGMA cache_size = -65536");
        if (!conn->Exec("BEGIN IMMEDIATE")) throw failed(conn->LastError());
        try {
            BackgroundWriter writer([&](const ObjectText& object) {
                odb::ObjectId id = conn->CreateObject(object.name, object.inherits);
                if (id == 0)
                    throw failed("object \"" + object.name + "\" cannot be stored: " +
                                 conn->LastError());
                int position = 0;
                for (const auto& [slot, value] : object.slots)
                    if (!conn->InsertNewSlot(id, slot, ++position, value))
                        throw failed("object \"" + object.name + "\", slot \"" + slot +
                                     "\" cannot be stored: " + conn->LastError());
            });
            Reader reader(source, fs::path(db_path).filename().string(),
                          [&](ObjectText&& object) { writer.Push(std::move(object)); });
            reader.Read(in);
            // A read that failed part-way looks like the end of the text to the parser.
            if (in.bad()) throw InputError(source, 0, "cannot read the file");
            writer.Finish();
        } catch (...) {  // the writer's thread has ended here
            conn->Exec("ROLLBACK");
            conn.reset();
            RemoveQuietly(temporary);
            throw;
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

}  // namespace

void LoadObjectDatabase(const std::string& yaml_text, const std::string& source,
                        const std::string& db_path) {
    std::istringstream in(yaml_text);
    LoadFromStream(in, source, db_path);
}

std::string LoadObjectDatabaseFile(const std::string& yaml_path, const std::string& out_dir) {
    fs::path source(yaml_path);
    std::string extension = source.extension().string();
    if (extension != ".yaml" && extension != ".yml")
        throw InputError(yaml_path, 0, "expected a .yaml file (its name names the database)");
    std::ifstream in(yaml_path, std::ios::binary);
    if (!in) throw InputError(yaml_path, 0, "cannot read the file");

    std::error_code ec;
    fs::create_directories(out_dir, ec);
    if (ec) throw InputError(out_dir, 0, "cannot create the directory: " + ec.message());
    std::string db_path = (fs::path(out_dir) / source.stem()).string();
    LoadFromStream(in, yaml_path, db_path);
    return db_path;
}

// Writes object by object, so out may already hold part of the text when a later read fails and
// throws.
void DumpObjectDatabase(const std::string& db_path, std::ostream& out) {
    auto conn = odb::Acquire(db_path, false);
    if (!conn) throw InputError(db_path, 0, "not an object database");
    std::vector<std::string> names;
    if (!conn->ListObjects(names)) throw InputError(db_path, 0, conn->LastError());
    if (names.empty()) {
        // A bare "objects:" would read back as null, which the loader refuses; an explicit empty
        // list loads as an empty database.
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
            // The length is that of the written form, with quotes and escapes: a name of 500
            // double quotes becomes 500 * 2 + 2 = 1002 bytes and gets the explicit form.
            if (key.size() <= kLongestInlineKey)
                out << "      " << key << ": ";
            else
                out << "      ? " << key << "\n      : ";
            DumpValue(value, out);
        }
    }
}

}  // namespace wb
