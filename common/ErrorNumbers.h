#pragma once

// Run-time error numbers, as common::RuntimeError carries them and callers test them.
namespace common {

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

// Socket failures.
inline constexpr int ErrNoPendingRequest = 10038;
inline constexpr int ErrAddressInUse = 10048;
inline constexpr int ErrNotConnected = 10057;

} // namespace common
