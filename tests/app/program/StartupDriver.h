#pragma once
// Drives a whole start-up of the program in a stage folder up to its login dialog,
// takes a picture of it, and ends the program from there as a user's Cancel would.
#include <string>

namespace ProgramTestKit
{
class ProgramProcess;
}

namespace StartupDriver
{
// Marks the agreement note as accepted in the stage's UpdateNote.ini, so that the login
// dialog follows the modules.
void AcceptAgreement(const std::wstring& strStage);
// The gtest assertions run inside; the picture is tests-bin\screens\<strScreenshot>.
void RunToLoginAndCancel(const std::wstring& strStage, const std::wstring& strScreenshot);
// The same for a copy already started: up to its login dialog (and its picture, when a name
// is given), then Cancel and its end.
void DriveToLoginAndCancel(ProgramTestKit::ProgramProcess& program, const std::wstring& strScreenshot);
}
