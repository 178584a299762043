// The cost evaluator behind CqvProjectObject::Evaluate: a small stand-in for the host's
// estimating engine, enough to rank candidate materials by what they make an item cost.
//
// An item's "cards" text is its input, one part per line,
//   part=<material slot>; material=<material>; volume=<m3>; area=<m2>[; allowance=<slot>]
// and at most one line fixed=<amount>. Blanks around '=' and ';', empty fields and empty lines
// do not matter; keys are written in lower case, each at most once per line. Per part the
// material is the item's value of the material slot when it has one (a blank one fails the
// evaluation), else the line's material; its object in the database COST beside the knowledge base (installation
// setting "SourceDir") gives "Cost per kg" and "Density" (KG/M3; other density units are
// converted); the allowance is the item's value of the allowance slot in M (0 when the line
// names none or the item has no value for it).
//   Direct cost = fixed + sum of cost per kg x density x (volume + area x allowance)
// It is stored on the item as "Direct Costs" (number, "USD"), and while a trial-costs
// recording is open (trial_costs.h) the item is recorded as the trial of the first part whose
// material slot it sets (items that set none, such as a whole component, are not trials). The evaluation fails (and
// stores nothing) when the cards are missing or do not parse, when a material has no COST
// object or lacks either number, or when a unit cannot be converted.
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "c_number.h"
#include "host/qv_odb.h"
#include "host/qv_services.h"
#include "project_impl.h"
#include "value_checks.h"
#include "slot_text.h"
#include "trial_costs.h"
#include "workbench.h"

namespace wb::project {

namespace {

struct Part {
    std::string slot;
    std::string material;
    double volume = 0;
    double area = 0;
    std::string allowance_slot;
};

struct Cards {
    std::vector<Part> parts;
    double fixed = 0;
};

std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

bool Number(std::string_view text, double& value) { return wb::num::Parse(text, value); }

// One line's fields; false when a field has no '=', an empty key or a repeated key.
bool Fields(std::string_view line,
            std::vector<std::pair<std::string_view, std::string_view>>& fields) {
    for (std::string_view field : Split(line, ';')) {
        field = Trim(field);
        if (field.empty()) continue;
        std::size_t eq = field.find('=');
        if (eq == std::string_view::npos) return false;
        std::string_view key = Trim(field.substr(0, eq));
        std::string_view value = Trim(field.substr(eq + 1));
        if (key.empty()) return false;
        for (const auto& [seen, unused] : fields)
            if (seen == key) return false;
        fields.emplace_back(key, value);
    }
    return true;
}

std::optional<Cards> ParseCards(std::string_view text) {
    Cards cards;
    bool have_fixed = false;
    for (std::string_view line : Split(text, '\n')) {
        std::vector<std::pair<std::string_view, std::string_view>> fields;
        if (!Fields(line, fields)) return std::nullopt;
        if (fields.empty()) continue;
        if (fields.size() == 1 && fields[0].first == "fixed") {
            if (have_fixed || !Number(fields[0].second, cards.fixed)) return std::nullopt;
            have_fixed = true;
            continue;
        }
        Part part;
        bool have_volume = false, have_area = false;
        for (const auto& [key, value] : fields) {
            if (key == "part")
                part.slot = value;
            else if (key == "material")
                part.material = value;
            else if (key == "volume")
                have_volume = Number(value, part.volume);
            else if (key == "area")
                have_area = Number(value, part.area);
            else if (key == "allowance")
                part.allowance_slot = value;
            else
                return std::nullopt;
        }
        if (part.slot.empty() || part.material.empty() || !have_volume || !have_area)
            return std::nullopt;
        cards.parts.push_back(std::move(part));
    }
    if (cards.parts.empty() && !have_fixed) return std::nullopt;
    return cards;
}

// Converts value from units into target; empty units mean the value is already in target.
bool ToUnits(double& value, const std::string& units, const char* target) {
    if (units.empty() || SameUnits(units, target)) return true;
    std::string work;
    units_open();
    int converted = units_adjust(units.c_str(), target, &value, &value, work, "", "b");
    units_close();
    return converted != 0;
}

// The item's allowance for a part in M; false when its value is not a usable length.
bool Allowance(const ItemImpl& item, const std::string& slot, double& metres) {
    metres = 0;
    SlotValue value;
    if (slot.empty() || !item.ReadCommitted(slot, value)) return true;
    if (value.kind == SlotValue::kText && Trim(value.text).empty()) return true;
    std::string units;
    return wb::SlotNumber(value, metres, units) && ToUnits(metres, units, "M");
}

// The item's allowance for the trial as it holds it (number and units, not converted).
void TrialAllowance(const ItemImpl& item, const std::string& slot, wb::trials::Trial& trial) {
    SlotValue value;
    if (slot.empty() || !item.ReadCommitted(slot, value)) return;
    double number = 0;
    std::string units;
    if (wb::SlotNumber(value, number, units)) {
        trial.allowance = number;
        trial.allowance_units = units;
    }
}

// The price of material (USD per kg, and its density in KG/M3) from the price database;
// why it cannot be used, or "".
std::string ReadPrice(const std::string& cost_db, const std::string& material,
                      double& cost_per_kg, double& density) {
    CqvGenericObject priced(0, cost_db.c_str(), material.c_str(), 0, nullptr, 0);
    if (!priced.IsValid() || !priced.Exists()) return "COST has no price for \"" + material + "\"";
    std::string cost_units, density_units;
    if (!priced.GetValue("Cost per kg", cost_per_kg, cost_units))
        return "COST \"" + material + "\" has no \"Cost per kg\"";
    if (!priced.GetValue("Density", density, density_units))
        return "COST \"" + material + "\" has no \"Density\"";
    if (!ToUnits(density, density_units, "KG/M3"))
        return "COST \"" + material + "\": density units \"" + density_units +
               "\" are not a density";
    // A price or density below 0 would make the part cost less than nothing.
    if (std::string why = values::PriceProblem(cost_per_kg); !why.empty())
        return "COST \"" + material + "\": " + why;
    if (std::string why = values::DensityProblem(density); !why.empty())
        return "COST \"" + material + "\": " + why;
    return {};
}

std::string CostDatabasePath() {
    std::string dir;
    wb::Host::Get().Setting("SourceDir", dir);
    if (dir.empty()) return "COST";
    return (std::filesystem::path(dir) / "COST").string();
}

}  // namespace

bool EvaluateCost(ItemImpl& item) {
    // Each refusal is noted for the command line: the module only learns that it failed.
    auto refuse = [&](const std::string& why) {
        wb::Host::Get().NoteProblem("cost of \"" + item.Row().name + "\": " + why);
        return false;
    };
    SlotValue cards_value;
    if (!item.ReadCommitted("cards", cards_value)) return refuse("no \"cards\" slot");
    std::optional<Cards> cards = ParseCards(wb::SlotText(cards_value));
    if (!cards) return refuse("its \"cards\" cannot be read");

    const std::string cost_db = CostDatabasePath();
    if (!cards->parts.empty() && !CqvODB(0, cost_db.c_str(), 0).Exists())
        return refuse("no price database " + cost_db);

    double total = cards->fixed;
    wb::trials::Trial trial;  // the first part whose material the item sets
    for (const Part& part : cards->parts) {
        std::string material = part.material;
        SlotValue chosen;
        if (item.ReadCommitted(part.slot, chosen)) {
            // A material slot that is there but blank names no material (an empty line in a
            // candidate list, say): that is no price, never the price of the cards' material.
            std::string text = wb::SlotText(chosen);
            if (Trim(text).empty()) return refuse("its \"" + part.slot + "\" is blank: no material to price");
            material = text;
            if (trial.slot.empty()) {
                trial.slot = part.slot;
                trial.material = material;
                TrialAllowance(item, part.allowance_slot, trial);
            }
        }
        double cost_per_kg = 0, density = 0;
        if (std::string why = ReadPrice(cost_db, material, cost_per_kg, density); !why.empty())
            return refuse(why);
        double allowance = 0;
        if (!Allowance(item, part.allowance_slot, allowance))
            return refuse("allowance \"" + part.allowance_slot + "\" is not a length");
        total += cost_per_kg * density * (part.volume + part.area * allowance);
    }
    // A sum past the range of a double is no price: written, it would read back as "inf", a
    // positive cost the module could choose.
    if (!std::isfinite(total))
        return refuse("the direct cost is not a finite number (the prices, densities or "
                      "sizes of its cards overflow)");

    SlotValue direct;
    direct.kind = SlotValue::kNumber;
    direct.number = total;
    direct.units = "USD";
    if (!item.WriteNow("Direct Costs", direct)) return refuse("\"Direct Costs\" not written");
    if (!trial.slot.empty()) {
        trial.direct_cost = total;
        trial.cost_units = direct.units;
        wb::trials::RecordTrial(std::move(trial));
    }
    return true;
}

}  // namespace wb::project

namespace wb {

std::string MaterialPriceProblem(const std::string& cost_db, const std::string& material) {
    double cost_per_kg = 0, density = 0;
    return project::ReadPrice(cost_db, material, cost_per_kg, density);
}

}  // namespace wb
