// SPDX-License-Identifier: MIT
// Inputs that are no graymap, known by their first bytes.
#ifndef LUMARO_OTHER_KINDS_H
#define LUMARO_OTHER_KINDS_H

#include "byte_source.h"
#include "read_status.h"

namespace lumaro {

// Refuses an input that does not start as a graymap, saying what it is
// where its first bytes tell (a PNG image, gzip-compressed data), else what
// they are, and keeping them in the status. Always false.
bool refuse_other_kind(ByteSource& in, ReadStatus& status);

}  // namespace lumaro

#endif
