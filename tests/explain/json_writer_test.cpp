// The tools' JSON writer: every text comes back unchanged through a strict reader, invalid
// UTF-8 becomes U+FFFD, numbers read back exactly, misuse is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "json_writer.h"

namespace {

TEST(JsonWriter, TextsRoundTrip) {
    // Here each byte of an incomplete sequence is replaced separately: \xe2\x82 gives two U+FFFD,
    // and the three bytes of the surrogate give three.
    struct Case {
        std::string in;
        std::string out;  // after reading back
    } cases[] = {
        {"plain", "plain"},
        {"quote \" and backslash \\", "quote \" and backslash \\"},
        {"line\nfeed\ttab\rreturn", "line\nfeed\ttab\rreturn"},
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
        {"\x01\x1f\x7f", "\x01\x1f\x7f"},
        {"deg \xc2\xb0" "F, euro \xe2\x82\xac, \xf0\x9f\x98\x80", "deg \xc2\xb0" "F, euro \xe2\x82\xac, \xf0\x9f\x98\x80"},
        {"latin-1 \xb0 byte", "latin-1 \xef\xbf\xbd byte"},
        {"overlong \xc0\xaf", "overlong \xef\xbf\xbd\xef\xbf\xbd"},
        {"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        tools::JsonWriter j(out);
        j.BeginObject();
        j.Field(c.in, c.in);  // keys are escaped too
        j.EndObject();
        const nlohmann::json v = nlohmann::json::parse(out.str());
        // Exactly one member must come back; a quote or backslash left unescaped in the key would
        // break the parse or change the structure.
        ASSERT_EQ(v.size(), 1u) << out.str();
        EXPECT_EQ(v.begin().key(), c.out) << out.str();
        EXPECT_EQ(v.begin().value(), c.out) << out.str();
    }
}

TEST(JsonWriter, NumbersAndStructure) {
    std::ostringstream out;
    // With 0 as second argument the output has no line breaks or spaces, which lets the whole text
    // be compared in one line.
    tools::JsonWriter j(out, 0);
    j.BeginArray();
    for (double d : {0.1, 0.9025, -1e-300, 1e300, 3.0, 0.0}) j.Number(d);
    // NaN and infinity have no JSON form and are written as null, so they still take up a place in
    // the array.
    j.Number(std::nan(""));
    j.Number(INFINITY);
    j.Int(-42);
    j.Bool(true);
    j.Null();
    // Containers closed right after opening must give {} and [], and the separator before each
    // must still be written.
    j.BeginObject();
    j.EndObject();
    j.BeginArray();
    j.EndArray();
    j.EndArray();
    // The writer is done once the outermost array is closed.
    EXPECT_TRUE(j.Done());
    EXPECT_EQ(out.str(), "[0.1,0.9025,-1e-300,1e+300,3,0,null,null,-42,true,null,{},[]]");
    const nlohmann::json v = nlohmann::json::parse(out.str());
    EXPECT_EQ(v.at(1).get<double>(), 0.9025);
    EXPECT_EQ(v.at(2).get<double>(), -1e-300);
}

// The calls share one writer, so the test also shows that a refused call leaves its state as it
// was: after two refusals the object still accepts a key, and after a second Key the first still
// waits for its value.
TEST(JsonWriter, MisuseThrows) {
    std::ostringstream out;
    tools::JsonWriter j(out);
    j.BeginObject();
    EXPECT_THROW(j.String("value without key"), std::logic_error);
    EXPECT_THROW(j.EndArray(), std::logic_error);
    j.Key("k");
    EXPECT_THROW(j.Key("again"), std::logic_error);
    j.Int(1);
    j.EndObject();
    // The top-level object is complete, and a document holds a single value, so another one is
    // refused.
    EXPECT_THROW(j.Int(2), std::logic_error);
}

}  // namespace
