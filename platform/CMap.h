/*
 * A chained hash map. Its bucket array is allocated lazily on first insertion, and each bucket is
 * a singly linked list of heap-allocated associations that cache their full hash. A new key is
 * linked at the head of its bucket, and InitHashTable relinks every association into a fresh
 * array. A POSITION is the address of an association: iteration walks a chain, then jumps to the
 * next non-empty bucket.
 */
#pragma once
// MFC's hash map: a fixed number of buckets (InitHashTable, 17 by default) each holding a
// chain of associations, iterated with a POSITION. Keys hash through HashKey<ARG_KEY>.
#include <memory>
#include "platform/Win32.h"
#include "platform/HashKey.h"
#include "platform/Position.h"

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap
{
    // nHashValue keeps the unreduced hash, so the bucket can be recomputed for any table size
    // during a rehash or iteration.
    struct CAssoc
    {
        CAssoc* pNext { nullptr };
        UINT nHashValue { 0 };
        KEY key {};
        VALUE value {};
    };

public:
    // construction
    // The block size is accepted for compatibility; associations are allocated one by one.
    explicit CMap(INT_PTR /*nBlockSize*/ = 10) {}
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    ~CMap() { RemoveAll(); }

    // attributes
    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    UINT GetHashTableSize() const { return m_nHashTableSize; }

    // operations
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        const CAssoc* pAssoc = Find(key, HashKey<ARG_KEY>(key));
        if (pAssoc == nullptr)
            return FALSE;
        rValue = pAssoc->value;
        return TRUE;
    }
    // Answers the value of the key, adding the key with a default value when missing.
    VALUE& operator[](ARG_KEY key)
    {
        const UINT nHashValue = HashKey<ARG_KEY>(key);
        if (CAssoc* pAssoc = Find(key, nHashValue))
            return pAssoc->value;
        // Until the first insertion there is no array, and Find, RemoveKey and iteration all treat
        // the map as empty.
        if (!m_buckets)
            AllocBuckets(m_nHashTableSize);
        // The value is value-initialised by its {} member initialiser, so a new int value starts
        // at 0.
        CAssoc* pAssoc = new CAssoc;
        pAssoc->nHashValue = nHashValue;
        pAssoc->key = key;
        Link(pAssoc);
        ++m_nCount;
        return pAssoc->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key)
    {
        if (!m_buckets)
            return FALSE;
        const UINT nHashValue = HashKey<ARG_KEY>(key);
        // ppAssoc points at the link that refers to the current node. Unlinking the head or a
        // middle node is then the same single assignment.
        for (CAssoc** ppAssoc = &m_buckets[nHashValue % m_nHashTableSize]; *ppAssoc != nullptr;
             ppAssoc = &(*ppAssoc)->pNext)
        {
            CAssoc* pAssoc = *ppAssoc;
            if (pAssoc->nHashValue == nHashValue && pAssoc->key == key)
            {
                *ppAssoc = pAssoc->pNext;
                delete pAssoc;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        if (m_buckets)
        {
            for (UINT nBucket = 0; nBucket < m_nHashTableSize; ++nBucket)
                DeleteChain(m_buckets[nBucket]);
        }
        // m_nHashTableSize survives RemoveAll, so the next insertion allocates the same number of
        // buckets.
        m_buckets.reset();
        m_nCount = 0;
    }
    // MFC expects this on an empty map; a filled map is rehashed rather than lost.
    void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE)
    {
        // A size of zero is ignored, since every bucket index is taken modulo this size.
        if (nHashSize == 0)
            return;
        std::unique_ptr<CAssoc*[]> oldBuckets(m_buckets.release());
        const UINT nOldSize = m_nHashTableSize;
        m_nHashTableSize = nHashSize;
        // With bAllocNow FALSE on a map that has no array yet, only the size is stored and
        // allocation waits for the first insertion.
        if (bAllocNow || oldBuckets)
            AllocBuckets(nHashSize);
        if (!oldBuckets)
            return;
        for (UINT nBucket = 0; nBucket < nOldSize; ++nBucket)
        {
            for (CAssoc* pAssoc = oldBuckets[nBucket]; pAssoc != nullptr;)
            {
                CAssoc* pNext = pAssoc->pNext;
                // Link reduces with the new size. A hash of 40 moves from bucket 40 % 17 = 6 to
                // bucket 40 % 5 = 0 after InitHashTable(5).
                Link(pAssoc);
                pAssoc = pNext;
            }
        }
    }

    // operations: iteration (no order is promised)
    POSITION GetStartPosition() const { return ToPosition(FirstFrom(0)); }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        const CAssoc* pAssoc = reinterpret_cast<const CAssoc*>(rNextPosition);
        if (pAssoc == nullptr)
            return;
        rKey = pAssoc->key;
        rValue = pAssoc->value;
        const CAssoc* pNext = pAssoc->pNext;
        if (pNext == nullptr)
            pNext = FirstFrom(pAssoc->nHashValue % m_nHashTableSize + 1);
        rNextPosition = ToPosition(pNext);
    }

private:
    void AllocBuckets(UINT nHashSize)
    {
        m_buckets.reset(new CAssoc*[nHashSize]());
    }
    void Link(CAssoc* pAssoc)
    {
        CAssoc*& pHead = m_buckets[pAssoc->nHashValue % m_nHashTableSize];
        pAssoc->pNext = pHead;
        pHead = pAssoc;
    }
    CAssoc* Find(ARG_KEY key, UINT nHashValue) const
    {
        if (!m_buckets)
            return nullptr;
        for (CAssoc* pAssoc = m_buckets[nHashValue % m_nHashTableSize]; pAssoc != nullptr; pAssoc = pAssoc->pNext)
        {
            if (pAssoc->nHashValue == nHashValue && pAssoc->key == key)
                return pAssoc;
        }
        return nullptr;
    }
    const CAssoc* FirstFrom(UINT nBucket) const
    {
        if (!m_buckets)
            return nullptr;
        for (; nBucket < m_nHashTableSize; ++nBucket)
        {
            if (m_buckets[nBucket] != nullptr)
                return m_buckets[nBucket];
        }
        return nullptr;
    }
    static void DeleteChain(CAssoc* pAssoc)
    {
        while (pAssoc != nullptr)
        {
            CAssoc* pNext = pAssoc->pNext;
            delete pAssoc;
            pAssoc = pNext;
        }
    }
    static POSITION ToPosition(const CAssoc* pAssoc)
    {
        return reinterpret_cast<POSITION>(const_cast<CAssoc*>(pAssoc));
    }

    // state
    std::unique_ptr<CAssoc*[]> m_buckets;
    UINT m_nHashTableSize { 17 };
    INT_PTR m_nCount { 0 };
};
