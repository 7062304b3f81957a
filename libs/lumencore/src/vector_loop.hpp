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
