// Whether the tests run under AddressSanitizer: a sanitized Debug build runs many times slower,
// so tests that bound time (to catch quadratic work) take smaller inputs there; the plain build
// keeps the bound's teeth.
#pragma once

namespace kx::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// `count` in a plain build, a tenth of it in a sanitized one.
constexpr int ScaledForSanitizers(int count) { return kSanitizedBuild ? count / 10 : count; }

}  // namespace kx::test
