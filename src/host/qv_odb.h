// Host object databases: a database of named objects, each with ordered, typed slots
// (text, number with units, list of texts). The module reaches its knowledge base and its
// results database only through these classes. Every handle is opened, used and destroyed
// within one operation; a handle that is not valid, or an object that does not exist, counts
// as absent. Text outputs are std::string (the host never cuts them); int results are
// non-zero for success. Declarations only: the host library implements them.
#pragma once

#include <cstddef>
#include <string>

#include "qv_api.h"
#include "qv_lists.h"

class CqvImpl;  // the host's private state behind a handle

// Host allocator: host objects the module creates on the heap are allocated and freed by it.
class QV_API CqvBaseMem {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;
};

// Root of every host handle.
class QV_API CqvBase : public CqvBaseMem {
public:
    virtual ~CqvBase();
    CqvBase(const CqvBase&) = delete;
    CqvBase& operator=(const CqvBase&) = delete;
    // Host-only: the state behind the handle.
    CqvImpl* Impl() const { return impl_; }

protected:
    explicit CqvBase(CqvImpl* impl = nullptr) : impl_(impl) {}
    CqvImpl* impl_;
};

// Slot kinds; the module passes only 0 (all kinds).
enum QV_SLOT_TYPE : int { QV_SLOT_ANY = 0 };

// Holder of one typed slot value, filled by GetValue.
class QV_API CqvSlot {
public:
    enum Kind { kNone, kText, kNumber, kList };
    CqvSlot(const char* name = nullptr, int type = 0);
    int IsValid() const;
    int IsNumber() const;
    int IsText() const;
    int IsList() const;
    int HasUnits() const;  // a number whose units are not empty
    double Number() const;
    const char* Text() const;
    const char* Units() const;
    const CStrList& List() const;
    void Clear();

    // Host-only setters.
    void SetText(const std::string& text);
    void SetNumber(double number, const std::string& units);
    void SetList(const CStrList& list);
    // Makes the holder an empty list and gives that list to be filled in place.
    CStrList& StartList();

private:
    Kind kind_ = kNone;
    std::string text_;
    double number_ = 0;
    std::string units_;
    CStrList list_;
};

class QV_API CqvBaseObject : public CqvBase {
public:
    // The object's name (empty for a handle that is not valid). The text is the host's and
    // lasts only until the next call of ObjectName on the same object: copy it to keep it.
    const char* ObjectName() const;

protected:
    using CqvBase::CqvBase;
};

// Slot access shared by database objects and project objects.
class QV_API CqvValueObject : public CqvBaseObject {
public:
    // Text form: a text slot's text, a list's entries joined by line feeds, a number printed
    // with "%g" (C locale). 0 and text untouched when the slot is missing.
    int GetValue(const char* slot, std::string& text) const;
    // Number form: a number slot's number and units; a text slot whose whole text is a number
    // gives that number with empty units. 0 and outputs untouched otherwise.
    int GetValue(const char* slot, double& number, std::string& units) const;
    // Typed form: fills the holder (cleared first). 0 when the slot is missing.
    int GetValue(const char* slot, CqvSlot& value) const;
    // As GetValue, following the object's inheritance chain (cycle-safe) when the object
    // itself has no such slot. The third argument is unused.
    int GetValueWithInheritance(const char* slot, std::string& text, void* unused = nullptr) const;
    int GetValueWithInheritance(const char* slot, double& number, std::string& units) const;
    // Slot names in stored order, appended to names. 1 when the object is valid.
    int GetSlots(CStrList& names, int option1 = 0, int option2 = 0) const;
    // Parallel lists of slot names and values as text; a number with units gives the number,
    // a line feed and the units. 1 when the object is valid.
    int LoadAllSlots(CStrList& names, CStrList& values, int option = 0,
                     QV_SLOT_TYPE type = QV_SLOT_ANY) const;
    // Set a slot; an existing slot keeps its place, a new one goes last. 1 on success.
    int SetValue(const char* slot, const char* text, int flags = 0);
    int SetValue(const char* slot, double number, const char* units, int flags = 0);
    int SetValue(const char* slot, const CStrList& list, int flags = 0);

protected:
    using CqvBaseObject::CqvBaseObject;
};

// One object of an object database. Opened with (0 or a parent, database path, object name,
// create, null, 0): with create 0 the handle is valid exactly when the object exists; with
// create 1 the object exists afterwards (in an existing database). The parent is accepted
// and not needed by this host.
class QV_API CqvGenericObject : public CqvValueObject {
public:
    CqvGenericObject(int number, const char* db_path, const char* name, int create, void* unused,
                     int option);
    CqvGenericObject(CqvBase* parent, const char* db_path, const char* name, int create,
                     void* unused, int option);
    ~CqvGenericObject() override;
    int IsValid() const;
    int Exists() const;
    // Removes the object and its slots. 1 on success; the handle is then not valid.
    int Delete();
};

// An object database. (0, path, create): create 1 makes the file when it is missing.
// A bare name (no directory part) is looked up in the current directory, then in the
// installation setting "SourceDir".
class QV_API CqvODB : public CqvBase {
public:
    CqvODB(int number, const char* path, int create);
    ~CqvODB() override;
    int IsValid() const;
    // 1 when the file exists and is an object database (or was created).
    int Exists() const;
    // Every object name, in stored order, appended to names. 1 when the database is open.
    int GetObjects(CStrList& names) const;
    // The path the handle was opened with.
    const char* DB() const;
};
