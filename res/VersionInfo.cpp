/*
 * Builds the program's version record from the shared version numbers, once as numeric words and
 * once as text, so the two forms cannot drift apart.
 */
#include "res/ResourceTables.h"
#include "res/VersionNumbers.h"

// The # operator does not expand its argument, so VEMO_STR expands it first: with X defined as 1,
// VEMO_STR(X) gives "1" but VEMO_STR_(X) gives "X".
#define VEMO_STR_(x) #x
#define VEMO_STR(x) VEMO_STR_(x)
// The record writes its version texts as "1, 0, 0, 1".
#define VEMO_VERSION_TEXT      \
  VEMO_STR(VEMO_VERSION_MAJOR) \
  ", " VEMO_STR(VEMO_VERSION_MINOR) ", " VEMO_STR(VEMO_VERSION_PATCH) ", " VEMO_STR(VEMO_VERSION_TWEAK)

namespace {

constexpr WORD kVersion[4] = {VEMO_VERSION_MAJOR, VEMO_VERSION_MINOR, VEMO_VERSION_PATCH, VEMO_VERSION_TWEAK};

constexpr DWORD kOsWindows32 = 0x4;
constexpr DWORD kTypeApplication = 0x1;

constexpr AFX_VERSIONSTRING strings[] = {
    {"CompanyName", ""},
    {"FileDescription", "VEMO MFC ｱﾌﾟﾘｹｰｼｮﾝ"},
    {"FileVersion", VEMO_VERSION_TEXT},
    {"InternalName", "VEMO"},
    {"LegalCopyright", "Copyright (C) vemo developers"},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "VEMO.EXE"},
    {"ProductName", "VEMO ｱﾌﾟﾘｹｰｼｮﾝ"},
    {"ProductVersion", VEMO_VERSION_TEXT},
};

// The string block name spells the language and code page in hex: 0x0411, then 0x04B0, which is
// 1200. Change all three together.
constexpr AFX_VERSIONINFO versionInfo{
    .fileVersion = {kVersion[0], kVersion[1], kVersion[2], kVersion[3]},
    .productVersion = {kVersion[0], kVersion[1], kVersion[2], kVersion[3]},
    .dwFileFlagsMask = 0x3F,
    .dwFileFlags = 0,
    .dwFileOS = kOsWindows32,
    .dwFileType = kTypeApplication,
    .dwFileSubtype = 0,
    .lpszStringBlock = "041104B0",
    .strings = strings,
    .wLanguage = 0x0411,
    .wCodePage = 1200,
};

}  // namespace

const AFX_VERSIONINFO& VersionInfo() {
  return versionInfo;
}
