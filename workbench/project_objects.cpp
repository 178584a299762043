// The project handles of src/host/qv_project.h over the project store: project, simulation
// case, areas, components and trial items, streams, simulation-case objects, the
// configuration record and connectors. Nothing is thrown into the module: a store failure
// makes the call give 0 (or a handle that is not valid).
#include <charconv>
#include <exception>

#include "host/qv_project.h"
#include "host_counters.h"
#include "project_impl.h"
#include "workbench.h"

namespace {
// A store failure the module only sees as 0: kept for the command line's diagnosis.
void NoteFailure(const std::exception& e) { wb::Host::Get().NoteProblem(e.what()); }
}  // namespace

namespace wb::project {

namespace {

// The store state behind an owner handle, when it is of the wanted kind and still there.
template <typename T>
T* Owner(const CqvBase* owner) {
    // Gives null for a null owner, for a handle whose state is of another kind (a NullImpl among
    // them), and for an object that has since been removed. The pointer is borrowed: it still
    // belongs to the owner handle and must not outlive it.
    if (!owner) return nullptr;
    auto* impl = dynamic_cast<T*>(owner->Impl());
    if (!impl) return nullptr;
    try {
        return impl->Valid() ? impl : nullptr;
    } catch (const std::exception& e) {
        NoteFailure(e);
        return nullptr;
    }
}

CqvImpl* OpenItemInStore(const char* name, int class_code, CqvBase* owner, int create);

// Counted, and timed as a possible trial-name probe.
CqvImpl* OpenItem(const char* name, int class_code, CqvBase* owner, int create) {
    // Opens that find nothing are counted too. The state passed to ItemOpened is never null, since
    // OpenItemInStore answers a failed open with a NullImpl.
    wb::counters::Count(wb::counters::kItemOpen);
    const double t0 = wb::counters::OpenTime(create != 0);
    CqvImpl* impl = OpenItemInStore(name, class_code, owner, create);
    wb::counters::ItemOpened(impl, t0, create != 0);
    return impl;
}

CqvImpl* OpenItemInStore(const char* name, int class_code, CqvBase* owner, int create) {
    try {
        // A null or empty name is turned away before the owner is looked at, so no object can be
        // created under an empty name.
        if (!name || !*name) return new NullImpl;
        const StoredImpl* parent = nullptr;
        if (class_code == kClassArea)
            parent = Owner<ProjectImpl>(owner);
        else if (class_code == kClassItem) {
            // Areas and items share ItemImpl, so the cast alone would let an item own another
            // item; the class code narrows the owner to an area.
            const ItemImpl* area = Owner<ItemImpl>(owner);
            if (area && area->Row().class_code == kClassArea) parent = area;
        }
        if (!parent) return new NullImpl;
        ProjectDb& db = *parent->Db();
        // Looked up before any write transaction, so opening a name that exists takes no write
        // lock even with create set. Asking to create an existing name simply opens it.
        if (auto row = db.Find(parent->Id(), class_code, name)) {
            auto* item = new ItemImpl(parent->Db(), std::move(*row));
            // The row was read a moment ago, so the first Valid on the new handle can be answered
            // without a query while the store's stamp stays the same.
            item->KnownToExist();
            return item;
        }
        if (!create) return new NullImpl;
        // Looked up again inside the write transaction: another process may have made it.
        ProjectDb::Transaction tx(db);
        // The first lookup may have left a remembered "none" for this name. The start of the
        // transaction drops remembered answers when another connection has committed, so this Find
        // can see a row made in between.
        std::optional<ObjectRow> row = db.Find(parent->Id(), class_code, name);
        if (!row) {
            // The fields not set here keep their defaults: no category, no item type and an empty
            // description. The empty description is what sets a trial item apart from the
            // project's own components in FindComponent and Components.
            row.emplace();
            row->class_code = class_code;
            row->parent = parent->Id();
            row->name = name;
            row->id = db.Insert(*row);
        }
        // The handle is made only after the commit. If Insert or Commit throws, the transaction
        // rolls back and the caller gets a NullImpl, not a handle to a row that was never stored.
        tx.Commit();
        return new ItemImpl(parent->Db(), *row);
    } catch (const std::exception& e) {
        NoteFailure(e);
        return new NullImpl;
    }
}

// A null state counts as not valid, so the handle classes can pass impl_ on unchecked.
bool IsValid(const CqvImpl* impl) {
    try {
        return impl && impl->Valid();
    } catch (const std::exception& e) {
        NoteFailure(e);
        return false;
    }
}

// Null for a null state, a NullImpl and every other kind that is not an area, component or trial
// item, so callers need only one test.
ItemImpl* Item(CqvImpl* impl) { return dynamic_cast<ItemImpl*>(impl); }

// The component row behind a valid item handle, re-read so that its codes are current.
std::optional<ObjectRow> ComponentRow(CqvImpl* impl) {
    // Gives nothing for an area as well. Get may throw, so callers keep this call inside their own
    // try block.
    ItemImpl* item = Item(impl);
    if (!item || item->Row().class_code != kClassItem) return std::nullopt;
    return item->Db()->Get(item->Id());
}

}  // namespace

// ---- StoredImpl

StoredImpl::StoredImpl(std::shared_ptr<ProjectDb> db, ObjectRow row, bool hold)
    : db_(std::move(db)), row_(std::move(row)), hold_(hold && db_) {
    // hold_ was computed from the member db_, because the parameter had already been moved from.
    // That relies on db_ being declared before hold_ in the class.
    if (hold_) db_->Hold();
}

StoredImpl::~StoredImpl() {
    // Pairs with the one Hold of the constructor; copying is deleted so that the count stays
    // matched. The body runs before db_ is destroyed, so the connection is still there to be
    // released.
    if (hold_) db_->Release();
}

// The CqvImpl operations are called from the shared slot code, which passes no exception on:
// a store failure reads as "no such slot" or "not written".
namespace {
// For operations that answer with a bool. The exception is noted and becomes false, so a caller
// cannot tell a store failure from a plain "no".
template <typename F>
bool Guarded(F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        NoteFailure(e);
        return false;
    }
}
}  // namespace

bool StoredImpl::Valid() const {
    return Guarded([&] {
        if (!db_) return false;
        const std::uint64_t stamp = db_->Stamp();
        // Stamp 0 means that nothing is remembered, so the store must be asked. Otherwise an equal
        // stamp proves no object came or went: with transaction count 3 and change count 5 the
        // stamp is (3 << 24) + 5 = 50331653, and one insert makes it 50331654, which forces a new
        // check.
        if (stamp != 0 && stamp == checked_at_) return exists_;
        const bool exists = db_->Exists(row_.id);
        // Read again, not copied from stamp: Exists may itself have started the shared read
        // transaction, and the earlier value would then never match on the next call.
        checked_at_ = db_->Stamp();
        exists_ = exists;
        return exists;
    });
}

void StoredImpl::KnownToExist() const {
    // A stamp of 0 is harmless here, since Valid uses exists_ only when the current stamp is not
    // 0.
    checked_at_ = db_ ? db_->Stamp() : 0;
    exists_ = true;
}

bool StoredImpl::ReadSlot(const std::string& slot, SlotValue& value) const {
    return Guarded([&] { return db_->ReadSlot(row_.id, slot, value); });
}

bool StoredImpl::WriteSlot(const std::string& slot, const SlotValue& value) {
    return Guarded([&] {
        // Refuses the write for a removed object, so no slot is stored under an id without a row.
        if (!db_->Exists(row_.id)) return false;
        ProjectDb::Transaction tx(*db_);
        db_->WriteSlot(row_.id, slot, value);
        tx.Commit();
        return true;
    });
}

bool StoredImpl::ListSlots(SlotList& slots) const {
    return Guarded([&] {
        if (!db_->Exists(row_.id)) return false;
        // Assigned only once the whole list has been read, so a store failure leaves the caller's
        // list as it was.
        slots = db_->ListSlots(row_.id);
        return true;
    });
}

// ---- StreamImpl

bool StreamImpl::ReadSlot(const std::string& slot, SlotValue& value) const {
    // For types 3005 and 3205 the test stops here with false, and the store is not asked.
    return StreamHasOwnValues(row_.class_code) && StoredImpl::ReadSlot(slot, value);
}

bool StreamImpl::WriteSlot(const std::string& slot, const SlotValue& value) {
    return StreamHasOwnValues(row_.class_code) && StoredImpl::WriteSlot(slot, value);
}

bool StreamImpl::ListSlots(SlotList& slots) const {
    if (StreamHasOwnValues(row_.class_code)) return StoredImpl::ListSlots(slots);
    // Clears what the caller's list held before. The result then separates a stream that has no
    // slots (true, empty list) from one that is gone (false).
    slots.clear();
    return Valid();
}

// ---- ItemImpl

bool ItemImpl::ReadSlot(const std::string& slot, SlotValue& value) const {
    for (const auto& [name, pending] : pending_)
        if (name == slot) {
            // A pending value must not make a removed object look readable, so existence is
            // checked before it is handed out.
            if (!Valid()) return false;
            value = pending;
            return true;
        }
    return StoredImpl::ReadSlot(slot, value);
}

// True means that the value was accepted by this handle, not that it is stored; Commit does that.
bool ItemImpl::WriteSlot(const std::string& slot, const SlotValue& value) {
    if (!Valid()) return false;
    for (auto& [name, pending] : pending_)
        if (name == slot) {
            // Replaced in place, so a slot occurs at most once in pending_ and keeps the position
            // of its first setting. ReadSlot and WriteNow rely on this when they stop at the first
            // match.
            pending = value;
            return true;
        }
    pending_.emplace_back(slot, value);
    return true;
}

bool ItemImpl::ListSlots(SlotList& slots) const {
    // Stored values come first, then the pending ones are laid over them. With A=1, B=2 stored and
    // C=9, A=5 pending, C is appended and A is replaced, giving A=5, B=2, C=9.
    if (!StoredImpl::ListSlots(slots)) return false;
    for (const auto& [name, pending] : pending_) {
        bool found = false;
        for (auto& [stored_name, stored] : slots)
            if (stored_name == name) {
                stored = pending;
                found = true;
                break;
            }
        if (!found) slots.emplace_back(name, pending);
    }
    return true;
}

bool ItemImpl::ReadCommitted(const std::string& slot, SlotValue& value) const {
    // The qualified call goes past this class's own ReadSlot. With A=1 stored and A=5 pending,
    // this gives 1 where ReadSlot gives 5.
    return StoredImpl::ReadSlot(slot, value);
}

bool ItemImpl::WriteNow(const std::string& slot, const SlotValue& value) {
    // The store is written first, so a refused write leaves the pending value in place. Pending
    // values of other slots go on waiting for Commit.
    if (!StoredImpl::WriteSlot(slot, value)) return false;
    for (auto it = pending_.begin(); it != pending_.end(); ++it)
        if (it->first == slot) {
            pending_.erase(it);
            // One match is all there can be, and the loop has to end here because erase
            // invalidates the iterator.
            break;
        }
    return true;
}

bool ItemImpl::Commit() {
    if (!Valid()) return false;
    // If any write throws, the transaction's destructor rolls all of them back. With nothing
    // pending, an empty transaction is committed and the result is still true.
    ProjectDb::Transaction tx(*db_);
    for (const auto& [name, value] : pending_) db_->WriteSlot(row_.id, name, value);
    tx.Commit();
    // Cleared only after the commit went through. An exception before this point passes to the
    // caller with every pending value kept, so Commit can be tried again.
    pending_.clear();
    return true;
}

bool ItemImpl::Delete() {
    pending_.clear();
    ProjectDb::Transaction tx(*db_);
    // Held until after the commit: when that throws, no success is reported for a removal that was
    // rolled back.
    bool removed = db_->Remove(row_.id);
    tx.Commit();
    return removed;
}

}  // namespace wb::project

using namespace wb::project;

// ---- CqvProject, CqvSimCase

CqvProject::CqvProject(CqvImpl* impl) : CqvBaseObject(impl ? impl : new NullImpl) {}
CqvProject::~CqvProject() = default;
// The full qualification is needed: inside this member the plain name IsValid finds the member
// itself, which hides the free function. The other handle classes do the same.
int CqvProject::IsValid() const { return ::wb::project::IsValid(impl_) ? 1 : 0; }

CqvSimCase::CqvSimCase(CqvImpl* impl) : CqvBaseObject(impl ? impl : new NullImpl) {}
CqvSimCase::~CqvSimCase() = default;
int CqvSimCase::IsValid() const { return ::wb::project::IsValid(impl_) ? 1 : 0; }

// ---- CqvItemObject, CqvProjectObject

int CqvItemObject::Exists() const {
    wb::counters::Count(wb::counters::kItemCheck);
    return ::wb::project::IsValid(impl_) ? 1 : 0;
}

// Construction gives a handle even when nothing could be opened or created; the caller learns of
// it through IsValid or Exists.
CqvProjectObject::CqvProjectObject(const char* name, int class_code, CqvBase* owner, int create)
    : CqvItemObject(OpenItem(name, class_code, owner, create)) {}

CqvProjectObject::CqvProjectObject(CqvImpl* impl) : CqvItemObject(impl ? impl : new NullImpl) {}

CqvProjectObject::~CqvProjectObject() = default;

int CqvProjectObject::IsValid() const {
    wb::counters::Count(wb::counters::kItemCheck);
    return ::wb::project::IsValid(impl_) ? 1 : 0;
}

int CqvProjectObject::Commit() {
    wb::counters::Count(wb::counters::kItemCommit);
    wb::counters::ItemUsed(impl_);
    ItemImpl* item = Item(impl_);
    try {
        // ItemImpl::Commit, unlike the slot operations, lets store exceptions out, so they have to
        // be caught here.
        return item && item->Commit() ? 1 : 0;
    } catch (const std::exception& e) {
        NoteFailure(e);
        return 0;
    }
}

int CqvProjectObject::Delete() {
    wb::counters::Count(wb::counters::kItemDelete);
    wb::counters::ItemUsed(impl_);
    ItemImpl* item = Item(impl_);
    try {
        return item && item->Delete() ? 1 : 0;
    } catch (const std::exception& e) {
        NoteFailure(e);
        return 0;
    }
}

namespace {
int EvaluateItem(CqvImpl* impl, int* result1, int* result2, int* result3) {
    // Zeroed before any check, so the caller finds 0 in them on each failing path too. Any of the
    // three pointers may be null.
    for (int* result : {result1, result2, result3})
        if (result) *result = 0;
    ItemImpl* item = Item(impl);
    // An area is also an ItemImpl, but only components and trial items are costed.
    if (!item || item->Row().class_code != kClassItem) return 0;
    try {
        // Costing reads committed values only, so "cards" set on the handle must be committed
        // before they count.
        return item->Valid() && EvaluateCost(*item) ? 1 : 0;
    } catch (const std::exception& e) {
        NoteFailure(e);
        return 0;
    }
}
}  // namespace

int CqvProjectObject::Evaluate(const char* name, QV_SPECS_TYPE type, int* result1, int* result2,
                               int* result3) {
    wb::counters::Count(wb::counters::kItemEvaluate);
    wb::counters::ItemUsed(impl_);
    // Counted whether or not the item can be costed.
    wb::Host::Get().CountEvaluation();
    const double t0 = wb::counters::Timing() ? wb::counters::Now() : 0;
    int costed = EvaluateItem(impl_, result1, result2, result3);
    if (wb::counters::Timing()) wb::counters::EvaluateTook(wb::counters::Now() - t0);
    return costed;
}

int CqvProjectObject::GetPortFunction(const char* connector, std::string& text) const {
    wb::counters::Count(wb::counters::kConnector);
    wb::counters::ItemUsed(impl_);
    if (!connector) return 0;
    ItemImpl* item = Item(impl_);
    if (!item || item->Row().class_code != kClassItem) return 0;
    try {
        auto row = item->Db()->Connector(item->Id(), connector);
        // A connector without a port function gives 0 and leaves text alone; one whose port
        // function is an empty string gives 1 and an empty text.
        if (!row || !row->port_function) return 0;
        text = *row->port_function;
        return 1;
    } catch (const std::exception& e) {
        NoteFailure(e);
        return 0;
    }
}

CqvConnectorList* CqvProjectObject::GetConnectors(int direction, int option, void* unused) const {
    wb::counters::Count(wb::counters::kConnector);
    wb::counters::ItemUsed(impl_);
    ItemImpl* item = Item(impl_);
    if (!item || item->Row().class_code != kClassItem) return nullptr;
    try {
        std::vector<ConnectorRow> rows = item->Db()->Connectors(item->Id());
        // Null therefore stands for an item without connectors as well as for a store failure; an
        // empty list is never returned.
        if (rows.empty()) return nullptr;
        auto* list = new CqvConnectorList;
        // The record names its component by row id, which is never given twice.
        for (const ConnectorRow& row : rows)
            list->Append(CqvConnectorInfoNode(std::to_string(item->Id()), row.name));
        return list;
    } catch (const std::exception& e) {
        NoteFailure(e);
        return nullptr;
    }
}

int CqvProjectObject::GetCategoryCode(std::string& text) const {
    wb::counters::Count(wb::counters::kProjectRead);
    wb::counters::ItemUsed(impl_);
    try {
        auto row = ComponentRow(impl_);
        // Also 0 for an area, for a component removed since the handle was opened, and for a trial
        // item, which OpenItemInStore creates without a category.
        if (!row || !row->category) return 0;
        text = *row->category;
        return 1;
    } catch (const std::exception& e) {
        NoteFailure(e);
        return 0;
    }
}

int CqvProjectObject::GetItemTypeCode(std::string& text) const {
    wb::counters::Count(wb::counters::kProjectRead);
    wb::counters::ItemUsed(impl_);
    try {
        auto row = ComponentRow(impl_);
        if (!row || !row->item_type) return 0;
        text = *row->item_type;
        return 1;
    } catch (const std::exception& e) {
        NoteFailure(e);
        return 0;
    }
}

// ---- Connectors

CqvConnector::CqvConnector(CqvImpl* impl) : CqvBase(impl ? impl : new NullImpl) {}
CqvConnector::~CqvConnector() = default;

const CqvObjectInfoNode* CqvConnector::GetConnectedInfo() const {
    // The node lies inside the ConnectorImpl, so the pointer is good only as long as that state
    // lives.
    auto* connector = dynamic_cast<ConnectorImpl*>(impl_);
    return connector ? &connector->Node() : nullptr;
}

CqvConnector* CqvConnectorInfoNode::InstantiateConnector(CqvProject* project, int option) const {
    wb::counters::Count(wb::counters::kConnector);
    ProjectImpl* store = Owner<ProjectImpl>(project);
    if (!store) return nullptr;
    std::int64_t component = 0;
    const char* end = component_.data() + component_.size();
    // component_ is the row id as text, written by GetConnectors. "42" parses to 42; "42x" stops
    // before the end and is refused, as are an empty text and a number too large for 64 bits.
    // from_chars reports errors without throwing, so this can stand outside the try block.
    auto [stop, error] = std::from_chars(component_.data(), end, component);
    if (error != std::errc() || stop != end) return nullptr;
    try {
        auto row = store->Db()->Connector(component, name_);
        if (!row) return nullptr;
        // The far end is copied into the new state, which keeps no link to the store. It stays
        // valid and unchanged even if the connector's component is removed later.
        return new CqvConnector(new ConnectorImpl(row->name, row->object_name, row->class_id));
    } catch (const std::exception& e) {
        NoteFailure(e);
        return nullptr;
    }
}

CqvConnectorList::~CqvConnectorList() = default;
int CqvConnectorList::GetLength() const { return static_cast<int>(nodes_.size()); }
const CqvConnectorInfoNode* CqvConnectorList::GetAt(int index) const {
    if (index < 0 || index >= GetLength()) return nullptr;
    return &nodes_[static_cast<std::size_t>(index)];
}
void CqvConnectorList::Append(const CqvConnectorInfoNode& node) { nodes_.push_back(node); }

// ---- Streams, simulation-case objects, configuration record

namespace {

CqvImpl* OpenStream(const char* name, int type, CqvProject* project) {
    ProjectImpl* store = Owner<ProjectImpl>(project);
    if (!name || !store || !IsStreamType(type)) return new NullImpl;
    try {
        // A stream of type 3005 or 3205 opens as a valid handle too; it is StreamImpl that then
        // refuses its slots.
        if (auto row = store->Db()->FindStream(type, name))
            return new StreamImpl(store->Db(), *row);
    } catch (const std::exception& e) {
        NoteFailure(e);
    }
    return new NullImpl;
}

CqvImpl* OpenSimCaseObject(const char* name, int class_code, CqvSimCase* simcase) {
    SimCaseImpl* sim = Owner<SimCaseImpl>(simcase);
    // Only these two class codes are let through, so the internal codes of other rows cannot be
    // opened this way.
    if (!name || !sim || (class_code != kClassSimStream && class_code != kClassSimUnit))
        return new NullImpl;
    try {
        if (auto row = sim->Db()->Find(sim->Id(), class_code, name))
            return new StoredImpl(sim->Db(), *row);
    } catch (const std::exception& e) {
        NoteFailure(e);
    }
    return new NullImpl;
}

CqvImpl* OpenConfig(CqvProject* project, int type) {
    ProjectImpl* store = Owner<ProjectImpl>(project);
    if (!store || type != kClassConfig) return new NullImpl;
    try {
        std::vector<ObjectRow> rows = store->Db()->Children(store->Id(), kClassConfig);
        // The first record in stored order is taken; a store without one gives a handle that is
        // not valid.
        if (!rows.empty()) return new StoredImpl(store->Db(), rows.front());
    } catch (const std::exception& e) {
        NoteFailure(e);
    }
    return new NullImpl;
}

}  // namespace

CqvStream::CqvStream(const char* name, int type, CqvProject* project, int option)
    : CqvValueObject(OpenStream(name, type, project)) {
    // The base class is initialised first, so the stream has already been looked up here, and
    // opens that found nothing are counted as well.
    wb::counters::Count(wb::counters::kStreamOpen);
}
CqvStream::~CqvStream() = default;
int CqvStream::IsValid() const { return ::wb::project::IsValid(impl_) ? 1 : 0; }

int CqvStream::GetLineName(std::string& text) const {
    auto* stream = dynamic_cast<StreamImpl*>(impl_);
    if (!stream || !::wb::project::IsValid(stream)) return 0;
    // Taken from the row as it was read when the handle was opened; only the stream's existence is
    // checked anew.
    text = stream->Row().line_name;
    return 1;
}

CqvSimCaseObject::CqvSimCaseObject(const char* name, int class_code, CqvSimCase* simcase,
                                   int option)
    : CqvValueObject(OpenSimCaseObject(name, class_code, simcase)) {
    // Simulation-case objects and the configuration record share the counter of the streams.
    wb::counters::Count(wb::counters::kStreamOpen);
}
CqvSimCaseObject::~CqvSimCaseObject() = default;
int CqvSimCaseObject::IsValid() const { return ::wb::project::IsValid(impl_) ? 1 : 0; }

CqvProjectConfig::CqvProjectConfig(CqvProject* project, int type, const char* name, int option)
    : CqvValueObject(OpenConfig(project, type)) {
    wb::counters::Count(wb::counters::kStreamOpen);
}
CqvProjectConfig::~CqvProjectConfig() = default;
int CqvProjectConfig::IsValid() const { return ::wb::project::IsValid(impl_) ? 1 : 0; }
