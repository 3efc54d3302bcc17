#pragma once
// MFC's growable array. Elements live in one contiguous block (GetData), indexes are
// INT_PTR, and an index outside the array throws std::out_of_range (MFC throws too)
// instead of touching memory that is not the array's.
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>
#include "platform/Win32.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray
{
    static_assert(!std::is_same<TYPE, bool>::value, "CArray<bool> has no element storage; use BOOL");

public:
    // construction
    CArray() = default;

    // attributes
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_elements.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_elements.empty(); }
    // The grow-by hint is accepted for compatibility; growth is geometric regardless.
    void SetSize(INT_PTR nNewSize, INT_PTR /*nGrowBy*/ = -1)
    {
        if (nNewSize < 0)
            throw std::out_of_range("CArray::SetSize: negative size");
        m_elements.resize(static_cast<size_t>(nNewSize));
    }

    // operations: element access
    const TYPE& GetAt(INT_PTR nIndex) const { return m_elements.at(Checked(nIndex)); }
    TYPE& GetAt(INT_PTR nIndex) { return m_elements.at(Checked(nIndex)); }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_elements.at(Checked(nIndex)) = newElement; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_elements.at(Checked(nIndex)); }
    const TYPE& ElementAt(INT_PTR nIndex) const { return m_elements.at(Checked(nIndex)); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    // Null when the array is empty, as in MFC.
    TYPE* GetData() { return m_elements.empty() ? nullptr : m_elements.data(); }
    const TYPE* GetData() const { return m_elements.empty() ? nullptr : m_elements.data(); }

    // operations: growing and shrinking
    INT_PTR Add(ARG_TYPE newElement)
    {
        m_elements.push_back(newElement);
        return GetUpperBound();
    }
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        TYPE element(newElement);   // newElement may be an element of this array
        if (nIndex >= GetSize())
            SetSize(nIndex + 1);
        m_elements.at(Checked(nIndex)) = std::move(element);
    }
    // An index past the end first grows the array to it, as in MFC.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0)
            throw std::out_of_range("CArray::InsertAt: negative index or count");
        TYPE element(newElement);
        if (nIndex > GetSize())
            SetSize(nIndex);
        m_elements.insert(m_elements.begin() + nIndex, static_cast<size_t>(nCount), element);
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        if (pNewArray == nullptr || pNewArray->IsEmpty())
            return;
        if (nStartIndex < 0)
            throw std::out_of_range("CArray::InsertAt: negative index");
        const std::vector<TYPE> elements(pNewArray->m_elements);   // the source may be this array
        if (nStartIndex > GetSize())
            SetSize(nStartIndex);
        m_elements.insert(m_elements.begin() + nStartIndex, elements.begin(), elements.end());
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || nCount > GetSize() - nIndex)
            throw std::out_of_range("CArray::RemoveAt: range outside the array");
        m_elements.erase(m_elements.begin() + nIndex, m_elements.begin() + nIndex + nCount);
    }
    void RemoveAll() { m_elements.clear(); }
    void FreeExtra() { m_elements.shrink_to_fit(); }
    // Appends the source's elements and answers the index of the first one.
    INT_PTR Append(const CArray& src)
    {
        const INT_PTR nOldSize = GetSize();
        const std::vector<TYPE> elements(src.m_elements);
        m_elements.insert(m_elements.end(), elements.begin(), elements.end());
        return nOldSize;
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            m_elements = src.m_elements;
    }

private:
    // A negative index maps past every size, so at() refuses it.
    static size_t Checked(INT_PTR nIndex) { return nIndex < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(nIndex); }

    // state
    std::vector<TYPE> m_elements;
};
