// The object-database handles the module uses: CqvODB (one database file) and
// CqvGenericObject (one object in it), over the SQLite store of odb_store.h. A handle's
// writes form one transaction that ends when the handle is destroyed.
#include "host/qv_odb.h"
#include "host_counters.h"
#include "impl.h"
#include "odb_store.h"

namespace {

using wb::odb::Connection;
using wb::odb::ObjectId;

// One object in a database, looked up by name once and addressed by its id from then on. Reads go
// straight to the shared Connection, while the first change makes this handle one of the
// connection's writers. A failed open leaves id_ at 0, and every later operation then reports
// false.
class OdbObjectImpl : public CqvImpl {
  public:
    OdbObjectImpl(const char* db_path, const char* name, bool create) {
        if (!db_path || !name) return;
        name_ = name;
        // The false means a missing database file is never created here; the create argument
        // concerns only the object inside it.
        conn_ = wb::odb::Acquire(db_path, false);
        if (!conn_) return;
        // Paired with Release in the destructor. While holds remain, the connection keeps its
        // transaction open across the handles of one operation.
        conn_->Hold();
        id_ = conn_->FindObject(name_);
        // The insert runs only once a write transaction has begun, so a read-only database leaves
        // id_ at 0.
        if (id_ == 0 && create && StartWriting()) id_ = conn_->CreateObject(name_, "");
        if (id_ != 0) Checked(true);
        if (wb::counters::Recording())
            wb::counters::RecordRead(wb::counters::Read::kLookup, conn_->Path(), id_, name_);
    }
    ~OdbObjectImpl() override {
        // This handle still has its hold, so EndWrite only lowers the writer count, and the commit
        // comes from the Release that drops the last hold. With two writing handles on one file,
        // destroying the first leaves one writer and one hold; destroying the second commits both
        // handles' changes together.
        if (writing_) conn_->EndWrite();
        if (conn_) conn_->Release();
    }

    // Asked of the file again only when the connection may have changed since the last check.
    bool Valid() const override {
        if (id_ == 0) return false;
        const std::uint64_t stamp = conn_->Stamp();
        // A stamp of 0 never matches, so the file is then asked every time.
        if (stamp != 0 && stamp == checked_at_) return exists_;
        return Checked(conn_->ObjectExists(id_));
    }
    std::string Name() const override { return name_; }
    bool OdbTarget(const std::string*& path, std::int64_t& id) const override {
        // Gives path something lasting to point to when no connection was opened.
        static const std::string none;
        path = conn_ ? &conn_->Path() : &none;
        id = id_;
        return true;
    }
    bool ReadSlot(const std::string& slot, SlotValue& value) const override {
        return id_ != 0 && conn_->ReadSlot(id_, slot, value);
    }
    bool ReadSlotInherited(const std::string& slot, SlotValue& value) const override {
        return id_ != 0 && conn_->ReadSlotInherited(id_, slot, value);
    }
    bool ReadSlotText(const std::string& slot, std::string& text, bool inherited) const override {
        return id_ != 0 && conn_->ReadSlotText(id_, slot, text, inherited);
    }
    bool ListSlotNames(void (*add)(void*, const char*, int), void* context) const override {
        return id_ != 0 && conn_->ListSlotNames(id_, add, context);
    }
    bool WriteSlot(const std::string& slot, const SlotValue& value) override {
        return id_ != 0 && StartWriting() && conn_->WriteSlot(id_, slot, value);
    }
    bool ListSlots(std::vector<std::pair<std::string, SlotValue>>& slots) const override {
        return id_ != 0 && conn_->ListSlots(id_, slots);
    }
    bool Delete() {
        // The id is cleared only after the delete succeeded, so a failed delete leaves the handle
        // usable. The handle remains a writer, and the deletion is committed with its transaction.
        if (id_ == 0 || !StartWriting() || !conn_->DeleteObject(id_)) return false;
        id_ = 0;
        return true;
    }

  private:
    bool StartWriting() {
        // Joins as a writer at most once per handle, to match the single EndWrite in the
        // destructor. After a refusal writing_ stays false, so a later change asks again.
        if (!writing_) writing_ = conn_->BeginWrite();
        return writing_;
    }
    bool Checked(bool exists) const {
        checked_at_ = conn_->Stamp();
        exists_ = exists;
        return exists;
    }

    std::shared_ptr<Connection> conn_;
    // 0 means no object. A nonzero id implies that conn_ is set, which is why the methods test
    // only id_ before using the connection.
    ObjectId id_ = 0;
    std::string name_;
    bool writing_ = false;
    mutable std::uint64_t checked_at_ = 0;  // Stamp() of the last existence check
    mutable bool exists_ = false;
};

class OdbDatabaseImpl : public CqvImpl {
  public:
    OdbDatabaseImpl(const char* path, bool create) : path_(path ? path : "") {
        // Here create applies to the file: a missing one is made and an empty one is given the
        // schema. A null path opens nothing.
        if (path) conn_ = wb::odb::Acquire(path_, create);
        if (conn_) conn_->Hold();
    }
    ~OdbDatabaseImpl() override {
        if (conn_) conn_->Release();
    }
    // Tells whether the database was opened, without looking at the file again.
    bool Valid() const override { return conn_ != nullptr; }
    std::string Name() const override { return path_; }
    // Slots belong to the objects, so a database handle has none to read, write or list.
    bool ReadSlot(const std::string&, SlotValue&) const override { return false; }
    bool WriteSlot(const std::string&, const SlotValue&) override { return false; }
    bool ListSlots(std::vector<std::pair<std::string, SlotValue>>&) const override { return false; }
    bool Objects(std::vector<std::string>& names) const {
        if (conn_ && wb::counters::Recording())
            wb::counters::RecordRead(wb::counters::Read::kObjects, conn_->Path(), 0, "");
        return conn_ && conn_->ListObjects(names);
    }
    // The path as the caller gave it; the connection's own Path() may be the one resolved against
    // the source folder.
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::shared_ptr<Connection> conn_;
};

}  // namespace

// ---- CqvGenericObject ----

CqvGenericObject::CqvGenericObject(int number, const char* db_path, const char* name, int create,
                                   void* unused, int option)
    : CqvValueObject(new OdbObjectImpl(db_path, name, create != 0)) {
    wb::counters::Count(wb::counters::kObjectOpen);
}

CqvGenericObject::CqvGenericObject(CqvBase* parent, const char* db_path, const char* name,
                                   int create, void* unused, int option)
    : CqvValueObject(new OdbObjectImpl(db_path, name, create != 0)) {}

CqvGenericObject::~CqvGenericObject() = default;

int CqvGenericObject::IsValid() const {
    wb::counters::Count(wb::counters::kObjectCheck);
    return impl_->Valid() ? 1 : 0;
}
int CqvGenericObject::Exists() const {
    wb::counters::Count(wb::counters::kObjectCheck);
    return impl_->Valid() ? 1 : 0;
}
int CqvGenericObject::Delete() {
    wb::counters::Count(wb::counters::kObjectDelete);
    // The cast holds because both constructors install an OdbObjectImpl.
    return static_cast<OdbObjectImpl*>(impl_)->Delete() ? 1 : 0;
}

// ---- CqvODB ----

CqvODB::CqvODB(int number, const char* path, int create)
    : CqvBase(new OdbDatabaseImpl(path, create != 0)) {
    wb::counters::Count(wb::counters::kOdbOpen);
}

CqvODB::~CqvODB() = default;

int CqvODB::IsValid() const { return impl_->Valid() ? 1 : 0; }
int CqvODB::Exists() const { return impl_->Valid() ? 1 : 0; }

int CqvODB::GetObjects(CStrList& names) const {
    wb::counters::Count(wb::counters::kOdbObjects);
    // Names are gathered here first, so a listing that fails part-way leaves the caller's list
    // unchanged. On success they are appended in id order to what the list already has.
    std::vector<std::string> found;
    if (!static_cast<const OdbDatabaseImpl*>(impl_)->Objects(found)) return 0;
    for (const std::string& name : found) names.Append(name.c_str());
    return 1;
}

const char* CqvODB::DB() const {
    // The pointer refers to the handle's own string and is valid only as long as the handle lives.
    return static_cast<const OdbDatabaseImpl*>(impl_)->Path().c_str();
}
