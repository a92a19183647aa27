# Facts the install and the Debian package take from the tree and from this machine, found out
# when the build is configured.

# The date of `version` from the upstream change log, whose newest entry must be that version
# ("1.23 (2026-12-22)").
function(fib_release_date changes version out)
  file(STRINGS ${changes} entries REGEX "^[0-9][^ ]* \\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\\)$")
  list(GET entries 0 newest)
  if(NOT newest MATCHES "^([^ ]+) \\((.+)\\)$" OR NOT CMAKE_MATCH_1 STREQUAL version)
    message(FATAL_ERROR "${changes}: the newest entry is \"${newest}\", not the project's version ${version}")
  endif()
  set(${out} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

# The Debian revision and the time (seconds since 1970) of the newest entry of a Debian change
# log, whose upstream version must be `version`. The time is the one dpkg-buildpackage would
# give the package as SOURCE_DATE_EPOCH.
function(fib_debian_changelog changelog version revision_out epoch_out)
  file(STRINGS ${changelog} heads REGEX "^[a-z0-9][a-z0-9.+-]* \\(")
  file(STRINGS ${changelog} trailers REGEX "^ -- ")
  list(GET heads 0 head)
  list(GET trailers 0 trailer)
  if(NOT head MATCHES "^[^ ]+ \\((.+)-([^-]+)\\)" OR NOT CMAKE_MATCH_1 STREQUAL version)
    message(FATAL_ERROR "${changelog}: the newest entry is \"${head}\", not for the project's version ${version}")
  endif()
  set(${revision_out} ${CMAKE_MATCH_2} PARENT_SCOPE)
  if(NOT trailer MATCHES ">  (.+)$")
    message(FATAL_ERROR "${changelog}: no date in \"${trailer}\"")
  endif()
  execute_process(COMMAND date -u -d "${CMAKE_MATCH_1}" +%s
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${changelog}: cannot read the date \"${CMAKE_MATCH_1}\"")
  endif()
  set(${epoch_out} ${epoch} PARENT_SCOPE)
endfunction()

# The installed Debian package that holds `path`, or where none does (or this is no Debian
# machine) nothing, with why in ${out}_PROBLEM. On a merged /usr a library may be registered
# under either name.
function(fib_debian_owner path out)
  set(${out} "" PARENT_SCOPE)
  set(${out}_PROBLEM "" PARENT_SCOPE)
  find_program(FIB_DPKG_QUERY dpkg-query)
  if(NOT FIB_DPKG_QUERY)
    set(${out}_PROBLEM "there is no dpkg-query here to say which package holds ${path}" PARENT_SCOPE)
    return()
  endif()
  set(candidates ${path})
  if(path MATCHES "^/usr(/lib/.*)$")
    list(APPEND candidates ${CMAKE_MATCH_1})
  elseif(path MATCHES "^/lib/")
    list(APPEND candidates /usr${path})
  endif()
  foreach(candidate IN LISTS candidates)
    execute_process(COMMAND ${FIB_DPKG_QUERY} -S ${candidate}
      OUTPUT_VARIABLE owners RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND owners MATCHES "^([^:, ]+)[:, ]")
      set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out}_PROBLEM "no installed package holds ${path}" PARENT_SCOPE)
endfunction()

# The package of the library the dynamic linker would open for `soname` on this architecture.
function(fib_debian_owner_of_library soname out)
  execute_process(COMMAND /sbin/ldconfig -p OUTPUT_VARIABLE cache ERROR_QUIET)
  string(REGEX MATCHALL "[\t ]${soname} \\([^)]*\\) => [^\n]+" found "${cache}")
  foreach(line IN LISTS found)
    string(REGEX REPLACE ".* => " "" library "${line}")
    if(NOT CMAKE_LIBRARY_ARCHITECTURE OR library MATCHES "/${CMAKE_LIBRARY_ARCHITECTURE}/")
      fib_debian_owner(${library} owner)
      set(${out} "${owner}" PARENT_SCOPE)
      set(${out}_PROBLEM "${owner_PROBLEM}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
  set(${out}_PROBLEM "the dynamic linker finds no ${soname}" PARENT_SCOPE)
endfunction()

# The package of the font file fontconfig gives for `pattern` ("Family:style"), provided it is
# that family and not a stand-in.
function(fib_debian_owner_of_font pattern out)
  set(${out} "" PARENT_SCOPE)
  set(${out}_PROBLEM "" PARENT_SCOPE)
  string(REGEX REPLACE ":.*" "" family "${pattern}")
  find_program(FIB_FC_MATCH fc-match)
  if(FIB_FC_MATCH)
    execute_process(COMMAND ${FIB_FC_MATCH} -f "%{family[0]}\n%{file}" "${pattern}"
      OUTPUT_VARIABLE match RESULT_VARIABLE status ERROR_QUIET)
  endif()
  if(NOT FIB_FC_MATCH OR NOT status EQUAL 0 OR NOT match MATCHES "^([^\n]*)\n(.+)$")
    set(${out}_PROBLEM "fontconfig (fc-match) cannot say where ${family} is" PARENT_SCOPE)
  elseif(NOT CMAKE_MATCH_1 STREQUAL family)
    set(${out}_PROBLEM "fontconfig has no ${family}, only ${CMAKE_MATCH_1} in its place" PARENT_SCOPE)
  else()
    fib_debian_owner(${CMAKE_MATCH_2} owner)
    set(${out} "${owner}" PARENT_SCOPE)
    set(${out}_PROBLEM "${owner_PROBLEM}" PARENT_SCOPE)
  endif()
endfunction()
