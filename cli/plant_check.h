// The checks behind `matsel check` and the start of every run: a plant (project YAML) read
// against a knowledge base for the ordinary mistakes that would otherwise give a wrong or
// empty selection without a word: stream slots no selection reads, temperatures written as
// text, streams without fluid or temperature, components without connectors, port functions
// that no side of the component's selection logic takes, streams connected to nothing, fluids
// without corrosion knowledge (with the nearest known fluid), a knowledge base without prices,
// missing criteria (with the defaults that are taken), an "Explore Cladding Option" that is
// neither Yes nor No, and an empty plant. What the loaders refuse (units the workbench
// does not know, unknown keys) is refused before these checks, as wb::InputError.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct PlantFinding {
    std::string where;      // "file:line", or the file alone
    std::string component;  // the component it concerns, "" for the plant as a whole
    std::string message;    // what is wrong and what to do
    std::string Text() const { return where + ": warning: " + message; }
};

// Checks the project text (read from project, a YAML file) against the knowledge-base
// databases in kb_dir (named kb_shown in messages, kb_dir when empty). components: the ones to
// check (empty: every one); stream, criteria and plant findings are always given. Throws
// wb::InputError when the text is refused by the loader or a component asked for is not in it
// (naming those it has). Writes nothing.
std::vector<PlantFinding> CheckPlant(const std::string& project, const std::string& kb_dir,
                                     const std::vector<std::string>& components = {},
                                     const std::string& kb_shown = "");

// CheckPlant with the knowledge base a run would use (see PrepareKnowledgeBase: --kb, else
// WORKDIR/kb, else WORKDIR); a folder of YAML files is built into a temporary folder for the
// check and removed again, so nothing is written.
std::vector<PlantFinding> PreRunChecks(const std::string& project, const std::string& kb,
                                       const std::string& workdir,
                                       const std::vector<std::string>& components);

// The texts of the findings, one line each, for stderr.
std::string FindingLines(const std::vector<PlantFinding>& findings);

}  // namespace cli
