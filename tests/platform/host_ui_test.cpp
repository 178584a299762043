// The message box and the viewer start reach the host's user interface, and the host's answer
// comes back as the framework's button code.
#include <gtest/gtest.h>

#include "platform/afx.h"
#include "platform/os.h"
#include "workbench.h"

namespace {

TEST(HostUi, MessageBoxAnswers) {
    wb::Host& host = wb::Host::Get();
    host.Reset();
    host.SetQuiet(true);
    struct Case {
        unsigned type;
        wb::Answer answer;
        int result;
        wb::Record::Kind recorded;
    } cases[] = {
        {MB_OK, wb::Answer::kCancel, IDOK, wb::Record::kMessage},
        {MB_OKCANCEL, wb::Answer::kOk, IDOK, wb::Record::kQuestion},
        {MB_OKCANCEL, wb::Answer::kCancel, IDCANCEL, wb::Record::kQuestion},
    };
    for (const Case& c : cases) {
        host.ClearRecords();
        host.SetAnswer(c.answer);
        EXPECT_EQ(AfxMessageBox("Continue?", c.type, 0), c.result) << "type " << c.type;
        ASSERT_EQ(host.Records().size(), 1u);
        EXPECT_EQ(host.Records()[0].kind, c.recorded);
        EXPECT_EQ(host.Records()[0].text, "Continue?");
    }
    host.Reset();
}

TEST(HostUi, ViewerWithoutAProgramIsNotStarted) {
    wb::Host& host = wb::Host::Get();
    host.Reset();
    EXPECT_LE(platform::WinExec("Notepad.exe MATL_SEL.MRP", platform::SW_SHOW), 31u);
    ASSERT_EQ(host.Records().size(), 1u);
    EXPECT_EQ(host.Records()[0].kind, wb::Record::kViewer);
    EXPECT_EQ(host.Records()[0].text, "Notepad.exe MATL_SEL.MRP");
    host.Reset();
}

#if defined(_WIN32)
// A host that does not show the user interface itself gets Windows' WinExec: a program that is
// there starts (above 31), one that is not gives WinExec's error, and the host sees neither.
TEST(HostUi, WithoutTheHostsInterfaceWinExecIsWindowsOwn) {
    wb::Host& host = wb::Host::Get();
    host.Reset();
    host.SetSetting("Host user interface", "No");
    EXPECT_GT(platform::WinExec("cmd.exe /c exit 0", platform::SW_SHOW), 31u);
    EXPECT_LE(platform::WinExec("matsel-no-such-viewer.exe MATL_SEL.MRP", platform::SW_SHOW), 31u);
    EXPECT_TRUE(host.Records().empty());
    host.Reset();
}
#endif

}  // namespace
