// Stand-ins for the pieces of the Windows application framework the module uses: the root
// class, the application base class, the buffered text file with its file exception, and the
// message box. The message box is the host's on every platform, so the host decides how to ask
// and can record the question and its answer.
#pragma once

#include <cstdio>
#include <string>

// Root class of framework objects: a plain polymorphic base.
class CObject {
public:
    virtual ~CObject() = default;
};

// Application object base: one static instance per module, constructed at load.
class CWinApp : public CObject {
public:
    explicit CWinApp(const char* app_name = nullptr);
    ~CWinApp() override;
    virtual int InitInstance();
    virtual int ExitInstance();
};

// Raised by CStdioFile on a failed write, seek or close.
class CFileException {
public:
    enum Cause { none = 0, generic = 1, fileNotFound = 2, accessDenied = 5, diskFull = 14 };
    CFileException(int cause, std::string file_name, int os_error = 0)
        : m_cause(cause), m_strFileName(std::move(file_name)), m_lOsError(os_error) {}
    // What went wrong, for a message: "<file>: <reason>".
    std::string Describe() const;
    int m_cause;
    std::string m_strFileName;
    int m_lOsError;
};

// Buffered text file. Text mode writes each line feed as the platform's line end.
class CStdioFile : public CObject {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeCreate = 0x1000,  // create, or empty an existing file
        typeText = 0x4000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CStdioFile();
    ~CStdioFile() override;  // closes without throwing
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // Without modeCreate only an existing file is opened. false (and error filled, when given)
    // when the file cannot be opened; never throws.
    bool Open(const char* file_name, unsigned flags, CFileException* error = nullptr);
    // Throw CFileException on failure.
    void WriteString(const char* text);
    void Seek(long offset, SeekPosition from);
    void SeekToEnd();
    void Close();

private:
    std::FILE* file_ = nullptr;
    std::string name_;
};

enum : unsigned { MB_OK = 0x0, MB_OKCANCEL = 0x1 };
enum : int { IDOK = 1, IDCANCEL = 2 };

// Modal message box; gives IDOK or IDCANCEL.
int AfxMessageBox(const char* text, unsigned type = MB_OK, unsigned help_context = 0);
