// Host project model: the project, its areas and components (project objects), process
// streams, the simulation case with its objects, the configuration record and the connectors
// that join components to streams. Constructed as (name, class code, owner, create) like the
// host's own. Declarations only: the host library implements them.
#pragma once

#include <string>
#include <vector>

#include "qv_api.h"
#include "qv_lists.h"
#include "qv_odb.h"

// Evaluation kinds of CqvProjectObject::Evaluate; the module passes 4 (a full item costing).
enum QV_SPECS_TYPE : int { QV_SPECS_COST_ITEM = 4 };

// The open project (owned by the host, borrowed by the module).
class QV_API CqvProject : public CqvBaseObject {
public:
    explicit CqvProject(CqvImpl* impl);  // host-only
    ~CqvProject() override;
    int IsValid() const;
};

// The project's simulation case (owned by the host; may be absent).
class QV_API CqvSimCase : public CqvBaseObject {
public:
    explicit CqvSimCase(CqvImpl* impl);  // host-only
    ~CqvSimCase() override;
    int IsValid() const;
};

class QV_API CqvItemObject : public CqvValueObject {
public:
    int Exists() const;

protected:
    using CqvValueObject::CqvValueObject;
};

class CqvConnectorList;

// A project object: area (class 155, owner the project) or component / trial item (class 1705,
// owner an area). With create 0 the handle is valid exactly when such an object exists under
// that owner; with create 1 it exists afterwards. Values set persist once committed.
class QV_API CqvProjectObject : public CqvItemObject {
public:
    CqvProjectObject(const char* name, int class_code, CqvBase* owner, int create);
    explicit CqvProjectObject(CqvImpl* impl);  // host-only: a handle on an existing object
    ~CqvProjectObject() override;
    int IsValid() const;
    // Makes the values set so far permanent. 1 on success.
    int Commit();
    // Removes the object with everything it owns (an area's items). 1 on success.
    int Delete();
    // Costs the item; 1 when it was costed, and "Direct Costs" then holds the cost.
    int Evaluate(const char* name, QV_SPECS_TYPE type, int* result1, int* result2, int* result3);
    // The port function text of the named connector; 0 when it has none.
    int GetPortFunction(const char* connector, std::string& text) const;
    // The component's connectors (a new list the caller deletes), or null when it has none.
    CqvConnectorList* GetConnectors(int direction, int option, void* unused) const;
    int GetCategoryCode(std::string& text) const;
    int GetItemTypeCode(std::string& text) const;
};

// What stands at the far end of a connector.
class QV_API CqvObjectInfoNode {
public:
    CqvObjectInfoNode() = default;
    CqvObjectInfoNode(const std::string& name, int class_id) : name_(name), class_id_(class_id) {}
    const char* ObjectName() const { return name_.c_str(); }
    int ClassId() const { return class_id_; }

private:
    std::string name_;
    int class_id_ = 0;
};

// A connector instantiated in the project.
class QV_API CqvConnector : public CqvBase {
public:
    explicit CqvConnector(CqvImpl* impl);  // host-only
    ~CqvConnector() override;
    // The record of the connected object; owned by the connector.
    const CqvObjectInfoNode* GetConnectedInfo() const;
};

// One entry of a component's connector list: a copyable record.
class QV_API CqvConnectorInfoNode {
public:
    CqvConnectorInfoNode() = default;
    CqvConnectorInfoNode(const std::string& component, const std::string& name)
        : component_(component), name_(name) {}
    const char* Name() const { return name_.c_str(); }
    // A new connector object (deleted by the caller), or null when it cannot be instantiated.
    CqvConnector* InstantiateConnector(CqvProject* project, int option) const;

private:
    std::string component_;
    std::string name_;
};

// A component's connector list, in connector order; owns its records.
class QV_API CqvConnectorList : public CqvBaseMem {
public:
    CqvConnectorList() = default;
    ~CqvConnectorList();
    CqvConnectorList(const CqvConnectorList&) = delete;
    CqvConnectorList& operator=(const CqvConnectorList&) = delete;
    int GetLength() const;
    // The record at index, or null.
    const CqvConnectorInfoNode* GetAt(int index) const;
    void Append(const CqvConnectorInfoNode& node);  // host-only

private:
    std::vector<CqvConnectorInfoNode> nodes_;
};

// A process stream of the project, opened by object name or line name under one of the
// stream types 3005, 3105, 3205, 3305 (valid only under the stream's own type). Streams of
// types 3005 and 3205 carry no values of their own.
class QV_API CqvStream : public CqvValueObject {
public:
    CqvStream(const char* name, int type, CqvProject* project, int option);
    ~CqvStream() override;
    int IsValid() const;
    int GetLineName(std::string& text) const;
};

// An object of the simulation case (class 705 or 905).
class QV_API CqvSimCaseObject : public CqvValueObject {
public:
    CqvSimCaseObject(const char* name, int class_code, CqvSimCase* simcase, int option);
    ~CqvSimCaseObject() override;
    int IsValid() const;
};

// The project's configuration record (type 2205).
class QV_API CqvProjectConfig : public CqvValueObject {
public:
    CqvProjectConfig(CqvProject* project, int type, const char* name, int option);
    ~CqvProjectConfig() override;
    int IsValid() const;
};
