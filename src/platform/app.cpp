// The application object base. The module's one static instance is built at library load and
// destroyed at unload; start and exit do nothing beyond reporting success.
#include "platform/afx.h"

CWinApp::CWinApp(const char*) {}

CWinApp::~CWinApp() = default;

int CWinApp::InitInstance() { return 1; }

int CWinApp::ExitInstance() { return 0; }
