// matsel explain: the decisions of one component's selection, told entry by entry. The work
// is done by matsel-tools (it links the module's internals to watch them); this command hands
// it the options unchanged and passes its output and exit code on.
#include "commands.h"
#include "tool_process.h"

namespace cli {

int ExplainCommand(const ExplainOptions& options) {
    std::vector<std::string> args = {"explain", "--project", options.project, "--component",
                                     options.component};
    if (!options.slot.empty()) args.insert(args.end(), {"--slot", options.slot});
    if (options.json) args.push_back("--json");
    if (!options.kb.empty()) args.insert(args.end(), {"--kb", options.kb});
    if (!options.workdir.empty()) args.insert(args.end(), {"--workdir", options.workdir});
    for (const std::string& setting : options.settings) args.insert(args.end(), {"--set", setting});
    return RunTools(args);
}

}  // namespace cli
