#pragma once
// The coroutine library under one name. The standard header is used where the library has it; the
// libc++ of Debian's emscripten has the same types only in <experimental/coroutine>.

#if __has_include(<coroutine>)
#include <coroutine>
namespace Host::Coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace Host::Coro
#else
#include <experimental/coroutine>
namespace Host::Coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace Host::Coro
#endif
