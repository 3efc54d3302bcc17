#include "service/QRN.h"

#include <mutex>

namespace QRN {

_QRN g_qrnInfo;
PatchFileList g_patchFileList;
AATreeList g_treeList;

namespace {

// Made on first use, so that a lock taken while other globals are built finds it ready.
std::recursive_mutex& InfoMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

CInfoLock::CInfoLock()
{
    InfoMutex().lock();
}

CInfoLock::~CInfoLock()
{
    InfoMutex().unlock();
}

_QRN CopyInfo()
{
    CInfoLock lock;
    return g_qrnInfo;
}

} // namespace QRN
