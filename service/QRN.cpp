#include "service/QRN.h"

namespace QRN {

_QRN g_qrnInfo;
PatchFileList g_patchFileList;
AATreeList g_treeList;

} // namespace QRN
