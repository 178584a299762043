// The text file: create, append, read-only open of a missing file, and faults that must raise
// CFileException (a write the disk refuses, a bad seek, a close whose flush fails), and a
// symbolic link refused for writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/afx.h"
#include "temp_dir.h"

namespace {

// Text mode writes each line feed as the platform's line end.
#if defined(_WIN32)
const std::string kEol = "\r\n";
#else
const std::string kEol = "\n";
#endif

// Opens one path three times: to create it, to add to it, and to empty it again.
TEST(StdioFile, CreateThenAppend) {
    platform_test::TempDir dir;
    const std::string path = dir / "out.txt";
    {
        CStdioFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite |
                                                CStdioFile::typeText));
        file.WriteString("first\n");
        file.Close();
    }
    {
        CStdioFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeWrite | CStdioFile::typeText));
        // Opening without modeCreate keeps the contents but starts at the beginning, so without
        // this seek "second" would be written over "first".
        file.SeekToEnd();
        file.WriteString("second\n");
        file.Close();
    }
    EXPECT_EQ(platform_test::ReadFile(path), "first" + kEol + "second" + kEol);
    {
        CStdioFile file;  // modeCreate empties an existing file
        ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite));
        file.WriteString("new");
    }  // the destructor closes and flushes
    EXPECT_EQ(platform_test::ReadFile(path), "new");
}

// Neither mode makes a file by itself. A failed Open does not throw: it returns false and fills
// the exception object passed in, whose cause starts as none so that a change can be seen.
TEST(StdioFile, OpenWithoutCreateNeedsAnExistingFile) {
    platform_test::TempDir dir;
    const std::string path = dir / "missing.txt";
    for (unsigned flags : {unsigned(CStdioFile::modeWrite), unsigned(CStdioFile::modeRead)}) {
        CStdioFile file;
        CFileException error(CFileException::none, "");
        EXPECT_FALSE(file.Open(path.c_str(), flags, &error)) << "flags " << flags;
        EXPECT_EQ(error.m_cause, CFileException::fileNotFound) << "flags " << flags;
        EXPECT_EQ(error.m_strFileName, path);
        EXPECT_NE(error.Describe().find(path + ": "), std::string::npos) << error.Describe();
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

// modeCreate makes the file but not the directories above it. The exception argument is left out
// here, and the failure still comes back as a plain false.
TEST(StdioFile, OpenInMissingDirectoryFails) {
    platform_test::TempDir dir;
    CStdioFile file;
    EXPECT_FALSE(file.Open((dir / "no/such/dir.txt").c_str(), CStdioFile::modeCreate |
                                                                   CStdioFile::modeWrite));
}

// Once a file is open, faults are thrown instead of returned. A handle opened for reading gives a
// write fault without needing a full disk.
TEST(StdioFile, WriteFaultThrows) {
    platform_test::TempDir dir;
    const std::string path = dir / "read-only-handle.txt";
    platform_test::WriteFile(path, "x");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeRead));
    EXPECT_THROW(file.WriteString("text"), CFileException);
}

TEST(StdioFile, WriteWithoutOpenThrows) {
    CStdioFile file;
    EXPECT_THROW(file.WriteString("text"), CFileException);
    EXPECT_THROW(file.SeekToEnd(), CFileException);
}

// A position before the start of the file is invalid, so the seek fails whatever the file holds.
TEST(StdioFile, SeekFaultThrows) {
    platform_test::TempDir dir;
    const std::string path = dir / "seek.txt";
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite));
    EXPECT_THROW(file.Seek(-10, CStdioFile::begin), CFileException);
}

// On Linux /dev/full can be opened, but each write that reaches it fails for lack of space. The
// short text stays in the buffer, so WriteString succeeds and the fault comes up only when Close
// flushes. A caller that needs to know its text was stored must therefore call Close itself.
TEST(StdioFile, CloseFaultThrowsDiskFull) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    CStdioFile file;
    ASSERT_TRUE(file.Open("/dev/full", CStdioFile::modeWrite));
    file.WriteString("buffered, so the fault shows when the buffer is flushed\n");
    // Written out instead of using EXPECT_THROW because the cause and the file name are examined
    // too.
    try {
        file.Close();
        FAIL() << "Close did not throw";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
        EXPECT_EQ(e.m_strFileName, "/dev/full");
    }
    // The file counts as closed even though the flush failed, so a second Close must not throw
    // again.
    file.Close();  // already closed: nothing more happens
}

// 1 << 20 is 1,048,576 characters, too many to wait in the buffer, so the device is reached and
// the fault thrown inside WriteString rather than at Close.
TEST(StdioFile, LargeWriteFaultThrowsAtWrite) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    CStdioFile file;
    ASSERT_TRUE(file.Open("/dev/full", CStdioFile::modeWrite));
    const std::string big(1 << 20, 'x');  // larger than any stdio buffer
    EXPECT_THROW(file.WriteString(big.c_str()), CFileException);
}

#if !defined(_WIN32)
TEST(StdioFile, LinkIsNotFollowedForWriting) {
    platform_test::TempDir dir;
    const std::string target = dir / "target.txt", link = dir / "link.txt";
    {
        CStdioFile file;
        ASSERT_TRUE(file.Open(target.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite));
        file.WriteString("kept");
        file.Close();
    }
    std::filesystem::create_symlink(target, link);
    // Both ways of writing are tried because each would harm the target differently: modeCreate
    // would empty it, and modeWrite alone would let its text be overwritten.
    for (unsigned flags : {CStdioFile::modeCreate | CStdioFile::modeWrite,
                           unsigned{CStdioFile::modeWrite}}) {
        SCOPED_TRACE(flags);
        CStdioFile file;
        CFileException error(CFileException::none, "");
        EXPECT_FALSE(file.Open(link.c_str(), flags, &error));
        EXPECT_EQ(error.m_strFileName, link);
        EXPECT_EQ(error.Describe(), link + ": a symbolic link, which is not followed for writing");
    }
    CStdioFile reader;
    EXPECT_TRUE(reader.Open(link.c_str(), CStdioFile::modeRead));  // reading follows it
    // The 4 bytes of "kept" are still there, so neither refused Open had emptied the target before
    // noticing the link.
    EXPECT_EQ(std::filesystem::file_size(target), 4u);
}
#endif

}  // namespace
