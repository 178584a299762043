// Installation settings and directories, read from the host's settings (workbench.h).
// A setting that is not there gives 0 and leaves out as it is.
#include "host/qv_services.h"
#include "workbench.h"

int QvRegGetInstallSetting(const char* name, std::string& out, int limit) {
    if (!name) return 0;
    return wb::Host::Get().Setting(name, out) ? 1 : 0;
}

int ZEKRegGetInstallDir(const char* name, std::string& out, int limit) {
    if (!name) return 0;
    return wb::Host::Get().Setting(name, out) ? 1 : 0;
}
