#pragma once

// Run-time error numbers, as common::RuntimeError carries them and callers test them. Every
// layer takes its numbers from here; none declares one of its own.
namespace common {

inline constexpr int ErrNone = 0; // a call that succeeded

inline constexpr int ErrInvalidCall = 5;       // "Invalid procedure call or argument"
inline constexpr int ErrOverflow = 6;          // "Overflow"
inline constexpr int ErrSubscript = 9;         // "Subscript out of range"
inline constexpr int ErrDivisionByZero = 11;   // "Division by zero"
inline constexpr int ErrTypeMismatch = 13;     // "Type mismatch"
inline constexpr int ErrBadFileName = 52;      // "Bad file name or number"
inline constexpr int ErrFileNotFound = 53;     // "File not found"
inline constexpr int ErrDeviceIo = 57;         // "Device I/O error"
inline constexpr int ErrDiskFull = 61;         // "Disk full"
inline constexpr int ErrPermissionDenied = 70; // "Permission denied"
inline constexpr int ErrPathFileAccess = 75;   // "Path/File access error"
inline constexpr int ErrObjectNotSet = 91;     // "Object variable or With block variable not set"
inline constexpr int ErrInvalidValue = 380;    // "Invalid property value"

// Component calls (platform/com).
inline constexpr int ErrRegistryAccess = 335;        // "Error accessing the system registry"
inline constexpr int ErrNotSupportedAtRunTime = 382; // "Property is read-only at run time"
inline constexpr int ErrSetNotPermitted = 387;       // "Property can't be set"
inline constexpr int ErrCannotCreate = 429;          // "Can't create object"
inline constexpr int ErrNoSuchMember = 438;          // "Object doesn't support this member"
inline constexpr int ErrWrongArguments = 450;        // "Wrong number of arguments"

// Serial port.
inline constexpr int ErrPortNotOpen = 8002;
inline constexpr int ErrPortOpen = 8005;

// Socket failures.
inline constexpr int ErrNoPendingRequest = 10038;
inline constexpr int ErrAddressInUse = 10048;
inline constexpr int ErrNotConnected = 10057;

} // namespace common
