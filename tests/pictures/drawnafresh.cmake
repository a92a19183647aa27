# Draws every picture afresh with the picture tool into OUT and compares each file with the one
# committed in ASSETS, byte for byte. The committed pictures must be exactly those the tool
# draws: none missing, none left over.
#   cmake -DTOOL=picturetool -DASSETS=assets -DOUT=folder -P drawnafresh.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var TOOL ASSETS OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${TOOL}" "${OUT}"
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the picture tool failed (exit status ${status}):\n${errors}")
endif()

file(GLOB drawn RELATIVE "${OUT}" "${OUT}/*")
file(GLOB committed RELATIVE "${ASSETS}" "${ASSETS}/*.bmp" "${ASSETS}/*.ico")
list(SORT drawn)
set(faults "")
foreach(file IN LISTS committed)
  if(NOT file IN_LIST drawn)
    string(APPEND faults "  assets/${file}: the tool no longer draws it\n")
  endif()
endforeach()
foreach(file IN LISTS drawn)
  if(NOT file IN_LIST committed)
    string(APPEND faults "  assets/${file}: drawn by the tool but not committed\n")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${ASSETS}/${file}" "${OUT}/${file}"
    RESULT_VARIABLE differs)
  if(differs)
    file(SIZE "${ASSETS}/${file}" committedSize)
    file(SIZE "${OUT}/${file}" drawnSize)
    string(APPEND faults "  assets/${file} differs from the picture its code draws now "
                         "(${committedSize} bytes committed, ${drawnSize} drawn: ${OUT}/${file})\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "the committed pictures do not match their drawing code:\n${faults}"
                      "Redraw them with: cmake --build BUILD --target pictures")
endif()
list(LENGTH drawn count)
message(STATUS "all ${count} pictures match their drawing code byte for byte")
