/*
 * Defines the static application object, whose start and exit return the base class's results.
 */
#include "entry/quarn_app.h"

CQuarnApp::CQuarnApp() : CWinApp(nullptr) {}

int CQuarnApp::InitInstance() { return CWinApp::InitInstance(); }

int CQuarnApp::ExitInstance() { return CWinApp::ExitInstance(); }

CQuarnApp theApp;
