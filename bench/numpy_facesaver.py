#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""FaceSaver text of a raw 8-bit graymap (P5, maxval 255, no comments) with
numpy: the way a scientist with numpy at hand might write it, for
bench/plot.sh to compare grayface with.

usage: numpy_facesaver.py FILE > FILE.fs
"""
import sys

import numpy as np

data = open(sys.argv[1], "rb").read()
fields = data.split(maxsplit=4)
cols, rows = int(fields[1]), int(fields[2])
raster = np.frombuffer(data[len(data) - cols * rows:], dtype=np.uint8).reshape(rows, cols)
digits = raster[::-1].tobytes().hex()
out = sys.stdout
out.write("FirstName: \nLastName: \nE-mail: \nTelephone: \nCompany: \nAddress1: \n"
          "Address2: \nCityStateZip: \nDate: \n")
out.write(f"PicData: {cols} {rows} 8\nImage: {cols} {rows} 8\n\n")
out.write("\n".join(digits[i:i + 60] for i in range(0, len(digits), 60)))
out.write("\n")
