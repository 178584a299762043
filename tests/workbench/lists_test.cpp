// Host lists: how CStrList::AddTextList cuts a text, which the module's list reading (a
// list slot read as text, cut again at its line feeds) rests on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/qv_lists.h"

namespace {

TEST(HostListTest, AddTextListCutsAtEverySeparator) {
    struct Row {
        const char* text;
        char separator;
        std::vector<std::string> entries;
    } rows[] = {
        {"A\nB", '\n', {"A", "B"}},
        {"A\n", '\n', {"A", ""}},
        {"", '\n', {}},
        {"\n", '\n', {"", ""}},
        {"X\n\nY", '\n', {"X", "", "Y"}},
        {"a,,b", ',', {"a", "", "b"}},
        {"a b", '\n', {"a b"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.text)));
        CStrList list;
        list.Append("before");
        EXPECT_EQ(list.AddTextList(row.text, row.separator), static_cast<int>(row.entries.size()));
        std::vector<std::string> entries;
        for (int i = 1; i < list.GetLength(); ++i) entries.emplace_back(list.GetTextAt(i));
        EXPECT_EQ(entries, row.entries);
        EXPECT_STREQ(list.GetTextAt(0), "before") << "appended after what was there";
    }
    CStrList list;
    EXPECT_EQ(list.AddTextList(nullptr, '\n'), 0);
    EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
