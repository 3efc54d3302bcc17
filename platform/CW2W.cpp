/*
 * Copies the text once; the code page is ignored and null stays null.
 */
#include "platform/CW2W.h"

CW2W::CW2W(LPCWSTR psz, UINT /*nCodePage*/)
{
    if (psz == nullptr)
        return;
    m_str = psz;
    m_psz = &m_str[0];
}
