// Security services.
//
// File security descriptors, as far as the filters set them: a descriptor whose DACL decides
// who may use a file. Linux files carry permission bits instead of access lists, so only two
// DACLs are understood:
// - a null DACL (present, no list): everyone may read and write the file (mode 0666);
// - an empty DACL (a list with no entries): nobody but the file's owner, who on this platform
//   keeps reading and writing its own file (mode 0600).
// Entries in a list are not supported (ERROR_NOT_SUPPORTED).
//
// The user a thread runs for. A token is the kx::UserToken the pipeline
// hands the filters ("UserSecurityToken"); impersonating it makes that user the thread's user
// for GetUserNameW until RevertToSelf. No privileges change: the process keeps its own.
#pragma once

#include "windef.h"

inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_INVALID_SECURITY_DESCR = 1338;
inline constexpr DWORD ERROR_INVALID_ACL = 1336;

inline constexpr DWORD SECURITY_DESCRIPTOR_REVISION = 1;
inline constexpr DWORD ACL_REVISION = 2;
inline constexpr DWORD DACL_SECURITY_INFORMATION = 0x00000004;
inline constexpr WORD SE_DACL_PRESENT = 0x0004;

using SECURITY_INFORMATION = DWORD;

struct ACL {
  BYTE AclRevision;
  BYTE Sbz1;
  WORD AclSize;
  WORD AceCount;
  WORD Sbz2;
};
using PACL = ACL*;

struct SECURITY_DESCRIPTOR {
  BYTE Revision;
  BYTE Sbz1;
  WORD Control;
  void* Owner;
  void* Group;
  PACL Sacl;
  PACL Dacl;
};
using PSECURITY_DESCRIPTOR = void*;

inline constexpr DWORD UNLEN = 256;  // longest user name, without the terminator

extern "C" {
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision);
// bDaclPresent FALSE removes the DACL; a present one may be null (see above).
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent,
                               PACL pDacl, BOOL bDaclDefaulted);
// An empty list of nAclLength bytes (at least sizeof(ACL)).
BOOL InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision);
// Only DACL_SECURITY_INFORMATION, with a descriptor whose DACL is present: sets the file's
// permission bits as described above. A file that does not exist gives ERROR_FILE_NOT_FOUND.
BOOL SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                      PSECURITY_DESCRIPTOR pSecurityDescriptor);
// The calling thread acts for the token's user. ERROR_INVALID_HANDLE for a null token.
BOOL ImpersonateLoggedOnUser(HANDLE hToken);
// Ends the calling thread's impersonation; TRUE also when there was none.
BOOL RevertToSelf();
// The name of the thread's user (the impersonated one, else the process's), terminated.
// *pcbBuffer is in characters and includes the terminator, on success and when the buffer is
// too small (ERROR_INSUFFICIENT_BUFFER); ERROR_NONE_MAPPED when the user has no name.
BOOL GetUserNameW(LPWSTR lpBuffer, DWORD* pcbBuffer);
}
