// The hand-over of entries left without candidates: what matsel-tools writes, matsel reads back
// unchanged (texts with tabs, line ends, backslashes and quotes), a name that is not UTF-8 still
// matches its component, and a document that is not one is refused with what is wrong.
#include "unselected_entries.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using tools::UnselectedEntry;

TEST(UnselectedHandOver, RoundTrip) {
    const std::vector<UnselectedEntry> entries = {
        {"E-101", "Shell material", "no rule line of \"Acid\\strong\" covers 400 F\tat all"},
        {"E-102\r\n", "Tube\nmaterial", ""},
        {"P-101 \xc2\xb0", "Casing material", "every candidate is above the cost limit"}};
    const std::vector<UnselectedEntry> back =
        tools::UnselectedFromJson(tools::UnselectedToJson(entries));
    ASSERT_EQ(back.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(back[i].component, entries[i].component) << i;
        EXPECT_EQ(back[i].slot, entries[i].slot) << i;
        EXPECT_EQ(back[i].reason, entries[i].reason) << i;
    }
    EXPECT_TRUE(tools::UnselectedFromJson(tools::UnselectedToJson({})).empty());
}

TEST(UnselectedHandOver, ANameThatIsNotUtf8MatchesAsWritten) {
    const std::string latin1 = "W\xe4rmetauscher";
    const std::vector<UnselectedEntry> back =
        tools::UnselectedFromJson(tools::UnselectedToJson({{latin1, "Shell material", "why"}}));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].component, tools::AsWritten(latin1));
    EXPECT_EQ(tools::AsWritten("E-101"), "E-101");
}

TEST(UnselectedHandOver, WhatIsNotTheDocumentIsRefused) {
    for (const char* text : {"", "U\tE-101\tShell material\twhy\n", "{\"entries\": [{\"slot\": \"x\"}]}",
                             "{\"entries\": 3}", "[]"}) {
        try {
            tools::UnselectedFromJson(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("not a document of unselected entries"),
                      std::string::npos)
                << text << ": " << e.what();
        }
    }
}

}  // namespace
