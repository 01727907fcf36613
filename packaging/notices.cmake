cmake_minimum_required(VERSION 3.25)

# Writes the third-party notices shipped with the app: what it links, embeds or depends on at run
# time, with each licence text once. Run with cmake -P, -DSOURCE_DIR=<repo> -DOUTPUT=<file>.

set(LICENSES "${SOURCE_DIR}/packaging/licenses")

# Name | how the app uses it | SPDX identifier | licence file | copyright | home page
set(COMPONENTS
  "Qt 6|linked (Core, Gui, Widgets, Sql, Concurrent and the other modules the app uses)|LGPL-3.0-only|LGPL-3.0.txt GPL-3.0|The Qt Company Ltd. and other contributors|https://www.qt.io"
  "SQLite|linked|blessing (public domain)||D. Richard Hipp and the SQLite developers, dedicated to the public domain|https://sqlite.org"
  "JSON for Modern C++ (nlohmann/json)|compiled in|MIT|MIT-nlohmann-json.txt|Copyright (c) 2013-2022 Niels Lohmann|https://github.com/nlohmann/json"
  "Poppler (poppler-cpp)|linked, reads PDF documents|GPL-2.0-or-later|GPL-2.0.txt GPL-3.0|The Poppler developers, based on Xpdf, Copyright 1996-2011 Glyph & Cog, LLC|https://poppler.freedesktop.org"
  "Tesseract OCR|linked, reads scanned pages|Apache-2.0|Apache-2.0.txt|Copyright 2006 Google Inc. and the Tesseract contributors|https://github.com/tesseract-ocr/tesseract"
  "Tesseract trained data for Simplified Chinese (chi_sim)|run-time data|Apache-2.0|Apache-2.0.txt|Copyright 2016 Google Inc.|https://github.com/tesseract-ocr/tessdata_fast"
  "Leptonica|linked through Tesseract|BSD-2-Clause|BSD-2-Clause-leptonica.txt|Copyright (C) 2001 Leptonica|http://www.leptonica.org"
  "Unicode Han Database (Unihan) and EquivalentUnifiedIdeograph.txt|the pinyin and radical tables are derived from them (modified: only the readings and mappings the app needs)|Unicode-DFS-2016|Unicode-DFS-2016.txt|Copyright (c) 1991-2022 Unicode, Inc.|https://www.unicode.org/reports/tr38/"
  "Material Icons font|compiled in (the icons of every screen)|Apache-2.0|Apache-2.0.txt|Copyright 2015 Google Inc.|https://github.com/google/material-design-icons"
  "Noto Sans CJK and Noto fonts|run-time dependency (not shipped with the app)|OFL-1.1|OFL-1.1.txt|Copyright 2014-2021 Adobe (http://www.adobe.com/), with Reserved Font Name 'Source', Copyright 2012 Google Inc.|https://github.com/notofonts"
)

set(out "Solvane · Tarnvik — third-party notices\n")
string(APPEND out "========================================\n\n")
string(APPEND out "Tarnvik is free software under the GNU General Public License, version 3 or later\n")
string(APPEND out "(GPL-3.0-or-later); its text is the last one below. It uses the following works of others.\n\n")

set(texts "")
foreach(entry IN LISTS COMPONENTS)
  string(REPLACE "|" ";" f "${entry}")
  list(GET f 0 name)
  list(GET f 1 use)
  list(GET f 2 spdx)
  list(GET f 3 files)
  list(GET f 4 copyright)
  list(GET f 5 url)
  string(APPEND out "* ${name}\n  Use: ${use}\n  Licence: ${spdx}\n  ${copyright}\n  ${url}\n\n")
  string(REPLACE " " ";" files "${files}")
  foreach(file IN LISTS files)
    if(file STREQUAL "GPL-3.0")
      continue()   # the project's own licence, printed last
    endif()
    list(APPEND texts "${file}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES texts)

foreach(file IN LISTS texts)
  if(NOT EXISTS "${LICENSES}/${file}")
    message(FATAL_ERROR "licence text missing: ${LICENSES}/${file}")
  endif()
  file(READ "${LICENSES}/${file}" body)
  string(REGEX REPLACE "\\.txt$" "" title "${file}")
  string(APPEND out "\n----------------------------------------------------------------------\n${title}\n")
  string(APPEND out "----------------------------------------------------------------------\n\n${body}\n")
endforeach()

file(READ "${SOURCE_DIR}/LICENSE" gpl3)
string(APPEND out "\n----------------------------------------------------------------------\nGPL-3.0\n")
string(APPEND out "----------------------------------------------------------------------\n\n${gpl3}")

# Written only when changed, so the app is not relinked on every build.
file(WRITE "${OUTPUT}.tmp" "${out}")
configure_file("${OUTPUT}.tmp" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.tmp")
