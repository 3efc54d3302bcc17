#pragma once
#include "framework/DuiKitApi.h"
#include "framework/objects/CDuiObject.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

// The name index behind every attribute table: the names are sorted once when the table is
// built, and each attribute an element carries then costs one binary search instead of a
// chain of comparisons that grows with the class.
class DUIKIT_API DuiAttributeIndex
{
public:
    // How a number attribute reads its text; the framework's usual reading is ReadDecimal.
    typedef int (*NumberReader)(LPCWSTR lpszValue);

    // attributes
    size_t GetCount() const { return m_vecSorted.size(); }
    BOOL Has(LPCWSTR lpszName) const { return Find(lpszName) >= 0 ? TRUE : FALSE; }

    // operations
    // The leading decimal digits of the text (an optional sign first); text that is no
    // number reads 0.
    static int ReadDecimal(LPCWSTR lpszValue);

protected:
    // Indexes the names; nPosition of each is its place in the caller's list. A name given
    // twice is a mistake in the table: the first one given is kept.
    void Build(const std::vector<LPCWSTR>& vecNames);
    // The position of the name, or -1 when the table does not hold it.
    int Find(LPCWSTR lpszName) const;

private:
    std::vector<std::pair<CString, int>> m_vecSorted;
};

// The attributes one class accepts, each name with what it does to the object. A class
// builds its table once (a function-local static) and its SetAttribute asks its base
// first, then the table, keeping the chain rule of the attribute protocol:
//
//     HRESULT CFoo::SetAttribute(CString strName, CString strValue, BOOL bLoading)
//     {
//         const HRESULT hr = CBase::SetAttribute(strName, strValue, bLoading);
//         if (SUCCEEDED(hr))
//             return hr;
//         return Attributes().Set(*this, strName, strValue, bLoading);
//     }
//
// The helpers make the common kinds of entry; a lambda (or Method) covers the rest. The
// result of an entry is the result of the attribute; a name the table does not hold
// gives E_FAIL.
template <class T>
class DuiAttributeTable : public DuiAttributeIndex
{
public:
    typedef std::function<HRESULT(T& object, const CString& strValue, BOOL bLoading)> Setter;
    typedef HRESULT (T::*Handler)(const CString& strValue, BOOL bLoading);
    struct Entry
    {
        LPCWSTR lpszName;
        Setter setter;
    };

    // construction
    DuiAttributeTable(std::initializer_list<Entry> entries) : m_vecEntries(entries)
    {
        std::vector<LPCWSTR> vecNames;
        vecNames.reserve(m_vecEntries.size());
        for (const Entry& entry : m_vecEntries)
            vecNames.push_back(entry.lpszName);
        Build(vecNames);
    }

    // operations
    HRESULT Set(T& object, const CString& strName, const CString& strValue, BOOL bLoading) const
    {
        const int nPosition = Find(strName.GetString());
        if (nPosition < 0)
            return E_FAIL;
        return m_vecEntries[static_cast<size_t>(nPosition)].setter(object, strValue, bLoading);
    }

    // entries of the common kinds
    // A boolean: TRUE for a number above 0 or the text "true".
    static Entry Flag(LPCWSTR lpszName, BOOL T::*pField, HRESULT hrResult = S_OK)
    {
        return { lpszName, [pField, hrResult](T& object, const CString& strValue, BOOL) {
                    object.*pField = CDuiObject::ParseBool(strValue);
                    return hrResult;
                } };
    }
    // A number read by pfnRead into a field of any integer type.
    template <class F>
    static Entry Number(LPCWSTR lpszName, F T::*pField, HRESULT hrResult, NumberReader pfnRead = &ReadDecimal)
    {
        return { lpszName, [pField, hrResult, pfnRead](T& object, const CString& strValue, BOOL) {
                    object.*pField = static_cast<F>(pfnRead(strValue.GetString()));
                    return hrResult;
                } };
    }
    // A text, with the string references it holds expanded.
    static Entry Text(LPCWSTR lpszName, CString T::*pField, HRESULT hrResult)
    {
        return { lpszName, [pField, hrResult](T& object, const CString& strValue, BOOL) {
                    CString strText = strValue;
                    CDuiObject::ParseDuiString(strText);
                    object.*pField = strText;
                    return hrResult;
                } };
    }
    // A colour written as hex digits ("RRGGBB").
    static Entry Colour(LPCWSTR lpszName, COLORREF T::*pField, HRESULT hrResult)
    {
        return { lpszName, [pField, hrResult](T& object, const CString& strValue, BOOL) {
                    object.*pField = CDuiObject::HexStringToRGB(strValue);
                    return hrResult;
                } };
    }
    // A handler of the class that parses the value itself and gives the result.
    static Entry Method(LPCWSTR lpszName, Handler pfnHandler)
    {
        return { lpszName, [pfnHandler](T& object, const CString& strValue, BOOL bLoading) {
                    return (object.*pfnHandler)(strValue, bLoading);
                } };
    }

private:
    std::vector<Entry> m_vecEntries;
};
