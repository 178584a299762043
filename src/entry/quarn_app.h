// The module's application object: one static instance, built when the library is loaded and
// destroyed when it is unloaded. It holds no state of the module's; start and exit only call
// the base class.
#pragma once

#include "platform/afx.h"

class CQuarnApp : public CWinApp {
public:
    CQuarnApp();
    int InitInstance() override;
    int ExitInstance() override;
};

// The one instance.
extern CQuarnApp theApp;
