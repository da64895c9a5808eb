// SPDX-License-Identifier: MIT
// The rasters of the gray portable anymap forms, read into the row store.
#ifndef LUMARO_PNM_RASTER_H
#define LUMARO_PNM_RASTER_H

#include "byte_source.h"
#include "pnm_header.h"
#include "read_status.h"
#include "row_store.h"

namespace lumaro {

// Reads header.cols x header.rows samples, top row first, into `samples`,
// which holds the header's shape and nothing yet. False, with the status
// saying why, at the first sample that is wrong or missing.
bool read_raster(ByteSource& in, const Header& header, RowStore& samples, ReadStatus& status);

}  // namespace lumaro

#endif
