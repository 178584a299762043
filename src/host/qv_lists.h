// Host lists and strings: the doubly linked list, the string list built on it, the host string
// and the handle-based list2_ functions. The module passes these to host calls and keeps its
// own small lists in them, so their behaviour (order, duplicates, null on a bad index) is part
// of the contract between module and host. Implemented by the host library.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "qv_api.h"

// One node of a CDLList; Item() is the stored item (for a CStrList, a zero-terminated text).
class QV_API CListNode {
public:
    void* Item() const { return item_; }

private:
    friend class CDLList;
    explicit CListNode(void* item) : item_(item) {}
    void* item_;
};

// Ordered list of opaque items. Owns its nodes, not the items: derived lists free their items.
class QV_API CDLList {
public:
    CDLList();
    virtual ~CDLList();
    CDLList(const CDLList&) = delete;
    CDLList& operator=(const CDLList&) = delete;

    int GetLength() const;
    int IsEmpty() const;
    // Removes every node (and, in derived lists, frees the items).
    virtual void RemoveAll();
    // The node at index, or null when index is outside 0 .. GetLength()-1.
    CListNode* GetAt(int index) const;

protected:
    // A node of the item; a node whose item is a copy of text kept in the node's own memory.
    // Every node goes back through FreeNode.
    static CListNode* NewNode(void* item);
    static CListNode* NewNodeWithText(const char* text, std::size_t length);
    static void FreeNode(CListNode* node);
    void AppendItem(void* item);
    void InsertItemAt(int index, void* item);
    void* RemoveItemAt(int index);
    void* ReplaceItemAt(int index, void* item);
    std::vector<CListNode*> nodes_;
};

struct CStrListIndex;  // the host's private search index of a long list

// List of texts, in insertion order, duplicates allowed. Entries are owned copies.
class QV_API CStrList : public CDLList {
public:
    CStrList();
    ~CStrList() override;
    CStrList(const CStrList& other);
    CStrList& operator=(const CStrList& other);

    void RemoveAll() override;
    // Appends the pieces of text between separators: "A\nB" gives two entries, "A\n" gives "A"
    // and an empty entry, an empty text gives none. Returns the number of entries appended.
    int AddTextList(const char* text, char separator);
    // Appends one copy of text (null counts as empty). The second argument is unused.
    int Append(const char* text, int flags = 0);
    // Inserts before index (index == length appends). 1 on success, 0 for a bad index.
    int InsertAt(int index, const char* text);
    // Removes the first entry equal to text (case-sensitive). 1 when one was removed.
    int Delete(const char* text);
    // Removes the entry at index. 1 on success, 0 for a bad index.
    int RemoveAt(int index);
    // Replaces the entry at index with a copy of text. 1 on success, 0 for a bad index.
    int SetTextAt(int index, const char* text);
    // The text at index, or null when index is out of range. The second argument is unused.
    const char* GetTextAt(int index, void* unused = nullptr) const;
    // 1 when an entry equal to text (case-sensitive) exists.
    int IsMember(const char* text) const;
    // Position of the first entry equal to text, or -1.
    int Find(const char* text) const;

private:
    // Appends a copy of the length bytes at text (and a terminating zero).
    void AppendText(const char* text, std::size_t length);
    // Built by Find on a long list so that repeated searches do not walk it; dropped by any
    // change other than an append.
    void DropIndex() const;
    mutable CStrListIndex* index_ = nullptr;
};

// Host string: a small owned text with the few operations the module needs.
class QV_API CqvString {
public:
    CqvString(const char* text = nullptr);
    CqvString(const CqvString&) = default;
    CqvString& operator=(const CqvString&) = default;
    CqvString& operator=(const char* text);
    char operator[](int index) const;
    // Position of the first occurrence, or -1.
    int Find(char c) const;
    int Find(const char* text) const;
    int GetLength() const;
    int IsEmpty() const;
    // The first / last n characters (the whole text when n exceeds its length; empty for n < 0).
    CqvString Left(int n) const;
    CqvString Right(int n) const;
    const char* Text() const;

private:
    std::string text_;
};

// Handle-based lists: a handle is a CStrList created by the host.
typedef CStrList* LIST2_HANDLE;
QV_API LIST2_HANDLE list2_create();
QV_API void list2_delete(LIST2_HANDLE list);
QV_API int list2_append_to_end(LIST2_HANDLE list, const char* text, int flags);
// Leaves the source's entries, in order, in the (empty) destination; the source keeps them.
QV_API int list2_copy_s(LIST2_HANDLE source, LIST2_HANDLE destination);
