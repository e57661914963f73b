// File security descriptors as permission bits (see securitybaseapi.h).
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "file_path.h"
#include "securitybaseapi.h"
#include "winbase.h"

namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

extern "C" {

// Zeroes the whole descriptor, so Control starts at 0 with no DACL present;
// SetSecurityDescriptorDacl and SetFileSecurityW both check the revision stored here.
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
  if (!pSecurityDescriptor || dwRevision != SECURITY_DESCRIPTOR_REVISION)
    return Fail(ERROR_INVALID_PARAMETER);
  auto* descriptor = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  std::memset(descriptor, 0, sizeof *descriptor);
  descriptor->Revision = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
}

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent,
                               PACL pDacl, BOOL /*bDaclDefaulted*/) {
  auto* descriptor = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  // A descriptor not set up by InitializeSecurityDescriptor is refused before any field changes.
  if (!descriptor || descriptor->Revision != SECURITY_DESCRIPTOR_REVISION)
    return Fail(ERROR_INVALID_SECURITY_DESCR);
  if (bDaclPresent) {
    descriptor->Control |= SE_DACL_PRESENT;
    descriptor->Dacl = pDacl;
  } else {
    // Clearing the flag also drops the ACL pointer, so an absent DACL never leaves a stale one
    // behind.
    descriptor->Control &= static_cast<WORD>(~SE_DACL_PRESENT);
    descriptor->Dacl = nullptr;
  }
  return TRUE;
}

BOOL InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision) {
  // The size is stored in a WORD, hence the upper bound of 0xFFFF; only the header is zeroed, not
  // the rest of nAclLength.
  if (!pAcl || nAclLength < sizeof(ACL) || nAclLength > 0xFFFF || dwAclRevision != ACL_REVISION)
    return Fail(ERROR_INVALID_PARAMETER);
  std::memset(pAcl, 0, sizeof(ACL));
  pAcl->AclRevision = static_cast<BYTE>(dwAclRevision);
  pAcl->AclSize = static_cast<WORD>(nAclLength);
  return TRUE;
}

BOOL SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                      PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  const auto* descriptor = static_cast<const SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  // Only the DACL can be set, and the descriptor must carry one with SE_DACL_PRESENT.
  if (!lpFileName || SecurityInformation != DACL_SECURITY_INFORMATION || !descriptor)
    return Fail(ERROR_INVALID_PARAMETER);
  if (descriptor->Revision != SECURITY_DESCRIPTOR_REVISION ||
      !(descriptor->Control & SE_DACL_PRESENT))
    return Fail(ERROR_INVALID_SECURITY_DESCR);
  const ACL* dacl = descriptor->Dacl;
  if (dacl && dacl->AclRevision != ACL_REVISION) return Fail(ERROR_INVALID_ACL);
  // An ACL with entries cannot be expressed as permission bits, so it is refused.
  if (dacl && dacl->AceCount != 0) return Fail(ERROR_NOT_SUPPORTED);
  // A null DACL gives read and write to everyone (0666); an empty one gives them to the owner
  // alone (0600). Either way chmod replaces every bit, so execute bits are cleared.
  const mode_t mode =
      dacl ? S_IRUSR | S_IWUSR : S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  if (chmod(kx::LinuxPath(lpFileName).c_str(), mode) != 0)
    return Fail(kx::Win32ErrorFromErrno(errno));
  return TRUE;
}

}  // extern "C"
