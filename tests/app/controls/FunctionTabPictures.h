#pragma once
// The pictures the function tabs name in the test packages, written under the dialog test
// package: "tab_edit.png" (three faces of 87 x 24: normal, hover, selected with its accent
// line), "tab_close.png" (four close crosses of 12 x 12) and "tab_add.png" (four plus signs
// of 19 x 19).
namespace FunctionTabPictures
{
void Write();
}
