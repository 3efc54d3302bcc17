#pragma once
#include "framework/runtime/DuiSystem.h"
#include <gdiplus.h>
#include <gtest/gtest.h>
#include <string>

// A skin package in a folder of its own, written by the test: "resource.xml" with a log
// file, fonts, images (a 200 x 30 PNG and a file that is no image), strings and "api"
// entries, and the program's DuiSystem on it.
class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The log written so far.
    std::string ReadLog() const;
    // A PNG of the size, filled with one colour, written under the package folder.
    static void WritePng(const std::wstring& strPath, int nWidth, int nHeight, Gdiplus::ARGB argb);

    std::wstring m_strFolder;    // the package folder, with a trailing backslash
    std::wstring m_strLogFile;
    DuiSystem* m_pSystem { nullptr };
};
