/*
 * Converts code-page text to UTF-16, leaving m_psz null for a null source.
 */
#include "platform/CA2W.h"
#include "platform/CStringTraits.h"

CA2W::CA2W(LPCSTR psz, UINT nCodePage)
{
    if (psz == nullptr)
        return;
    m_str = CStringTraits<wchar_t>::Convert(psz, -1, nCodePage);
    m_psz = &m_str[0];
}
