// matsel kb export: the corrosion table of a knowledge base on stdout. The rule texts are read
// by the engine's own parser, so the export is done by matsel-tools (which links it).
#include "commands.h"
#include "common.h"
#include "tool_process.h"

namespace cli {

int KbExportCommand(const KbExportOptions& options) {
    std::vector<std::string> args{"kb-export", Absolute(options.kb), "--units", options.units};
    if (!options.fluid.empty()) {
        args.push_back("--fluid");
        args.push_back(options.fluid);
    }
    return RunTools(args);
}

}  // namespace cli
