// Win32-style error and result codes that the game's code stores and logs.
// The numbers are the ones the game's logs and files know.
#pragma once

#include <cstdint>
#include <string>

namespace platform::os {

inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorWriteFault = 29;
inline constexpr uint32_t kErrorReadFault = 30;
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorHandleEof = 38;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorNoMoreFiles = 18;
inline constexpr uint32_t kErrorDirectory = 267;
inline constexpr uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr uint32_t kErrorNotSameDevice = 17;
inline constexpr uint32_t kErrorGenFailure = 31;
inline constexpr uint32_t kErrorDirNotEmpty = 145;
inline constexpr uint32_t kErrorFilenameExcedRange = 206;
inline constexpr uint32_t kErrorWriteProtect = 19;
inline constexpr uint32_t kErrorFileTooLarge = 223;
inline constexpr uint32_t kErrorDiskQuotaExceeded = 1295;

// The files keep one code, the Win32 one; the system's errno is derived from it.
// Each errno the file layer meets has a code of its own, so that the system's
// reason survives the trip, except where Windows itself has one code for several:
// EPERM and EISDIR are access denied (EACCES), ENFILE is EMFILE, ETXTBSY is EBUSY,
// ELOOP is a path not found (ENOENT); any other errno is a general failure (EIO).
uint32_t ErrorFromErrno(int err);
// The errno a code stands for; 0 for success and for the file layer's own failures
// that no system call reported (the end of the file, a write that wrote nothing).
int ErrnoFromError(uint32_t code);
// The system's errno behind `code`: that of this thread's last failure when it made
// this code (ErrorFromErrno keeps it), else the errno the code stands for. So a failure
// whose errno has no code of its own (ESTALE, ETIMEDOUT, ELOOP) still tells its reason.
int SystemReasonOf(uint32_t code);

// The system's own reason for an errno value ("No space left on device"), for log
// lines that say why a file could not be written.
std::string ErrnoText(int err);

// The system's message text for a result code, or an empty text when the system
// has none (callers then show the code's name). Only the sound layer's result
// codes have texts here.
std::string SystemMessageText(uint32_t code);

}  // namespace platform::os
