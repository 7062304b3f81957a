#pragma once
// Marks a loop whose iterations are independent and whose arrays do not
// overlap for the WebAssembly build's vectoriser, which otherwise may judge
// such a loop not worth it or fail to see that its arrays are distinct.
// Native builds decide for themselves.
#if defined(__clang__) && defined(__wasm_simd128__)
#define LUMENCORE_VECTOR_LOOP _Pragma("clang loop vectorize(enable)")
#else
#define LUMENCORE_VECTOR_LOOP
#endif

// Builds a function twice on x86-64, once for AVX2's 256-bit vectors, and lets
// the loader pick the one the processor runs (the same operations element by
// element, so the same results; no fused multiply-add). Functions it calls
// must be inlined into it to share the wider vectors. Left out under the
// sanitizers, whose run-time starts after the loader picks, and in a build of
// the portable paths only (LUMENTIDE_PORTABLE_PATHS), which tests the default.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define LUMENCORE_NO_CLONES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(LUMENTIDE_PORTABLE_PATHS)
#define LUMENCORE_NO_CLONES 1
#endif
#if defined(__x86_64__) && defined(__ELF__) && !defined(LUMENCORE_NO_CLONES)
#define LUMENCORE_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define LUMENCORE_WIDE_VECTORS
#endif
#define LUMENCORE_INLINE inline __attribute__((always_inline))
