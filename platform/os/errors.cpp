// errno values mapped to the Win32 codes the game's code checks and logs, and back.
#include "platform/os/errors.h"

#include <errno.h>

#include <cstring>

namespace platform::os {

namespace {

// The errno each code derives to comes first among the errnos it is made from.
struct errno_code_t {
    int err;
    uint32_t code;
};
constexpr errno_code_t kErrnoCodes[] = {
    {0, kErrorSuccess},
    {ENOENT, kErrorFileNotFound},
    {ENOENT, kErrorPathNotFound},  // the layer's own: a folder on the way is missing
    {ELOOP, kErrorPathNotFound},
    {ENOTDIR, kErrorDirectory},  // a file where a folder should be
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},  // Windows refuses to open a folder as a file this way
    {EROFS, kErrorWriteProtect},
    {EBADF, kErrorInvalidHandle},
    {ENOMEM, kErrorNotEnoughMemory},
    {EMFILE, kErrorTooManyOpenFiles},
    {ENFILE, kErrorTooManyOpenFiles},
    {EBUSY, kErrorSharingViolation},
    {ETXTBSY, kErrorSharingViolation},
    {EEXIST, kErrorFileExists},
    {EEXIST, kErrorAlreadyExists},  // the layer's own: the file was there already
    {EINVAL, kErrorInvalidParameter},
    {ENOSPC, kErrorDiskFull},
    {EDQUOT, kErrorDiskQuotaExceeded},
    {EFBIG, kErrorFileTooLarge},
    {EXDEV, kErrorNotSameDevice},
    {ENOTEMPTY, kErrorDirNotEmpty},
    {ENAMETOOLONG, kErrorFilenameExcedRange},
    {EIO, kErrorGenFailure},
};

uint32_t CodeOf(int err) {
    for (const errno_code_t& e : kErrnoCodes)
        if (e.err == err) return e.code;
    return kErrorGenFailure;
}

// The errno of this thread's last failure, as a Windows thread keeps its last error:
// the code that travels up from the file layer cannot tell which of its errnos it was.
thread_local int t_last_failure = 0;

}  // namespace

uint32_t ErrorFromErrno(int err) {
    if (err != 0) t_last_failure = err;
    return CodeOf(err);
}

int SystemReasonOf(uint32_t code) {
    if (code != kErrorSuccess && t_last_failure != 0 && CodeOf(t_last_failure) == code) return t_last_failure;
    return ErrnoFromError(code);
}

int ErrnoFromError(uint32_t code) {
    for (const errno_code_t& e : kErrnoCodes)
        if (e.code == code) return e.err;
    return 0;  // the end of a file, a write fault, a read fault: no system call failed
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
