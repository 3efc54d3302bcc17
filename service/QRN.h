#pragma once
// The service information block and the lists that the service's answers fill. The quote
// module reads QRN::_QRN by reference in this member order with these types: keep both.
//
// Thread rule. The block is written by the service requests (the service information on
// the update dialog's timer thread, the login on the user-interface thread) and by the
// login dialog; every write holds a CInfoLock and never across a network request. The
// thread that writes it and the threads that run after the writes in the start-up order
// (the user-interface thread, the quote module) read it in place. Any thread that runs
// beside the writers (the connection probe, the crash-dump sender) reads only CopyInfo,
// a copy taken under the lock. PatchFileList and AATreeList belong to the update dialog's
// sequence: one thread at a time, no lock.
#include "platform/CArray.h"
#include "platform/CStringT.h"

namespace QRN {

struct _announcement
{
    wchar_t type { 0 };      // first character of "type"
    wchar_t occasion { 0 };  // first character of "occasion"
    CStringW title;
    CStringW url;
    CStringW sd;
    CStringW ed;
};

// Part of the block's layout; nothing in this program fills it.
struct _appsource
{
    CStringW name;
    CStringW url;
    CStringW ver;
};

struct _ip_port
{
    CStringW ip;
    int port { 0 };
};

struct _trade_server
{
    CStringW name;
    CArray<_ip_port> ip;
};

struct _quote_server
{
    CStringW ip;
    int port { 0 };
};

// Part of the block's layout; nothing in this program fills it.
struct _quote_serverKind
{
    CStringW name;
    CArray<_quote_server> servers;
};

struct _QRN
{
    CStringW appVer;
    CStringW appUrl;
    bool appEnforce { false };
    CStringW appDesc;
    CStringW disclaimerId;
    CStringW disclaimerTitle;
    CStringW disclaimerContent;
    CArray<_announcement> announcements;
    CArray<_appsource> appSources;
    CArray<_trade_server> tradeServers;
    CArray<_quote_server> quoteServers;
    CArray<_quote_serverKind> quoteServerKinds;
    CArray<CStringW> tf;
    CArray<CStringW> tfb;
    CArray<CStringW> cdn;
    CArray<_ip_port> ai;
    int currentBase { 0 };
    int currentTrade { 0 };
    int spareValue { 0 };
    CStringW serverLocation;
    CStringW spareText;
    CStringW uid;
    CStringW token;
    CStringW ostrel_token;
    CStringW mem;
    CStringW pid;
    CStringW app_key;
    CStringW account;
};

// The update file list of the current version.
struct PatchFileList
{
    struct FileInfo
    {
        CStringW name;
        CStringW ver;
    };
    CStringW path;
    CStringW ver;
    CArray<FileInfo> list;
};

// The product tree: data files for "\DAT\TREE" under the program folder.
struct AATreeList
{
    struct AATreeInfo
    {
        CStringW treeID;
        CStringW func;
        CStringW type;
        CStringW ver;
        CStringW fileName;
    };
    CStringW path;
    CStringW ver;
    CArray<AATreeInfo> list;
};

// Holds the block's lock for its lifetime (the lock may be taken again by the same thread).
class CInfoLock
{
public:
    CInfoLock();
    ~CInfoLock();
    CInfoLock(const CInfoLock&) = delete;
    CInfoLock& operator=(const CInfoLock&) = delete;
};

// A copy of the whole block, taken under its lock: what another thread may read.
_QRN CopyInfo();

// The process-wide instances.
extern _QRN g_qrnInfo;
extern PatchFileList g_patchFileList;
extern AATreeList g_treeList;

} // namespace QRN
