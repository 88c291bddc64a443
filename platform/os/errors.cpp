// errno values mapped to the Win32 codes the game's code checks and logs.
#include "platform/os/errors.h"

#include <errno.h>

#include <cstring>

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

std::string ErrnoText(int err) {
    char buffer[256];
    // The GNU strerror_r: the text may be a static one rather than the buffer.
    return strerror_r(err, buffer, sizeof buffer);
}

// The catalogue holds only the codes our own sound layer returns, which the game's
// name table does not know; every other code falls back to its name there.
std::string SystemMessageText(uint32_t code) {
    struct message_t {
        uint32_t code;
        const char* text;
    };
    static constexpr message_t kMessages[] = {
        {0x8878001Eu, "DSERR_CONTROLUNAVAIL: the sound buffer was not made with the control asked for"},
        {0x88780032u, "DSERR_INVALIDCALL: the sound call is not valid in this state"},
        {0x88780064u, "DSERR_BADFORMAT: the sound format is not supported"},
        {0x88780078u, "DSERR_NODRIVER: no sound device could be opened; the game runs without sound"},
    };
    for (const message_t& m : kMessages)
        if (m.code == code) return m.text;
    return {};
}

}  // namespace platform::os
