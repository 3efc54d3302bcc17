#pragma once
#include <string>

// Questions to the stand-in service about what it did (its /_served and /_records answers), asked
// over its plain-HTTP port. The stand-in's own answers are small JSON objects.
namespace StandInQuery
{
// The answer's body to a GET of path; empty when the stand-in did not answer.
std::string Get(int nPort, const std::wstring& strPath);
// The number under the key of a flat JSON object, 0 when it holds none.
unsigned long long Number(const std::string& strJson, const char* pszKey);
// Whether the JSON object holds the key.
bool Has(const std::string& strJson, const char* pszKey);
}
