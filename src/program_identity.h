// SPDX-License-Identifier: MIT
// What grayface says of itself, and its advice in the kit's reports,
// registered with the graymap library before main runs.
#ifndef GRAYFACE_PROGRAM_IDENTITY_H
#define GRAYFACE_PROGRAM_IDENTITY_H

#include "lumaro.h"

extern const lumaro_program_identity grayface_identity;
extern const lumaro_advice grayface_advice;

#endif
