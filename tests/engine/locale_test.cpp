// Numbers in rule texts, default ranges and limit texts read the same under a decimal-comma
// process locale: "3.5" is three and a half, never 3.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "engine/selectors.h"
#include "engine_support.h"
#include "host/qv_odb.h"

namespace {

using enginetest::KnowledgeBase;
using enginetest::Request;

// Puts the whole process in a German locale for the test's lifetime.
class GermanLocale {
public:
    GermanLocale() {
        const char* before = std::setlocale(LC_ALL, nullptr);
        previous_ = before ? before : "C";
        ok_ = std::setlocale(LC_ALL, fixture::kDecimalCommaLocale) != nullptr;
    }
    ~GermanLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string previous_;
    bool ok_ = false;
};

TEST(Locale, DecimalCommaLocaleReadsPointNumbers) {
    GermanLocale german;
    ASSERT_TRUE(german.ok()) << "locale de_DE.UTF-8 missing (Debian package locales-all)";
    ASSERT_EQ(std::strtod("3.5", nullptr), 3.0) << "the locale should read 3.5 as 3";

    Request request(3.5);
    request->temperature_tolerance = 0;
    request->concentration_tolerance = 0;
    CPlate plate;
    plate.BeginRun(request.get());
    plate.SetMaxGradeIndex(7);

    // Rule line: the window is 3.5 to 3.5 with no tolerance.
    std::string grade;
    engine::Range t, c;
    ASSERT_EQ(plate.ParseRuleLine("B -[(3.5,100)]", grade, t, c), 1);
    EXPECT_DOUBLE_EQ(t.low, 3.5);
    EXPECT_EQ(plate.InRange(t, c), 1);

    // Default range text.
    engine::Range range;
    ASSERT_EQ(plate.ParseDefaultRange("3.5 to 7.25", range), 1);
    EXPECT_DOUBLE_EQ(range.low, 3.5);
    EXPECT_DOUBLE_EQ(range.high, 7.25);

    // Limit text: 650.5 keeps a material at 650.25.
    KnowledgeBase kb({{"PLATE", std::string(R"(objects:
  - name: L
    slots: {"MAX T": "I = 650.5 F"}
)")}});
    request->temperature = 650.25;
    CqvODB db(0, kb.PathOf("PLATE").c_str(), 0);
    EXPECT_EQ(plate.CheckTemperatureLimit(db, "L"), 1);
}

}  // namespace
