# Fails unless fontconfig lists exactly FONTS, all in FONT_DIR, and the
# family the articles ask for first comes out as DejaVu Sans. Run with the
# tests' FONTCONFIG_FILE.
execute_process(COMMAND ${FC_LIST} --format "%{file}\\n" OUTPUT_VARIABLE files COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" files "${files}")
list(FILTER files EXCLUDE REGEX "^$")
list(SORT files)
set(expected "")
foreach(font ${FONTS})
  list(APPEND expected ${FONT_DIR}/${font})
endforeach()
list(SORT expected)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the tests' fonts are\n  ${files}\nnot\n  ${expected}")
endif()
execute_process(COMMAND ${FC_MATCH} --format "%{file}" Arial OUTPUT_VARIABLE arial COMMAND_ERROR_IS_FATAL ANY)
if(NOT arial STREQUAL "${FONT_DIR}/DejaVuSans.ttf")
  message(FATAL_ERROR "Arial comes out as ${arial}")
endif()
