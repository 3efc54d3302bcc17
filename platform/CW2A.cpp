/*
 * The constructor converts in one go. A null source leaves m_psz null; an empty one gives a
 * pointer to an empty string.
 */
#include "platform/CW2A.h"
#include "platform/CStringTraits.h"

CW2A::CW2A(LPCWSTR psz, UINT nCodePage)
{
    if (psz == nullptr)
        return;
    m_str = CStringTraits<char>::Convert(psz, -1, nCodePage);
    m_psz = &m_str[0];
}
