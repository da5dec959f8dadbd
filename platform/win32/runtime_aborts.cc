// How the C++ runtime ends the stub on an error it cannot recover from. The
// stub catches no exception, so each throw point of the library's own errors
// (a string grown past its maximum, an index out of range, memory exhausted)
// would end in the terminate handler anyway; and the default handler prints
// the exception's demangled type to a standard error stream that a GUI
// program does not have. Aborting at once keeps the exception classes, the
// demangler, printf and the 8-bit string code they need out of the exe
// (about 180 KB). Linked into the stub itself, ahead of the runtime library.
#include <cstddef>
#include <cstdlib>

// These are the runtime's own names and declarations, reserved identifiers
// in its namespaces, one of them variadic: replacing them is this file's job.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cert-dcl50-cpp,cert-dcl58-cpp)
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_function_call() { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
}  // namespace std
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cert-dcl50-cpp,cert-dcl58-cpp)

// The replaceable allocation functions, ending the process where the
// library's would throw std::bad_alloc (which nothing catches).
void* operator new(std::size_t size) {
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  std::abort();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
