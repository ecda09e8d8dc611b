#include "host/files/dos_errors.h"

#include <cerrno>

#include "platform/dos_files.h"

namespace eprom {

namespace {

// A missing file in a directory that exists is 2; the name lookup tells it from a missing
// directory (3) before the system call is made.
constexpr HostErrorCode kTable[] = {
    {ENOENT, kDosFileNotFound},
    {ENOTDIR, kDosPathNotFound},
    {ENAMETOOLONG, kDosPathNotFound},
    {ELOOP, kDosPathNotFound},
    {EMFILE, kDosTooManyOpenFiles},
    {ENFILE, kDosTooManyOpenFiles},
    {EACCES, kDosAccessDenied},
    {EPERM, kDosAccessDenied},
    {EROFS, kDosAccessDenied},
    {EISDIR, kDosAccessDenied},
    {ETXTBSY, kDosAccessDenied},
    {EBADF, kDosInvalidHandle},
    {EXDEV, 17},  // not the same device
    {ENOSPC, kDosDiskFull},
    {EDQUOT, kDosDiskFull},
    {EFBIG, kDosDiskFull},
    {EEXIST, kDosFileExists},
};

// Where one code stands for several host errors, the plainest of them.
constexpr HostErrorCode kPlainest[] = {
    {ENOENT, kDosFileNotFound}, {ENOENT, kDosPathNotFound}, {EMFILE, kDosTooManyOpenFiles},
    {EACCES, kDosAccessDenied}, {EBADF, kDosInvalidHandle}, {ENOSPC, kDosDiskFull},
};

}  // namespace

std::span<const HostErrorCode> host_error_table() { return kTable; }

uint16_t dos_error_of(int host_error) {
  for (const HostErrorCode& entry : kTable) {
    if (entry.host_error == host_error) return entry.dos_code;
  }
  return kDosGeneralFailure;
}

int host_error_for(uint16_t dos_code) {
  for (const HostErrorCode& entry : kPlainest) {
    if (entry.dos_code == dos_code) return entry.host_error;
  }
  return EIO;
}

}  // namespace eprom
