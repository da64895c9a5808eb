/* SPDX-License-Identifier: MIT
 *
 * Allocations that fail on request, preloaded into a program: with
 * FAIL_ALLOCATION=N the Nth call of malloc, calloc or realloc returns null
 * (with FAIL_ALLOCATIONS_FROM set, that one and every later one), and the
 * file FAIL_ALLOCATION_NOTE, where given, is made when one has failed. The
 * real ones are glibc's own entry points, which take no lock of a loader. */
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <unistd.h>

/* Not from stdlib.h, whose declarations of the allocator name their
 * parameters with reserved names. */
char* getenv(const char* name);

/* glibc's names for its own allocator, which the shim stands in front of. */
void* __libc_malloc(size_t size);               /* NOLINT(bugprone-reserved-identifier) */
void* __libc_calloc(size_t count, size_t size); /* NOLINT(bugprone-reserved-identifier) */
void* __libc_realloc(void* old, size_t size);   /* NOLINT(bugprone-reserved-identifier) */

static unsigned long calls;

/* Whether this call is to fail. getenv takes no memory. */
static int fails(void) {
  static long chosen = -1;
  static int onward;
  if (chosen < 0) {
    chosen = 0;
    for (const char* digit = getenv("FAIL_ALLOCATION");
         digit != NULL && *digit >= '0' && *digit <= '9'; ++digit)
      chosen = chosen * 10 + (*digit - '0');
    onward = getenv("FAIL_ALLOCATIONS_FROM") != NULL;
  }
  ++calls;
  if (chosen <= 0 || calls < (unsigned long)chosen || (!onward && calls > (unsigned long)chosen))
    return 0;
  const char* note = getenv("FAIL_ALLOCATION_NOTE");
  if (note != NULL) {
    const int made = open(note, O_WRONLY | O_CREAT, 0600);
    if (made >= 0) close(made);
  }
  errno = ENOMEM;
  return 1;
}

void* malloc(size_t size) { return fails() ? NULL : __libc_malloc(size); }
void* calloc(size_t count, size_t size) { return fails() ? NULL : __libc_calloc(count, size); }
void* realloc(void* old, size_t size) { return fails() ? NULL : __libc_realloc(old, size); }
