// The --json outputs' text: every text comes back unchanged through nlohmann's reader (invalid
// UTF-8 as U+FFFD), numbers in their shortest exact form, members in the order they were added,
// and the two layouts to the byte.
#include "json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

using tools::Json;
using tools::JsonLayout;
using tools::JsonText;

TEST(JsonText, TextsRoundTrip) {
    const std::string fffd = "\xef\xbf\xbd";
    // The nul case passes its length of 8, since a plain literal would end after "nul". Literals
    // are split after \xb0 because the F would otherwise be read as another hex digit. An invalid
    // byte is replaced on its own, as in \xc0\xaf with two replacements, but a sequence that
    // starts correctly and is cut short, as \xe2\x82, gives just one.
    struct Case {
        std::string in;
        std::string out;  // after reading back
    } cases[] = {
        {"plain", "plain"},
        {"quote \" and backslash \\", "quote \" and backslash \\"},
        {"line\nfeed\ttab\rreturn", "line\nfeed\ttab\rreturn"},
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
        {"\x01\x1f\x7f", "\x01\x1f\x7f"},
        {"deg \xc2\xb0"
         "F, euro \xe2\x82\xac, \xf0\x9f\x98\x80",
         "deg \xc2\xb0"
         "F, euro \xe2\x82\xac, \xf0\x9f\x98\x80"},
        {"latin-1 \xb0 byte", "latin-1 " + fffd + " byte"},
        {"overlong \xc0\xaf", "overlong " + fffd + fffd},
        {"surrogate \xed\xa0\x80", "surrogate " + fffd + fffd + fffd},
        {"cut \xe2\x82", "cut " + fffd},
    };
    for (const Case& c : cases) {
        Json doc = Json::object();
        // Using the text as key and value sends it through both escaping paths in one document.
        doc[c.in] = c.in;  // keys are escaped too
        const std::string text = JsonText(doc);
        const nlohmann::json back = nlohmann::json::parse(text);
        ASSERT_EQ(back.size(), 1u) << text;
        EXPECT_EQ(back.begin().key(), c.out) << text;
        EXPECT_EQ(back.begin().value(), c.out) << text;
    }
    EXPECT_EQ(JsonText(Json("a\x01\tb")), "\"a\\u0001\\tb\"");
}

TEST(JsonText, NumbersInTheirShortestExactForm) {
    // The shorter notation wins: 100000 takes six characters and 1e+05 five, while 1234.5 stays as
    // it is. Whole values lose their fraction, so 3.0 is written as 3. JSON has no NaN or
    // infinity, so both become null.
    struct Case {
        double in;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {0.9025, "0.9025"},
        {8248.779999999999, "8248.779999999999"},
        {3.0, "3"},
        {0.0, "0"},
        {-0.0, "-0"},
        {1e-05, "1e-05"},
        {100000.0, "1e+05"},
        {1e15, "1e+15"},
        {1234.5, "1234.5"},
        {-1e-300, "-1e-300"},
        {1e300, "1e+300"},
        {std::nan(""), "null"},
        {INFINITY, "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonText(Json(c.in)), c.text) << c.text;
        // Null cannot be read back as a number, so only finite values are compared. The sign of
        // -0.0 is covered by the text check alone, because -0.0 == 0.0.
        if (std::isfinite(c.in)) {
            EXPECT_EQ(nlohmann::json::parse(c.text).get<double>(), c.in) << c.text;
        }
    }
    EXPECT_EQ(JsonText(Json(-42)), "-42");
}

TEST(JsonText, BothLayoutsKeepTheMembersOrder) {
    Json doc = Json::object();
    // Zeta is added before alpha on purpose: a container that sorts its keys would swap them.
    doc["zeta"] = 1.5;
    doc["alpha"] = Json::array({true, nullptr, "x"});
    doc["empty"] = Json::object();
    doc["none"] = Json::array();
    doc["nested"] = {{"k", Json::array({Json::object({{"v", 2}})})}};
    // Empty containers stay on one line even in the indented layout, and no line end follows the
    // last brace.
    EXPECT_EQ(JsonText(doc),
              "{\n"
              "  \"zeta\": 1.5,\n"
              "  \"alpha\": [\n"
              "    true,\n"
              "    null,\n"
              "    \"x\"\n"
              "  ],\n"
              "  \"empty\": {},\n"
              "  \"none\": [],\n"
              "  \"nested\": {\n"
              "    \"k\": [\n"
              "      {\n"
              "        \"v\": 2\n"
              "      }\n"
              "    ]\n"
              "  }\n"
              "}");
    // This layout still puts a space after each colon and comma.
    EXPECT_EQ(JsonText(doc, JsonLayout::kOneLine),
              "{\"zeta\": 1.5, \"alpha\": [true, null, \"x\"], \"empty\": {}, \"none\": [], "
              "\"nested\": {\"k\": [{\"v\": 2}]}}");
}

}  // namespace
