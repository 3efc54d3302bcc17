#pragma once
#include "platform/CStringT.h"
#include <string>

// What a function tab keeps while its page is not built: the tab's own element as XML
// text, the page template it shows and the page handler's state as JSON text.
struct FunctionTabRecord
{
    std::wstring tabXml;
    CString pageXml;
    std::string handlerState;   // empty until the page has been left once
};
