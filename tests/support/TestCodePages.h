#pragma once
// Code pages as each platform names them: iconv's names on POSIX systems, numbers on Windows.

namespace xscale::fakes {

#if defined(_WIN32)
inline constexpr const char* kAscii = "20127";
inline constexpr const char* kWesternEuropean = "1252";
inline constexpr const char* kSimplifiedChinese = "936";
inline constexpr const char* kUtf8 = "65001";
#else
inline constexpr const char* kAscii = "ASCII";
inline constexpr const char* kWesternEuropean = "CP1252";
inline constexpr const char* kSimplifiedChinese = "GBK";
inline constexpr const char* kUtf8 = "UTF-8";
#endif

} // namespace xscale::fakes
