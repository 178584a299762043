// The states behind the project handles of src/host/qv_project.h. Every handle made from a
// project store holds one of these, and through it the store's shared connection.
//
// Value visibility: values set on a project object (area, component, trial item) wait in its
// handle until Commit writes them all in one transaction. The handle that set them reads them
// back at once (its own view: committed values overlaid with its pending ones); other handles,
// the connectors, and Evaluate see only committed values. A handle that goes without Commit
// drops its pending values. Streams, simulation-case objects, criteria sections and the
// configuration record have no Commit: a value set on them is written at once.
// Host-internal: never included by the module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/qv_project.h"
#include "impl.h"
#include "project_db.h"

namespace wb::project {

// The state of a handle that refers to nothing: not valid, no name, no slots.
class NullImpl : public CqvImpl {
public:
    bool Valid() const override { return false; }
    std::string Name() const override { return {}; }
    bool ReadSlot(const std::string&, SlotValue&) const override { return false; }
    bool WriteSlot(const std::string&, const SlotValue&) override { return false; }
    bool ListSlots(SlotList&) const override { return false; }
};

// An object row of the store; slots read from and written to the store directly. A handle made
// for the module holds the store's shared read transaction while it lives (ProjectDb::Hold);
// the store's own project and simulation-case handles do not.
class StoredImpl : public CqvImpl {
public:
    StoredImpl(std::shared_ptr<ProjectDb> db, ObjectRow row, bool hold = true);
    ~StoredImpl() override;
    StoredImpl(const StoredImpl&) = delete;
    StoredImpl& operator=(const StoredImpl&) = delete;
    // The row is still there.
    bool Valid() const override;
    std::string Name() const override { return row_.name; }
    bool ReadSlot(const std::string& slot, SlotValue& value) const override;
    bool WriteSlot(const std::string& slot, const SlotValue& value) override;
    bool ListSlots(SlotList& slots) const override;

    const std::shared_ptr<ProjectDb>& Db() const { return db_; }
    // The row was just found in the store: Valid need not ask while nothing changed.
    void KnownToExist() const;
    const ObjectRow& Row() const { return row_; }
    std::int64_t Id() const { return row_.id; }

protected:
    std::shared_ptr<ProjectDb> db_;
    ObjectRow row_;
    bool hold_;
    mutable std::uint64_t checked_at_ = 0;  // the store's Stamp() at the last existence check
    mutable bool exists_ = false;
};

// The project row; also what the store's CqvProject holds.
class ProjectImpl : public StoredImpl {
public:
    ProjectImpl(std::shared_ptr<ProjectDb> db, ObjectRow row)
        : StoredImpl(std::move(db), std::move(row), false) {}
};

// The simulation-case row; what the store's CqvSimCase holds.
class SimCaseImpl : public StoredImpl {
public:
    SimCaseImpl(std::shared_ptr<ProjectDb> db, ObjectRow row)
        : StoredImpl(std::move(db), std::move(row), false) {}
};

// A stream: types 3005 and 3205 carry no values of their own (they read nothing and refuse
// every write), the others behave as stored objects.
class StreamImpl : public StoredImpl {
public:
    using StoredImpl::StoredImpl;
    bool ReadSlot(const std::string& slot, SlotValue& value) const override;
    bool WriteSlot(const std::string& slot, const SlotValue& value) override;
    bool ListSlots(SlotList& slots) const override;
};

// An area, component or trial item: values set wait in the handle until Commit.
class ItemImpl : public StoredImpl {
public:
    using StoredImpl::StoredImpl;
    bool ReadSlot(const std::string& slot, SlotValue& value) const override;
    bool WriteSlot(const std::string& slot, const SlotValue& value) override;
    bool ListSlots(SlotList& slots) const override;

    // Committed values only (what Evaluate costs).
    bool ReadCommitted(const std::string& slot, SlotValue& value) const;
    // Writes a value straight to the store (its own transaction) and drops a pending value of
    // the same slot, so the handle reads the stored one.
    bool WriteNow(const std::string& slot, const SlotValue& value);
    // Writes every pending value in one transaction; false (pending values kept) when the
    // object is gone or the store refuses.
    bool Commit();
    // Removes the object with everything it owns; pending values are dropped.
    bool Delete();

private:
    SlotList pending_;  // in the order first set
};

// A connector instantiated in the project: the record of its far end.
class ConnectorImpl : public CqvImpl {
public:
    ConnectorImpl(std::string name, std::string object_name, int class_id)
        : name_(std::move(name)), node_(object_name, class_id) {}
    bool Valid() const override { return true; }
    std::string Name() const override { return name_; }
    bool ReadSlot(const std::string&, SlotValue&) const override { return false; }
    bool WriteSlot(const std::string&, const SlotValue&) override { return false; }
    bool ListSlots(SlotList& slots) const override {
        slots.clear();
        return true;
    }
    const CqvObjectInfoNode& Node() const { return node_; }

private:
    std::string name_;
    CqvObjectInfoNode node_;
};

// Units texts compared without regard to case ("mm" is "MM").
bool SameUnits(const std::string& a, const std::string& b);

// The host's current project: the store created or opened last, while it is open. The
// criteria and unit-system services read it.
void SetCurrentProject(const std::shared_ptr<ProjectDb>& db);
std::shared_ptr<ProjectDb> CurrentProject();

// Costs a component or trial item by its committed "cards" (cost_evaluator.cpp); sets
// "Direct Costs" and gives true when it was costed.
bool EvaluateCost(ItemImpl& item);

}  // namespace wb::project
