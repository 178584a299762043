// Host lists and strings (see src/host/qv_lists.h).
#include "host/qv_lists.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <vector>

namespace {
// Returns a new[] copy that the list entry owns, so it must be released with delete[]. A null text
// is stored as an empty string, which means the texts held by a CStrList are never null.
char* CopyText(const char* text) {
    std::size_t n = text ? std::strlen(text) : 0;
    char* copy = new char[n + 1];
    if (n) std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}
}  // namespace

// Nodes are raw blocks: a string list's appended text lies in the block of its node (one
// allocation per entry instead of two); an item stored apart (inserted, replaced, or of another
// list) is freed by its list as before.
namespace {
void* NewNodeBlock(std::size_t extra) { return ::operator new(sizeof(CListNode) + extra); }
// Whether the node's item lies in the node's own block.
bool ItemInBlock(const CListNode* node) {
    return node->Item() == static_cast<const void*>(reinterpret_cast<const char*>(node) +
                                                    sizeof(CListNode));
}
}  // namespace

CListNode* CDLList::NewNode(void* item) { return new (NewNodeBlock(0)) CListNode(item); }
CListNode* CDLList::NewNodeWithText(const char* text, std::size_t length) {
    void* block = NewNodeBlock(length + 1);
    char* copy = static_cast<char*>(block) + sizeof(CListNode);
    if (length) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return new (block) CListNode(copy);
}
void CDLList::FreeNode(CListNode* node) {
    node->~CListNode();
    ::operator delete(static_cast<void*>(node));
}

// Text -> position of its first entry. The texts are the list's own entries, which stay in
// place until they are removed or replaced (and those changes drop the index). One flat table
// (open addressing, at most half full) whose slots hold where the text is, its length and a
// part of its hash: a search touches a slot and the text it names, where a map of nodes took a
// cache miss at each of its hops once a list held many thousands of names.
struct CStrListIndex {
    struct Slot {
        const char* text = nullptr;  // null for a free slot
        std::uint32_t length = 0;
        std::uint32_t hash = 0;
        int position = 0;
    };
    std::vector<Slot> slots;  // a power of two
    std::size_t used = 0;

    static std::size_t Hash(std::string_view text) { return std::hash<std::string_view>()(text); }
    // The slot holding text, else the free slot where it would go.
    std::size_t SlotOf(std::string_view text, std::size_t hash) const {
        const std::size_t mask = slots.size() - 1;
        const auto part = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots[i];
            if (!slot.text || (slot.hash == part && slot.length == text.size() &&
                               std::memcmp(slot.text, text.data(), text.size()) == 0))
                return i;
        }
    }
    void Reserve(std::size_t n) {
        std::size_t size = 64;
        while (size < n * 2) size *= 2;
        if (size <= slots.size()) return;
        std::vector<Slot> old(size);
        old.swap(slots);
        for (const Slot& slot : old)
            if (slot.text) {
                const std::string_view text(slot.text, slot.length);
                slots[SlotOf(text, Hash(text))] = slot;
            }
    }
    // Keeps the first position of each text.
    void Add(const char* text, std::size_t length, int position) {
        if ((used + 1) * 2 > slots.size()) Reserve(used + 1);
        const std::string_view view(text, length);
        const std::size_t hash = Hash(view);
        Slot& slot = slots[SlotOf(view, hash)];
        if (slot.text) return;
        slot.text = text;
        slot.length = static_cast<std::uint32_t>(length);
        slot.hash = static_cast<std::uint32_t>(hash >> 32);
        slot.position = position;
        ++used;
    }
    int Find(std::string_view text) const {
        const Slot& slot = slots[SlotOf(text, Hash(text))];
        return slot.text ? slot.position : -1;
    }
};

namespace {
// Lists shorter than this are searched by walking them.
constexpr int kIndexFrom = 32;
}  // namespace

CDLList::CDLList() = default;
CDLList::~CDLList() {
    for (CListNode* node : nodes_) FreeNode(node);
}
int CDLList::GetLength() const { return static_cast<int>(nodes_.size()); }
int CDLList::IsEmpty() const { return nodes_.empty() ? 1 : 0; }
void CDLList::RemoveAll() {
    for (CListNode* node : nodes_) FreeNode(node);
    nodes_.clear();
}
CListNode* CDLList::GetAt(int index) const {
    if (index < 0 || index >= GetLength()) return nullptr;
    return nodes_[static_cast<std::size_t>(index)];
}
void CDLList::AppendItem(void* item) { nodes_.push_back(NewNode(item)); }
void CDLList::InsertItemAt(int index, void* item) {
    nodes_.insert(nodes_.begin() + index, NewNode(item));
}
void* CDLList::RemoveItemAt(int index) {
    CListNode* node = nodes_[static_cast<std::size_t>(index)];
    void* item = node->item_;
    FreeNode(node);
    nodes_.erase(nodes_.begin() + index);
    return item;
}
void* CDLList::ReplaceItemAt(int index, void* item) {
    CListNode* node = nodes_[static_cast<std::size_t>(index)];
    void* old = node->item_;
    node->item_ = item;
    return old;
}

CStrList::CStrList() = default;
CStrList::~CStrList() {
    CStrList::RemoveAll();
    DropIndex();
}
CStrList::CStrList(const CStrList& other) : CDLList() { *this = other; }
CStrList& CStrList::operator=(const CStrList& other) {
    if (this == &other) return *this;
    RemoveAll();
    for (int i = 0; i < other.GetLength(); ++i) Append(other.GetTextAt(i));
    return *this;
}
void CStrList::DropIndex() const {
    delete index_;
    index_ = nullptr;
}
void CStrList::RemoveAll() {
    DropIndex();
    for (CListNode* node : nodes_)
        if (!ItemInBlock(node)) delete[] static_cast<char*>(node->Item());
    CDLList::RemoveAll();
}
int CStrList::AddTextList(const char* text, char separator) {
    if (!text || !*text) return 0;
    int added = 0;
    const char* start = text;
    for (const char* p = text;; ++p) {
        if (*p == separator || *p == '\0') {
            AppendText(start, static_cast<std::size_t>(p - start));
            ++added;
            if (*p == '\0') break;
            start = p + 1;
        }
    }
    return added;
}
int CStrList::Append(const char* text, int) {
    AppendText(text ? text : "", text ? std::strlen(text) : 0);
    return 1;
}
void CStrList::AppendText(const char* text, std::size_t length) {
    CListNode* node = NewNodeWithText(text, length);
    nodes_.push_back(node);
    if (index_) index_->Add(static_cast<const char*>(node->Item()), length, GetLength() - 1);
}
int CStrList::InsertAt(int index, const char* text) {
    if (index < 0 || index > GetLength()) return 0;
    DropIndex();
    InsertItemAt(index, CopyText(text));
    return 1;
}
int CStrList::Delete(const char* text) {
    // The removal drops any index, so one is not built for this search: the walk stops at the
    // first equal entry (most often the list's head).
    int i = -1;
    if (index_) {
        i = Find(text);
    } else {
        const char* wanted = text ? text : "";
        for (int k = 0; k < GetLength() && i < 0; ++k)
            if (std::strcmp(GetTextAt(k), wanted) == 0) i = k;
    }
    if (i < 0) return 0;
    return RemoveAt(i);
}
int CStrList::RemoveAt(int index) {
    if (index < 0 || index >= GetLength()) return 0;
    DropIndex();
    CListNode* node = nodes_[static_cast<std::size_t>(index)];
    if (!ItemInBlock(node)) delete[] static_cast<char*>(node->Item());
    FreeNode(node);
    nodes_.erase(nodes_.begin() + index);
    return 1;
}
int CStrList::SetTextAt(int index, const char* text) {
    if (index < 0 || index >= GetLength()) return 0;
    DropIndex();
    CListNode* node = nodes_[static_cast<std::size_t>(index)];
    const bool in_block = ItemInBlock(node);
    char* old = static_cast<char*>(ReplaceItemAt(index, CopyText(text)));
    if (!in_block) delete[] old;
    return 1;
}
const char* CStrList::GetTextAt(int index, void*) const {
    CListNode* node = GetAt(index);
    return node ? static_cast<const char*>(node->Item()) : nullptr;
}
int CStrList::IsMember(const char* text) const { return Find(text) >= 0 ? 1 : 0; }
int CStrList::Find(const char* text) const {
    const char* wanted = text ? text : "";
    const int length = GetLength();
    if (length < kIndexFrom && !index_) {
        for (int i = 0; i < length; ++i)
            if (std::strcmp(static_cast<const char*>(nodes_[static_cast<std::size_t>(i)]->Item()),
                            wanted) == 0)
                return i;
        return -1;
    }
    if (!index_) {
        index_ = new CStrListIndex;
        index_->Reserve(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i) {
            const char* entry = static_cast<const char*>(nodes_[static_cast<std::size_t>(i)]->Item());
            index_->Add(entry, std::strlen(entry), i);
        }
    }
    return index_->Find(std::string_view(wanted));
}

CqvString::CqvString(const char* text) : text_(text ? text : "") {}
CqvString& CqvString::operator=(const char* text) {
    text_ = text ? text : "";
    return *this;
}
char CqvString::operator[](int index) const {
    if (index < 0 || index >= GetLength()) return '\0';
    return text_[static_cast<std::size_t>(index)];
}
int CqvString::Find(char c) const {
    std::size_t p = text_.find(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}
int CqvString::Find(const char* text) const {
    std::size_t p = text_.find(text ? text : "");
    return p == std::string::npos ? -1 : static_cast<int>(p);
}
int CqvString::GetLength() const { return static_cast<int>(text_.size()); }
int CqvString::IsEmpty() const { return text_.empty() ? 1 : 0; }
CqvString CqvString::Left(int n) const {
    if (n <= 0) return CqvString("");
    // substr stops at the end of the text, so an n beyond the length gives the whole text.
    return CqvString(text_.substr(0, static_cast<std::size_t>(n)).c_str());
}
CqvString CqvString::Right(int n) const {
    if (n <= 0) return CqvString("");
    std::size_t k = static_cast<std::size_t>(n);
    // Must come before the subtraction below, which is unsigned and would wrap for a k larger than
    // the text. For "abcde" and n = 2 the copy starts at 5 - 2 = 3 and gives "de".
    if (k >= text_.size()) return *this;
    return CqvString(text_.substr(text_.size() - k).c_str());
}
const char* CqvString::Text() const { return text_.c_str(); }

LIST2_HANDLE list2_create() { return new CStrList(); }
void list2_delete(LIST2_HANDLE list) { delete list; }
int list2_append_to_end(LIST2_HANDLE list, const char* text, int flags) {
    if (!list) return 0;
    return list->Append(text, flags);
}
// Adds the source's texts after those the destination already has; it does not clear the
// destination first.
int list2_copy_s(LIST2_HANDLE source, LIST2_HANDLE destination) {
    if (!source || !destination) return 0;
    for (int i = 0; i < source->GetLength(); ++i) destination->Append(source->GetTextAt(i));
    return 1;
}
