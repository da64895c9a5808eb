/* SPDX-License-Identifier: MIT
 * A program that defines a function of the kit's own name: the kit's own
 * calls must still reach the kit's function. Built against the shared kit.
 * Exits 0 when pm_maxvaltobits(255) is 8, as the kit computes it. */
#include <stdint.h>
#include <stdio.h>

#include "lumaro_cli.h"

/* The program's namesake: were the kit's pm_maxvaltobits to call this one,
 * it would never find a bit count that holds 255. */
uint32_t pm_bitstomaxval(int bits) {
  (void)bits;
  return 0;
}

int main(void) {
  const int bits = pm_maxvaltobits(255);
  printf("%d\n", bits);
  return bits == 8 ? 0 : 1;
}
