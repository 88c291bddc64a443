// errno values mapped to the Win32 codes the game's code checks and logs.
#include "platform/os/errors.h"

#include <errno.h>

namespace platform::os {

uint32_t ErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return kErrorSuccess;
        case ENOENT:
            return kErrorFileNotFound;
        case ENOTDIR:
        case ELOOP:
            return kErrorPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:  // Windows refuses to open a folder as a file this way
            return kErrorAccessDenied;
        case EBADF:
            return kErrorInvalidHandle;
        case ENOMEM:
            return kErrorNotEnoughMemory;
        case EMFILE:
        case ENFILE:
            return kErrorTooManyOpenFiles;
        case EBUSY:
        case ETXTBSY:
            return kErrorSharingViolation;
        case EEXIST:
            return kErrorFileExists;
        case EINVAL:
            return kErrorInvalidParameter;
        case ENOSPC:
        case EDQUOT:
            return kErrorDiskFull;
        case EXDEV:
            return kErrorNotSameDevice;
        case ENOTEMPTY:
            return kErrorDirNotEmpty;
        case ENAMETOOLONG:
            return kErrorFilenameExcedRange;
        case EIO:
            return kErrorGenFailure;
        default:
            return kErrorGenFailure;
    }
}

// No message catalogue here: callers fall back to the code's name.
std::string SystemMessageText(uint32_t) {
    return {};
}

}  // namespace platform::os
