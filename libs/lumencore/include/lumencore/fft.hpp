#pragma once
// Discrete Fourier transforms of any length, in single precision.
//
// Every length costs O(n log n): powers of two run as radix-4 transforms,
// other lengths whose prime factors are small as mixed-radix transforms,
// lengths with a large prime factor through Bluestein's chirp convolution.
// Plans are cached per thread (the 32 most recently used lengths, 64 MiB at
// most with the scratch memory, checked on every path),
// so the functions are safe to call from any number of threads at once. They
// allocate (plans, scratch) and must not be called on the audio thread.

#include <complex>
#include <cstddef>
#include <span>

namespace lumencore {

using Complex = std::complex<float>;

namespace fft {

/// Unnormalised forward DFT: out[k] = sum over t of in[t] e^(-2 pi i k t / n).
/// `in` and `out` must have the same length n (else the call aborts); they may
/// be the same buffer. n = 0 does nothing.
void forward(std::span<const Complex> in, std::span<Complex> out);

/// Unnormalised inverse DFT: out[t] = sum over k of in[k] e^(+2 pi i k t / n),
/// without any scaling. Same length and aliasing rules as `forward`.
void inverse(std::span<const Complex> in, std::span<Complex> out);

/// Forward DFT of a real sequence: all n bins (bin n-k is the conjugate of bin k).
/// `out` must have the length of `in`.
void forward_real(std::span<const float> in, std::span<Complex> out);

/// Real parts of the unnormalised inverse DFT of `in` (imaginary parts dropped,
/// no scaling). `out` must have the length of `in`.
void inverse_real(std::span<const Complex> in, std::span<float> out);

/// Bins 0 .. floor(n/2) of the forward DFT of n real values (the other bins are
/// their conjugates): the bins of `forward_real`, at about half its cost for even
/// n. `out` must hold floor(n/2) + 1 values (else the call aborts); n = 0 does nothing.
void forward_real_half(std::span<const float> in, std::span<Complex> out);

/// `inverse_real` of the conjugate-symmetric spectrum of n = out.size() bins whose
/// bins 0 .. floor(n/2) are `in` (only the real parts of bin 0 and, for even n,
/// bin n/2 count). `in` must hold floor(n/2) + 1 values (else the call aborts);
/// n = 0 does nothing.
void inverse_real_half(std::span<const Complex> in, std::span<float> out);

/// Drops this thread's cached plans and scratch memory (tests, long-lived idle threads).
void release_thread_cache() noexcept;

/// The bytes this thread's cache holds between calls (plans and scratch); never
/// above its budget.
std::size_t thread_cache_bytes() noexcept;

/// Sets this thread's cache budget (64 MiB unless set; tests use small ones).
/// A plan larger than the budget serves its call only and is not kept.
void set_thread_cache_budget(std::size_t bytes) noexcept;

}  // namespace fft
}  // namespace lumencore
